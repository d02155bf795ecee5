// The scroll bar (WC_SCROLLBAR): a range and a position, an arrow at each end, the shaft and
// the slider, drawn by the core into the bar's pixels. Clicks, a drag of the slider and the
// arrow and page keys become WM_VSCROLL or WM_HSCROLL to the owner; the owner moves the slider
// (SBM_SETPOS), as the bar only shows where a drag has it.
//
// Along the bar, places are counted from the end the range starts at: the top of a vertical
// bar, the left of a horizontal one.
#include <algorithm>

#include <pmgpi.h>

#include "window.h"

namespace os2pm {
namespace {

// What the pointer is over; the arrows and the shaft's halves are the SB_* commands they send.
enum Part { kNone = 0, kStartArrow = SB_LINEUP, kEndArrow = SB_LINEDOWN, kPageBack = SB_PAGEUP,
            kPageOn = SB_PAGEDOWN, kSlider = 16 };

struct Span {
  LONG from, to;  // along the bar, from <= t < to
};

bool Vertical(const Window* win) { return win->style & SBS_VERT; }
LONG Width(const Window* win) { return win->rect.xRight - win->rect.xLeft; }
LONG Height(const Window* win) { return win->rect.yTop - win->rect.yBottom; }
LONG Length(const Window* win) { return Vertical(win) ? Height(win) : Width(win); }
LONG Thickness(const Window* win) { return Vertical(win) ? Width(win) : Height(win); }
LONG Arrow(const Window* win) { return std::max<LONG>(0, std::min(Thickness(win), Length(win) / 2)); }
LONG ShaftLength(const Window* win) { return std::max<LONG>(0, Length(win) - 2 * Arrow(win)); }
bool CanScroll(const Window* win) { return win->bar.last > win->bar.first; }

LONG SliderLength(const Window* win) {
  const ScrollBarData& sb = win->bar;
  const LONG shaft = ShaftLength(win);
  LONG len = Thickness(win);
  if (sb.total > 0) len = sb.visible >= sb.total ? shaft : shaft * sb.visible / sb.total;
  return std::clamp<LONG>(len, std::min<LONG>(shaft, std::max<LONG>(4, Thickness(win) / 2)), shaft);
}

// Where the slider is drawn for position `pos`.
Span SliderSpan(const Window* win, SHORT pos) {
  const ScrollBarData& sb = win->bar;
  const LONG room = ShaftLength(win) - SliderLength(win);
  const LONG from = Arrow(win) + (CanScroll(win) ? room * (pos - sb.first) / (sb.last - sb.first) : 0);
  return Span{from, from + SliderLength(win)};
}

SHORT ShownPos(const Window* win) { return win->bar.held == kSlider ? win->bar.trackPos : win->bar.pos; }

// The position whose slider starts at `from`, to the nearest.
SHORT PosAt(const Window* win, LONG from) {
  const ScrollBarData& sb = win->bar;
  const LONG room = ShaftLength(win) - SliderLength(win);
  if (room <= 0 || !CanScroll(win)) return sb.first;
  const LONG span = sb.last - sb.first;
  const LONG at = std::clamp<LONG>(from - Arrow(win), 0, room);
  return SHORT(sb.first + (at * span + room / 2) / room);
}

RECTL RectOf(const Window* win, Span s) {
  if (Vertical(win)) return RECTL{0, Height(win) - s.to, Width(win), Height(win) - s.from};
  return RECTL{s.from, 0, s.to, Height(win)};
}

// The pointer's place along the bar, from the window coordinates in mp1.
LONG Along(const Window* win, MPARAM mp1) {
  return Vertical(win) ? Height(win) - 1 - (SHORT)SHORT2FROMMP(mp1) : (SHORT)SHORT1FROMMP(mp1);
}

Part PartAt(const Window* win, LONG t) {
  if (t < 0 || t >= Length(win)) return kNone;
  if (t < Arrow(win)) return kStartArrow;
  if (t >= Length(win) - Arrow(win)) return kEndArrow;
  if (!CanScroll(win)) return kNone;
  const Span slider = SliderSpan(win, win->bar.pos);
  if (t < slider.from) return kPageBack;
  return t < slider.to ? kSlider : kPageOn;
}

void Redraw(Window* win) {
  RECTL all{0, 0, Width(win), Height(win)};
  WinInvalidateRect(win->hwnd, &all, FALSE);
}

// The owner hears the command; false when the bar went meanwhile.
bool Tell(Window* win, USHORT cmd, SHORT pos = 0) {
  const HWND hwnd = win->hwnd;
  WinSendMsg(win->owner, Vertical(win) ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(win->id), MPFROM2SHORT(pos, cmd));
  return Find(hwnd) != nullptr;
}

SHORT Clamp(const Window* win, LONG pos) { return SHORT(std::clamp<LONG>(pos, win->bar.first, win->bar.last)); }

// A triangle pointing away from the shaft, in rows (or columns) one pel longer each step.
void DrawArrowHead(HPS hps, const Window* win, const RECTL& box, bool towardsStart, LONG color) {
  const LONG cx = box.xRight - box.xLeft, cy = box.yTop - box.yBottom;
  const LONG steps = std::max<LONG>(1, std::min(cx, cy) / 4);
  const LONG midX = box.xLeft + cx / 2, midY = box.yBottom + cy / 2;
  for (LONG i = 0; i < steps; ++i) {
    // Step 0 is the tip.
    const LONG along = steps / 2 - i;
    RECTL row;
    if (Vertical(win)) {
      const LONG y = towardsStart ? midY + along : midY - along;
      row = RECTL{midX - i, y, midX + i + 1, y + 1};
    } else {
      const LONG x = towardsStart ? midX - along : midX + along;
      row = RECTL{x, midY - i, x + 1, midY + i + 1};
    }
    WinFillRect(hps, &row, color);
  }
}

void Paint(Window* win) {
  HPS hps = WinBeginPaint(win->hwnd, NULLHANDLE, nullptr);
  RECTL all{0, 0, Width(win), Height(win)};
  WinFillRect(hps, &all, SYSCLR_SCROLLBAR);
  const LONG arrow = Arrow(win);
  const LONG sign = CanScroll(win) ? SYSCLR_WINDOWTEXT : SYSCLR_BUTTONDARK;
  const Span ends[] = {{0, arrow}, {Length(win) - arrow, Length(win)}};
  for (int i = 0; i < 2; ++i) {
    RECTL box = RectOf(win, ends[i]);
    const bool held = win->bar.held == (i == 0 ? kStartArrow : kEndArrow);
    WinFillRect(hps, &box, held ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONMIDDLE);
    WinDrawBorder(hps, &box, 1, 1, SYSCLR_BUTTONDARK, SYSCLR_BUTTONMIDDLE, DB_STANDARD);
    DrawArrowHead(hps, win, box, i == 0, sign);
  }
  if (CanScroll(win)) {
    RECTL slider = RectOf(win, SliderSpan(win, ShownPos(win)));
    // As the list box's slider, so it stands out where the shaft and buttons are one grey.
    WinFillRect(hps, &slider, SYSCLR_BUTTONDARK);
  }
  WinEndPaint(hps);
}

MRESULT ButtonDown(Window* win, MPARAM mp1) {
  const LONG t = Along(win, mp1);
  const Part part = PartAt(win, t);
  if (part == kNone || !CanScroll(win)) return (MRESULT)TRUE;
  const HWND hwnd = win->hwnd;
  ScrollBarData& sb = win->bar;
  sb.held = part;
  WinSetCapture(HWND_DESKTOP, hwnd);
  if (part == kSlider) {
    sb.trackPos = sb.pos;
    sb.grip = t - SliderSpan(win, sb.pos).from;
  } else {
    Tell(win, USHORT(part));
  }
  if ((win = Find(hwnd))) Redraw(win);
  return (MRESULT)TRUE;
}

MRESULT Drag(Window* win, MPARAM mp1, MPARAM mp2) {
  ScrollBarData& sb = win->bar;
  if (sb.held != kSlider) return WinDefWindowProc(win->hwnd, WM_MOUSEMOVE, mp1, mp2);
  const SHORT at = PosAt(win, Along(win, mp1) - sb.grip);
  if (at != sb.trackPos) {
    sb.trackPos = at;
    Redraw(win);
    Tell(win, SB_SLIDERTRACK, at);
  }
  return (MRESULT)TRUE;
}

MRESULT ButtonUp(Window* win) {
  ScrollBarData& sb = win->bar;
  if (!sb.held) return (MRESULT)TRUE;
  const int held = sb.held;
  const SHORT at = sb.trackPos;
  sb.held = 0;
  const HWND hwnd = win->hwnd;
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (!(win = Find(hwnd))) return (MRESULT)TRUE;
  Redraw(win);
  if (held == kSlider && !Tell(win, SB_SLIDERPOSITION, at)) return (MRESULT)TRUE;
  Tell(win, SB_ENDSCROLL);
  return (MRESULT)TRUE;
}

// The arrows (and Page Up, Page Down) as the bar's own arrows and shaft; SB_ENDSCROLL when the
// key is let go.
MRESULT Key(Window* win, MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1);
  if (!(fs & KC_VIRTUALKEY)) return WinDefWindowProc(win->hwnd, WM_CHAR, mp1, mp2);
  USHORT cmd = 0;
  switch (SHORT2FROMMP(mp2)) {
    case VK_UP: cmd = Vertical(win) ? SB_LINEUP : 0; break;
    case VK_DOWN: cmd = Vertical(win) ? SB_LINEDOWN : 0; break;
    case VK_LEFT: cmd = Vertical(win) ? 0 : SB_LINELEFT; break;
    case VK_RIGHT: cmd = Vertical(win) ? 0 : SB_LINERIGHT; break;
    case VK_PAGEUP: cmd = SB_PAGEUP; break;
    case VK_PAGEDOWN: cmd = SB_PAGEDOWN; break;
    default: break;
  }
  if (!cmd) return WinDefWindowProc(win->hwnd, WM_CHAR, mp1, mp2);
  Tell(win, (fs & KC_KEYUP) ? USHORT(SB_ENDSCROLL) : cmd);
  return (MRESULT)TRUE;
}

}  // namespace

