// The pointer's position and the mapping of points between windows.
#include "driver.h"
#include "window.h"

namespace os2pm {
namespace {

// The lower left corner of a window on the screen.
bool ScreenOrigin(HWND hwnd, POINTL* at) {
  *at = POINTL{0, 0};
  if (hwnd == HWND_DESKTOP) return true;
  for (int depth = 0; depth < 64; ++depth) {
    SWP swp;
    if (!WinQueryWindowPos(hwnd, &swp)) return false;
    at->x += swp.x;
    at->y += swp.y;
    Window* win = Find(hwnd);
    if (IsTopLevel(win)) return win->parent == HWND_DESKTOP;
    hwnd = win->parent;
  }
  return false;
}

}  // namespace
}  // namespace os2pm

using namespace os2pm;

extern "C" {

BOOL APIENTRY WinQueryPointerPos(HWND, PPOINTL pptlPoint) {
  if (!pptlPoint) return FALSE;
  return Driver().QueryPointerPos(pptlPoint) ? TRUE : FALSE;
}

BOOL APIENTRY WinSetPointerPos(HWND, LONG x, LONG y) { return Driver().SetPointerPos(POINTL{x, y}) ? TRUE : FALSE; }

// From hwndFrom's coordinates to hwndTo's; HWND_DESKTOP is the screen. A rectangle maps as
// two points.
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  if (cwpt < 0 || (cwpt > 0 && !prgptl)) return FALSE;
  POINTL from, to;
  if (!ScreenOrigin(hwndFrom, &from) || !ScreenOrigin(hwndTo, &to)) return FALSE;
  for (LONG i = 0; i < cwpt; ++i) {
    prgptl[i].x += from.x - to.x;
    prgptl[i].y += from.y - to.y;
  }
  return TRUE;
}

}  // extern "C"
