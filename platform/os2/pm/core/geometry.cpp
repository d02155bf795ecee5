// Window geometry as the core keeps it: rectangles, a frame's layout of its controls, the
// min/max state and visibility, and the messages their changes bring.
#include <algorithm>

#include "driver.h"
#include "window.h"

namespace os2pm {
namespace {

LONG Width(const RECTL& r) { return r.xRight - r.xLeft; }
LONG Height(const RECTL& r) { return r.yTop - r.yBottom; }

bool HasBacking(const Window* win) {
  return win->kind == Kind::Client || win->kind == Kind::Static || win->kind == Kind::Frame ||
         win->kind == Kind::ScrollBar;
}

// A client's invalid area after a resize: all of it with CS_SIZEREDRAW or when it grew both
// ways, else the strip it grew by.
void InvalidateResized(Window* win, LONG oldCx, LONG oldCy, LONG cx, LONG cy) {
  RECTL whole{0, 0, cx, cy};
  if ((win->classStyle & CS_SIZEREDRAW) || (cx > oldCx && cy > oldCy))
    win->invalid = whole;
  else if (cx > oldCx)
    win->invalid = Union(win->invalid, RECTL{oldCx, 0, cx, cy});
  else if (cy > oldCy)
    win->invalid = Union(win->invalid, RECTL{0, oldCy, cx, cy});
}

// WM_MOVE goes to every window with CS_MOVENOTIFY whose place on the screen changed: the
// window and the windows inside it.
void NotifyMoved(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win) return;
  if (win->classStyle & CS_MOVENOTIFY) WinSendMsg(hwnd, WM_MOVE, MPVOID, MPVOID);
  for (Window* child : Children(hwnd)) NotifyMoved(child->hwnd);
}

// The new size has been recorded: pixels, the invalid area, the frame's controls, WM_SIZE.
void Resized(HWND hwnd, LONG oldCx, LONG oldCy, LONG oldInnerCx, LONG oldInnerCy) {
  Window* win = Find(hwnd);
  if (!win) return;
  const LONG cx = Width(win->rect), cy = Height(win->rect);
  if (HasBacking(win)) EnsureBacking(win, InnerWidth(win), InnerHeight(win));
  if (win->kind == Kind::Client) InvalidateResized(win, oldCx, oldCy, cx, cy);
  if (cx != oldCx || cy != oldCy) WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(cx, cy));
  win = Find(hwnd);
  if (win && win->kind == Kind::Frame && (InnerWidth(win) != oldInnerCx || InnerHeight(win) != oldInnerCy))
    LayoutFrame(win);
}

ULONG MinMaxStyle(ULONG fl) {
  if (fl & SWP_MINIMIZE) return WS_MINIMIZED;
  if (fl & SWP_MAXIMIZE) return WS_MAXIMIZED;
  return 0;
}

}  // namespace

LONG ScrollBarThickness(LONG sv) {
  const LONG value = WinQuerySysValue(HWND_DESKTOP, sv);
  return value > 0 ? value : 16;
}

LONG InnerWidth(const Window* win) { return std::max<LONG>(0, Width(win->rect) - win->cxDecor); }
LONG InnerHeight(const Window* win) { return std::max<LONG>(0, Height(win->rect) - win->cyDecor); }

