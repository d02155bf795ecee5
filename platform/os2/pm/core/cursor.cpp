// The text cursor: one for the queue, drawn by inverting the window's backing pixels, flashing
// with a system timer at SV_CURSORRATE and taken away while the window paints.
#include <algorithm>

#include "driver.h"
#include "threads.h"
#include "timers.h"
#include "window.h"

namespace os2pm {
namespace {

constexpr ULONG kDefaultRate = 500;  // ms between flashes when the display tells none

struct Cursor {
  HWND hwnd = NULLHANDLE;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  ULONG fs = 0;
  RECTL clip{0, 0, 0, 0};
  LONG hidden = 1;     // a new cursor is hidden; WinShowCursor TRUE takes one away
  bool drawn = false;  // inverted into the backing now
  bool flashOn = true;
};

Cursor& TheCursor() {
  static Cursor c;
  return c;
}

// The pels the cursor covers, inside the window and its clip rectangle.
RECTL CursorArea(const Cursor& c, const Window* win) {
  RECTL r{c.x, c.y, c.x + std::max<LONG>(c.cx, 1), c.y + std::max<LONG>(c.cy, 1)};
  const RECTL bounds = IsEmpty(c.clip) ? RECTL{0, 0, win->backing.cx, win->backing.cy} : c.clip;
  r.xLeft = std::max(r.xLeft, std::max<LONG>(bounds.xLeft, 0));
  r.yBottom = std::max(r.yBottom, std::max<LONG>(bounds.yBottom, 0));
  r.xRight = std::min(r.xRight, std::min<LONG>(bounds.xRight, win->backing.cx));
  r.yTop = std::min(r.yTop, std::min<LONG>(bounds.yTop, win->backing.cy));
  return r;
}

// Inverting twice gives the pels back, so drawing and taking away are the same.
void Invert(Cursor& c) {
  Window* win = Find(c.hwnd);
  if (!win || win->backing.empty()) return;
  const RECTL r = CursorArea(c, win);
  if (IsEmpty(r)) return;
  Pixels& px = win->backing;
  const bool frame = c.fs & CURSOR_FRAME;
  const bool halftone = c.fs & CURSOR_HALFTONE;
  for (LONG y = r.yBottom; y < r.yTop; ++y) {
    uint32_t* row = px.data.data() + size_t(px.cy - 1 - y) * size_t(px.cx);
    for (LONG x = r.xLeft; x < r.xRight; ++x) {
      if (frame && y != r.yBottom && y != r.yTop - 1 && x != r.xLeft && x != r.xRight - 1) continue;
      if (halftone && ((x + y) & 1)) continue;
      row[x] ^= 0x00ffffffu;
    }
  }
  Driver().Invalidate(win, r);
}

void Draw(Cursor& c, bool on) {
  if (c.drawn == on) return;
  Invert(c);
  c.drawn = on;
}

bool ShouldShow(const Cursor& c) {
  const Window* win = Find(c.hwnd);
  return win && c.hidden == 0 && c.flashOn && IsShowing(win);
}

void Refresh(Cursor& c) { Draw(c, ShouldShow(c)); }

ULONG FlashRate() {
  const LONG rate = WinQuerySysValue(HWND_DESKTOP, SV_CURSORRATE);
  return rate > 0 ? ULONG(rate) : kDefaultRate;
}

void Destroy(Cursor& c) {
  Draw(c, false);
  if (Find(c.hwnd)) StopSystemTimer(c.hwnd, TID_CURSOR);
  c = Cursor{};
}

}  // namespace

void CursorPaintBegins(HWND hwnd) {
  Cursor& c = TheCursor();
  if (c.hwnd == hwnd) Draw(c, false);
}

void CursorPaintEnded(HWND hwnd) {
  Cursor& c = TheCursor();
  if (c.hwnd == hwnd) Refresh(c);
}

void CursorFlash(HWND hwnd) {
  Cursor& c = TheCursor();
  if (c.hwnd != hwnd || !(c.fs & CURSOR_FLASH)) return;
  c.flashOn = !c.flashOn;
  Refresh(c);
}

void ForgetCursor(HWND hwnd) {
  Cursor& c = TheCursor();
  if (c.hwnd == hwnd) {
    c.drawn = false;  // its pels go with it
    Destroy(c);
  }
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

// CURSOR_SETPOS moves the window's cursor and keeps the rest; anything else makes the cursor
// anew (hidden), in place of the one the queue had.
BOOL APIENTRY WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, PRECTL prclClip) {
  if (RefusedOffWindowThread()) return FALSE;
  if (!FindOrFail(hwnd)) return FALSE;
  Cursor& c = TheCursor();
  if (fs & CURSOR_SETPOS) {
    if (c.hwnd != hwnd) return FALSE;
    Draw(c, false);
    c.x = x;
    c.y = y;
    Refresh(c);
    return TRUE;
  }
  if (c.hwnd) Destroy(c);
  c.hwnd = hwnd;
  c.x = x;
  c.y = y;
  // A width or height of 0 is the system border's, as the platform takes it.
  c.cx = cx ? cx : std::max<LONG>(WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER), 1);
  c.cy = cy ? cy : std::max<LONG>(WinQuerySysValue(HWND_DESKTOP, SV_CYBORDER), 1);
  c.fs = fs;
  c.clip = prclClip ? *prclClip : RECTL{0, 0, 0, 0};
  if (fs & CURSOR_FLASH) StartSystemTimer(hwnd, TID_CURSOR, FlashRate());
  return TRUE;
}

BOOL APIENTRY WinShowCursor(HWND hwnd, BOOL fShow) {
  if (RefusedOffWindowThread()) return FALSE;
  Cursor& c = TheCursor();
  if (!c.hwnd || c.hwnd != hwnd) return FALSE;
  if (fShow)
    c.hidden = std::max<LONG>(c.hidden - 1, 0);
  else
    ++c.hidden;
  c.flashOn = true;
  Refresh(c);
  return TRUE;
}

BOOL APIENTRY WinDestroyCursor(HWND hwnd) {
  if (RefusedOffWindowThread()) return FALSE;
  Cursor& c = TheCursor();
  if (!c.hwnd || c.hwnd != hwnd) return FALSE;
  Destroy(c);
  return TRUE;
}

BOOL APIENTRY WinQueryCursorInfo(HWND, PCURSORINFO pcsri) {
  if (RefusedOffWindowThread()) return FALSE;
  const Cursor& c = TheCursor();
  if (!pcsri || !c.hwnd) return FALSE;
  pcsri->hwnd = c.hwnd;
  pcsri->x = c.x;
  pcsri->y = c.y;
  pcsri->cx = c.cx;
  pcsri->cy = c.cy;
  pcsri->fs = c.fs;
  pcsri->rclClip = c.clip;
  return TRUE;
}

}  // extern "C"
