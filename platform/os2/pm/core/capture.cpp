// Mouse routing. While a window holds the capture, every mouse message goes to that window, in
// its coordinates, wherever the pointer is. Otherwise the window under the pointer is asked
// first: one of a CS_HITTEST class gets WM_HITTEST, the others answer as WinDefWindowProc would
// (HT_ERROR when disabled); HT_TRANSPARENT hands the message to the window beneath. The message
// is posted, as PM's pointer messages are, so a loop that takes them with WinGetMsg sees them.
#include <vector>

#include "driver.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

HWND& Capture() {
  static HWND capture = NULLHANDLE;
  return capture;
}

void TellDriver(HWND hwnd) { Driver().SetCapture(Find(hwnd)); }

bool IsMouseMessage(ULONG msg) { return msg == WM_MOUSEMOVE || (msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK); }

bool IsButtonDown(ULONG msg) { return msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN; }

// A desktop point inside a window's rectangle.
bool Contains(const Window* win, POINTL desktop) {
  WinMapWindowPoints(HWND_DESKTOP, win->hwnd, &desktop, 1);
  return desktop.x >= 0 && desktop.y >= 0 && desktop.x < win->rect.xRight - win->rect.xLeft &&
         desktop.y < win->rect.yTop - win->rect.yBottom;
}

// The topmost visible child of parent at the point, after `after` (nullptr: from the top).
Window* ChildAt(HWND parent, POINTL desktop, const Window* after) {
  std::vector<Window*> children = Children(parent);
  size_t i = 0;
  if (after)
    while (i < children.size() && children[i++] != after) {}
  for (; i < children.size(); ++i)
    if ((children[i]->style & WS_VISIBLE) && Contains(children[i], desktop)) return children[i];
  return nullptr;
}

// The deepest visible descendant of win at the point (win itself when no child is there).
Window* DeepestAt(Window* win, POINTL desktop) {
  for (int depth = 0; depth < 64; ++depth) {
    Window* child = ChildAt(win->hwnd, desktop, nullptr);
    if (!child) break;
    win = child;
  }
  return win;
}

// The window a transparent one lets the pointer through to: a sibling beneath it at the point,
// else its parent (none above the top-level windows).
Window* Beneath(const Window* win, POINTL desktop) {
  if (Window* sibling = ChildAt(win->parent, desktop, win)) return DeepestAt(sibling, desktop);
  if (IsTopLevel(win)) return nullptr;
  return Find(win->parent);
}

LONG HitTest(Window* win, POINTL at) {
  if (win->classStyle & CS_HITTEST)
    return LONGFROMMR(WinSendMsg(win->hwnd, WM_HITTEST, MPFROM2SHORT((SHORT)at.x, (SHORT)at.y), MPVOID));
  return (win->style & WS_DISABLED) ? HT_ERROR : HT_NORMAL;
}

MPARAM PointParam(POINTL at) { return MPFROM2SHORT((SHORT)at.x, (SHORT)at.y); }

}  // namespace

void RouteMouse(HWND under, ULONG msg, POINTL at, USHORT fsKeys) {
  NotePointerState(msg, fsKeys);
  if (HWND capture = Capture(); capture && Find(capture)) {
    // The capture bypasses hit testing; the hit-test result is 0.
    WinMapWindowPoints(under, capture, &at, 1);
    WinPostMsg(capture, msg, PointParam(at), MPFROM2SHORT(HT_NORMAL, fsKeys));
    return;
  }
  Window* win = Find(under);
  if (!win) return;
  POINTL desktop = at;
  WinMapWindowPoints(under, HWND_DESKTOP, &desktop, 1);
  for (int tries = 0; win && tries < 256; ++tries) {
    const HWND hwnd = win->hwnd;
    POINTL local = desktop;
    WinMapWindowPoints(HWND_DESKTOP, hwnd, &local, 1);
    const LONG hit = HitTest(win, local);
    if (!(win = Find(hwnd))) return;
    switch (hit) {
      case HT_TRANSPARENT:
        win = Beneath(win, desktop);
        continue;
      case HT_DISCARD:
        return;
      case HT_ERROR:
        if (IsButtonDown(msg)) WinAlarm(HWND_DESKTOP, WA_ERROR);
        return;
      default:
        WinPostMsg(hwnd, msg, PointParam(local), MPFROM2SHORT((USHORT)hit, fsKeys));
        return;
    }
  }
}

void ForgetCapture(HWND hwnd) {
  if (Capture() != hwnd) return;
  Capture() = NULLHANDLE;
  TellDriver(NULLHANDLE);
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

BOOL APIENTRY WinSetCapture(HWND, HWND hwnd) {
  if (RefusedOffWindowThread()) return FALSE;
  if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) {
    if (Capture()) TellDriver(NULLHANDLE);
    Capture() = NULLHANDLE;
    return TRUE;
  }
  if (!Find(hwnd)) {
    SetLastError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (Capture() != hwnd) {
    Capture() = hwnd;
    TellDriver(hwnd);
  }
  return TRUE;
}

HWND APIENTRY WinQueryCapture(HWND) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  return Capture();
}

HWND APIENTRY WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  if (!pptl) return NULLHANDLE;
  if (hwndParent == NULLHANDLE) hwndParent = HWND_DESKTOP;
  Window* parent = hwndParent == HWND_DESKTOP ? nullptr : Find(hwndParent);
  if (hwndParent != HWND_DESKTOP && !parent) {
    SetLastError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  POINTL desktop = *pptl;
  WinMapWindowPoints(hwndParent, HWND_DESKTOP, &desktop, 1);
  if (parent && !Contains(parent, desktop)) return NULLHANDLE;
  Window* child = ChildAt(hwndParent, desktop, nullptr);
  if (!child) return parent ? hwndParent : NULLHANDLE;
  return fChildren ? DeepestAt(child, desktop)->hwnd : child->hwnd;
}

BOOL APIENTRY LxPointerInput(ULONG msg, LONG x, LONG y, ULONG fsKeys) {
  if (RefusedOffWindowThread()) return FALSE;
  if (!IsMouseMessage(msg)) return FALSE;
  const POINTL desktop{x, y};
  Driver().SetPointerPos(desktop);
  HWND under = HWND_DESKTOP;
  if (Window* top = ChildAt(HWND_DESKTOP, desktop, nullptr)) under = DeepestAt(top, desktop)->hwnd;
  if (under == HWND_DESKTOP && !(Capture() && Find(Capture()))) return TRUE;  // over no window of ours
  POINTL at = desktop;
  WinMapWindowPoints(HWND_DESKTOP, under, &at, 1);
  RouteMouse(under, msg, at, USHORT(fsKeys));
  return TRUE;
}

HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
  if (HAB r; RanOnWindowThread([&] { return WinQueryAnchorBlock(hwnd); }, &r)) return r;
  if (hwnd != HWND_DESKTOP && hwnd != HWND_OBJECT && !Find(hwnd)) return NULLHANDLE;
  return (HAB)1;  // the one anchor block, WinInitialize's
}

}  // extern "C"