void LayoutFrame(Window* frame) {
  const HWND hwnd = frame->hwnd;
  const LONG cx = InnerWidth(frame);
  LONG top = InnerHeight(frame);
  if (Window* bar = FindChild(hwnd, FID_MENU); bar && bar->kind == Kind::Menu) {
    const LONG cyBar = std::min(top, Driver().MenuBarHeight(bar, cx));
    ChangeWindowPos(bar, NULLHANDLE, 0, top - cyBar, cx, cyBar, SWP_MOVE | SWP_SIZE | SWP_NOADJUST, false);
    top -= cyBar;
  }
  frame = Find(hwnd);
  if (!frame) return;
  // FCF_VERTSCROLL and FCF_HORZSCROLL: the bars along the client's right and bottom.
  Window* vert = FindChild(hwnd, FID_VERTSCROLL);
  Window* horz = FindChild(hwnd, FID_HORZSCROLL);
  const LONG cxVert = vert ? std::min(cx, ScrollBarThickness(SV_CXVSCROLL)) : 0;
  const LONG cyHorz = horz ? std::min(top, ScrollBarThickness(SV_CYHSCROLL)) : 0;
  const ULONG fl = SWP_MOVE | SWP_SIZE | SWP_NOADJUST;
  if (vert) ChangeWindowPos(vert, NULLHANDLE, cx - cxVert, cyHorz, cxVert, top - cyHorz, fl, false);
  if ((horz = FindChild(hwnd, FID_HORZSCROLL)))
    ChangeWindowPos(horz, NULLHANDLE, 0, 0, cx - cxVert, cyHorz, fl, false);
  if (Window* client = FindChild(hwnd, FID_CLIENT))
    ChangeWindowPos(client, NULLHANDLE, 0, cyHorz, cx - cxVert, top - cyHorz, fl, false);
}

BOOL ChangeWindowPos(Window* win, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl,
                     bool fromDriver) {
  const HWND hwnd = win->hwnd;
  const RECTL old = win->rect;
  const LONG oldInnerCx = InnerWidth(win), oldInnerCy = InnerHeight(win);
  // The proposed change; the values a flag does not ask for are the window's own.
  SWP swp{};
  swp.fl = fl;
  swp.x = (fl & SWP_MOVE) ? x : old.xLeft;
  swp.y = (fl & SWP_MOVE) ? y : old.yBottom;
  swp.cx = (fl & SWP_SIZE) ? std::max<LONG>(cx, 0) : Width(old);
  swp.cy = (fl & SWP_SIZE) ? std::max<LONG>(cy, 0) : Height(old);
  swp.hwnd = hwnd;
  swp.hwndInsertBehind = hwndInsertBehind;
  constexpr ULONG kChanges = SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_HIDE | SWP_ACTIVATE | SWP_DEACTIVATE |
                             SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE;
  if ((fl & kChanges) && !(fl & SWP_NOADJUST) && !fromDriver) {
    // The window may change any of it, the flags too; what it leaves is what happens.
    WinSendMsg(hwnd, WM_ADJUSTWINDOWPOS, MPFROMP(&swp), MPVOID);
    if (!(win = Find(hwnd))) return FALSE;
    fl = swp.fl;
    hwndInsertBehind = swp.hwndInsertBehind;
    if ((fl & SWP_ZORDER) && hwndInsertBehind != HWND_TOP && hwndInsertBehind != HWND_BOTTOM) {
      const Window* below = Find(hwndInsertBehind);
      if (!below || below->parent != win->parent || below == win) fl &= ~SWP_ZORDER;
    }
  }
  if (fl & (SWP_SIZE | SWP_MOVE)) {
    const LONG newX = (fl & SWP_MOVE) ? swp.x : old.xLeft, newY = (fl & SWP_MOVE) ? swp.y : old.yBottom;
    const LONG newCx = (fl & SWP_SIZE) ? std::max<LONG>(swp.cx, 0) : Width(old);
    const LONG newCy = (fl & SWP_SIZE) ? std::max<LONG>(swp.cy, 0) : Height(old);
    win->rect = RECTL{newX, newY, newX + newCx, newY + newCy};
  }
  // hwndInsertBehind: HWND_TOP, HWND_BOTTOM or the sibling it goes right below.
  if (fl & SWP_ZORDER) PlaceAmongSiblings(win, hwndInsertBehind);
  const bool wasVisible = win->style & WS_VISIBLE;
  if (fl & SWP_HIDE) win->style &= ~WS_VISIBLE;
  if (fl & SWP_SHOW) win->style |= WS_VISIBLE;
  if (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))
    win->style = (win->style & ~(WS_MINIMIZED | WS_MAXIMIZED)) | MinMaxStyle(fl);
  if (!fromDriver) {
    // The driver may find the display will not have it so (a window kept reachable on the
    // screen) and report back; that report only corrects the record.
    win->positioning = true;
    Driver().SetWindowPos(win, hwndInsertBehind, fl);
    if (!(win = Find(hwnd))) return TRUE;
    win->positioning = false;
  }
  const RECTL now = win->rect;
  const bool sized = Width(now) != Width(old) || Height(now) != Height(old) || InnerWidth(win) != oldInnerCx ||
                     InnerHeight(win) != oldInnerCy;
  const bool moved = now.xLeft != old.xLeft || now.yBottom != old.yBottom;
  const bool shown = bool(win->style & WS_VISIBLE) != wasVisible;
  if (sized) Resized(hwnd, Width(old), Height(old), oldInnerCx, oldInnerCy);
  if (moved) NotifyMoved(hwnd);
  if (shown && Find(hwnd)) WinSendMsg(hwnd, WM_SHOW, MPFROMSHORT(!wasVisible), MPVOID);
  win = Find(hwnd);
  if (win && shown && wasVisible && IsTopLevel(win) && HoldsActivation(win)) ActivateNext(hwnd, win->owner);
  if ((win = Find(hwnd)) && (fl & SWP_ACTIVATE) && IsTopLevel(win) && win->kind == Kind::Frame && !fromDriver)
    ActivateFrame(win, true);
  else if (win && (fl & SWP_DEACTIVATE) && IsTopLevel(win) && HoldsActivation(win) && !fromDriver)
    ActivateNext(hwnd, NULLHANDLE);
  return TRUE;
}

