// Mouse capture: while a window holds it, every mouse message goes to that window, in its
// coordinates, wherever the pointer is.
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

HWND& Capture() {
  static HWND capture = NULLHANDLE;
  return capture;
}

}  // namespace

HWND MouseTarget(HWND under, POINTL* at) {
  HWND capture = Capture();
  if (!capture || capture == under || !Find(capture)) return under;
  WinMapWindowPoints(under, capture, at, 1);
  return capture;
}

void ForgetCapture(HWND hwnd) {
  if (Capture() == hwnd) Capture() = NULLHANDLE;
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

BOOL APIENTRY WinSetCapture(HWND, HWND hwnd) {
  if (RefusedOffWindowThread()) return FALSE;
  if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) {
    Capture() = NULLHANDLE;
    return TRUE;
  }
  if (!Find(hwnd)) {
    SetLastError(PMERR_INVALID_HWND);
    return FALSE;
  }
  Capture() = hwnd;
  return TRUE;
}

HWND APIENTRY WinQueryCapture(HWND) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  return Capture();
}

HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
  if (HAB r; RanOnWindowThread([&] { return WinQueryAnchorBlock(hwnd); }, &r)) return r;
  if (hwnd != HWND_DESKTOP && hwnd != HWND_OBJECT && !Find(hwnd)) return NULLHANDLE;
  return (HAB)1;  // the one anchor block, WinInitialize's
}

}  // extern "C"