MRESULT ScrollBarProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ScrollBarData& sb = win->bar;
  switch (msg) {
    case SBM_SETSCROLLBAR:
      sb.first = (SHORT)SHORT1FROMMP(mp2);
      sb.last = std::max(sb.first, (SHORT)SHORT2FROMMP(mp2));
      sb.pos = Clamp(win, (SHORT)SHORT1FROMMP(mp1));
      Redraw(win);
      return (MRESULT)TRUE;
    case SBM_SETPOS:
      sb.pos = Clamp(win, (SHORT)SHORT1FROMMP(mp1));
      Redraw(win);
      return (MRESULT)TRUE;
    case SBM_QUERYPOS:
      return MRFROMSHORT(sb.pos);
    case SBM_QUERYRANGE:
      return MRFROM2SHORT(sb.first, sb.last);
    case SBM_SETTHUMBSIZE:
      sb.visible = SHORT1FROMMP(mp1);
      sb.total = SHORT2FROMMP(mp1);
      Redraw(win);
      return (MRESULT)TRUE;
    case WM_PAINT:
      Paint(win);
      return 0;
    case WM_SIZE:
      Redraw(win);
      return 0;
    case WM_BUTTON1DOWN:
      return ButtonDown(win, mp1);
    case WM_MOUSEMOVE:
      return Drag(win, mp1, mp2);
    case WM_BUTTON1UP:
      return ButtonUp(win);
    case WM_CHAR:
      return Key(win, mp1, mp2);
    default:
      return WinDefWindowProc(win->hwnd, msg, mp1, mp2);
  }
}

void InitScrollBar(Window* win) {
  win->bar = ScrollBarData{};
  win->invalid = RECTL{0, 0, Width(win), Height(win)};
}

}  // namespace os2pm