void AnnounceCreated(Window* win) {
  const HWND hwnd = win->hwnd;
  if (HasBacking(win)) EnsureBacking(win, InnerWidth(win), InnerHeight(win));
  if (Width(win->rect) || Height(win->rect)) {
    if (win->kind == Kind::Client) win->invalid = RECTL{0, 0, Width(win->rect), Height(win->rect)};
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(Width(win->rect), Height(win->rect)));
  }
  win = Find(hwnd);
  if (win && (win->classStyle & CS_MOVENOTIFY) && (win->rect.xLeft || win->rect.yBottom))
    WinSendMsg(hwnd, WM_MOVE, MPVOID, MPVOID);
}

// What the user or the window manager did to a window.
void NativeWindowPos(HWND hwnd, const RECTL& outer, LONG innerCx, LONG innerCy) {
  Window* win = Find(hwnd);
  if (!win) return;
  const LONG cxDecor = std::max<LONG>(0, Width(outer) - innerCx), cyDecor = std::max<LONG>(0, Height(outer) - innerCy);
  if (win->positioning) {
    win->rect = outer;
    win->cxDecor = cxDecor;
    win->cyDecor = cyDecor;
    return;
  }
  const RECTL old = win->rect;
  const LONG oldInnerCx = InnerWidth(win), oldInnerCy = InnerHeight(win);
  win->cxDecor = cxDecor;
  win->cyDecor = cyDecor;
  const bool decorChanged = InnerWidth(win) != oldInnerCx || InnerHeight(win) != oldInnerCy;
  if (outer.xLeft == old.xLeft && outer.yBottom == old.yBottom && outer.xRight == old.xRight &&
      outer.yTop == old.yTop) {
    if (decorChanged) Resized(hwnd, Width(old), Height(old), oldInnerCx, oldInnerCy);
    return;
  }
  win->rect = outer;
  const bool sized = Width(outer) != Width(old) || Height(outer) != Height(old) || decorChanged;
  const bool moved = outer.xLeft != old.xLeft || outer.yBottom != old.yBottom;
  if (sized) Resized(hwnd, Width(old), Height(old), oldInnerCx, oldInnerCy);
  if (moved) NotifyMoved(hwnd);
}

void NativeWindowState(HWND hwnd, ULONG fl) {
  Window* win = Find(hwnd);
  if (!win) return;
  win->style = (win->style & ~(WS_MINIMIZED | WS_MAXIMIZED)) | MinMaxStyle(fl);
}

}  // namespace os2pm
