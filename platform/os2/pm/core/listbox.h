// The list box's own state beside the items a window keeps (Window::listItems).
#ifndef OS2PM_LISTBOX_H
#define OS2PM_LISTBOX_H

#include <cstdint>
#include <string>
#include <vector>

#include <os2def.h>

namespace os2pm {

struct ListBoxData {
  std::vector<uintptr_t> handles;  // LM_SETITEMHANDLE, one per item
  std::vector<uint8_t> selected;   // one per item
  SHORT top = 0;                   // the first item shown
  SHORT cursor = 0;                // the item the keyboard is on
  LONG itemHeight = 0;             // 0: not measured yet
  SHORT anchor = 0;                // LS_EXTENDEDSEL: where a range selection starts
  bool swiping = false;            // button 1 went down on an item and is held
  // LS_HORZSCROLL: how far the items are scrolled left, the width LM_SETITEMWIDTH gave, and
  // the widest text's (-1: to be measured again).
  LONG xOffset = 0;
  LONG itemWidth = 0;
  LONG widestText = -1;
};

// LM_SEARCHSTRING over items: LSS_* in cmd, the search starting after `start` (LIT_FIRST: at the
// first item) and going round. LIT_NONE when nothing matches, LIT_ERROR for a bad start.
SHORT SearchItems(const std::vector<std::string>& items, USHORT cmd, SHORT start, const char* text);

}  // namespace os2pm

#endif
