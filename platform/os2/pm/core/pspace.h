// Presentation spaces: the drawing state of a WinGetPS or WinBeginPaint, by handle.
#ifndef OS2PM_PSPACE_H
#define OS2PM_PSPACE_H

#include <pmgpi.h>

#include "window.h"

namespace os2pm {

struct PresentationSpace {
  HWND hwnd = NULLHANDLE;
  bool fromBeginPaint = false;
  LONG color = CLR_DEFAULT;
  LONG backColor = CLR_DEFAULT;
  LONG backMix = BM_LEAVEALONE;
  POINTL position{0, 0};
  RECTL dirty{0, 0, 0, 0};
  Pixels scratch;  // windows without backing pixels draw here
};

PresentationSpace* FindSpace(HPS hps);
// The pixels a space draws into: its window's backing, or its scratch pixels.
Pixels& Target(PresentationSpace* ps, Window* win);
// The area drawn into: shown when the space is released or the paint ends.
void Touch(PresentationSpace* ps, const RECTL& r);

}  // namespace os2pm

#endif
