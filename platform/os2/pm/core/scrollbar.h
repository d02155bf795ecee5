// The scroll bar's state beside the window record (Window::bar).
#ifndef OS2PM_SCROLLBAR_H
#define OS2PM_SCROLLBAR_H

#include <os2def.h>

namespace os2pm {

struct ScrollBarData {
  SHORT first = 0, last = 0;  // the range; first == last: nothing to scroll
  SHORT pos = 0;
  USHORT visible = 0, total = 0;  // SBM_SETTHUMBSIZE; total 0: the slider has its plain size
  // The part button 1 went down on and holds (0: none) and, while the slider is dragged,
  // where it is drawn and how far from its start the pointer took it.
  int held = 0;
  SHORT trackPos = 0;
  LONG grip = 0;
};

}  // namespace os2pm

#endif
