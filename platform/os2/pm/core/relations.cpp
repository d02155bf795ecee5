// Relations between windows: a new parent or owner, descent and the enumeration of children.
#include <map>
#include <vector>

#include "driver.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

bool IsRoot(HWND hwnd) { return hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT; }

// hwnd is ancestor or one of its descendants.
bool WithinTree(HWND hwnd, HWND ancestor) {
  for (int depth = 0; depth < 64; ++depth) {
    if (hwnd == ancestor) return true;
    Window* win = Find(hwnd);
    if (!win) return false;
    hwnd = win->parent;
  }
  return false;
}

// A snapshot of a window's children, taken by WinBeginEnumWindows.
struct Enumeration {
  std::vector<HWND> windows;
  size_t next = 0;
};

struct Enumerations {
  std::map<HENUM, Enumeration> open;
  HENUM last = 0;
};

Enumerations& Enums() {
  static Enumerations enums;
  return WindowThreadTable(enums);
}

}  // namespace
}  // namespace os2pm

using namespace os2pm;

extern "C" {

BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL) {
  if (RefusedOffWindowThread()) return FALSE;
  Window* win = FindOrFail(hwnd);
  if (!win) return FALSE;
  if (!IsRoot(hwndNewParent) && !FindOrFail(hwndNewParent)) return FALSE;
  if (WithinTree(hwndNewParent, hwnd)) {
    FailWith(PMERR_INVALID_HWND);  // its own descendant
    return FALSE;
  }
  if (win->parent == hwndNewParent) return TRUE;
  // An object window has no native one and a shown window cannot give its native one up.
  if (hwndNewParent == HWND_OBJECT || win->kind == Kind::Object) {
    FailWith(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  win->parent = hwndNewParent;
  PlaceAmongSiblings(win, HWND_TOP);
  Driver().SetParent(win);
  return TRUE;
}

BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  if (RefusedOffWindowThread()) return FALSE;
  Window* win = FindOrFail(hwnd);
  if (!win) return FALSE;
  if (hwndNewOwner != NULLHANDLE && !FindOrFail(hwndNewOwner)) return FALSE;
  win->owner = hwndNewOwner;
  return TRUE;
}

BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent) {
  if (RefusedOffWindowThread()) return FALSE;
  if (!FindOrFail(hwnd)) return FALSE;
  return WithinTree(hwnd, hwndParent) ? TRUE : FALSE;
}

HENUM APIENTRY WinBeginEnumWindows(HWND hwnd) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  if (!IsRoot(hwnd) && !FindOrFail(hwnd)) return NULLHANDLE;
  Enumerations& enums = Enums();
  Enumeration e;
  for (Window* child : Children(hwnd)) e.windows.push_back(child->hwnd);
  const HENUM henum = ++enums.last;
  enums.open.emplace(henum, std::move(e));
  return henum;
}

HWND APIENTRY WinGetNextWindow(HENUM henum) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  auto& open = Enums().open;
  auto it = open.find(henum);
  if (it == open.end()) {
    FailWith(PMERR_INVALID_HENUM);
    return NULLHANDLE;
  }
  Enumeration& e = it->second;
  while (e.next < e.windows.size()) {
    const HWND hwnd = e.windows[e.next++];
    if (Find(hwnd)) return hwnd;
  }
  return NULLHANDLE;
}

BOOL APIENTRY WinEndEnumWindows(HENUM henum) {
  if (RefusedOffWindowThread()) return FALSE;
  if (Enums().open.erase(henum) == 0) {
    FailWith(PMERR_INVALID_HENUM);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
