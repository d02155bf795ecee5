// Presentation spaces draw into each window's backing pixels through the driver; the
// native window shows them. Coordinates are PM's: origin at the lower left, y up, right
// and top exclusive.
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include <pmgpi.h>

#include "driver.h"
#include "pspace.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

std::map<HPS, PresentationSpace>& Spaces() {
  static std::map<HPS, PresentationSpace> spaces;
  return WindowThreadTable(spaces);
}

// Shows what was drawn, unless the window is being painted right now and shows it anyway.
void Flush(PresentationSpace* ps) {
  Window* win = Find(ps->hwnd);
  if (!win || IsEmpty(ps->dirty)) return;
  if (!win->painting) Driver().Invalidate(win, ps->dirty);
  // Emptied so that a later flush does not report the same area again.
  ps->dirty = RECTL{0, 0, 0, 0};
}

// Fills r (clipped to px) with color; false when every pixel had it already.
bool FillPixels(Pixels& px, const RECTL& r, uint32_t color) {
  bool changed = false;
  for (LONG y = r.yBottom; y < r.yTop; ++y) {
    uint32_t* row = px.data.data() + size_t(px.cy - 1 - y) * size_t(px.cx);
    uint32_t* end = row + r.xRight;
    uint32_t* first = std::find_if(row + r.xLeft, end, [color](uint32_t p) { return p != color; });
    if (first == end) continue;
    std::fill(first, end, color);
    changed = true;
  }
  return changed;
}

// The last border drawn in each window and the pixels it left, so that drawing the same border
// over itself (a bar redrawn at an unchanged value) costs neither the driver's drawing nor a
// repaint. The colours are kept as pixels: a new palette draws anew.
struct BorderMemo {
  RECTL rect{0, 0, 0, 0};
  LONG cx = 0, cy = 0, fore = 0, back = 0;
  ULONG flags = 0;
  uint32_t forePixel = 0, backPixel = 0;
  std::vector<uint32_t> pixels;
};

std::unordered_map<HWND, BorderMemo>& Borders() {
  static std::unordered_map<HWND, BorderMemo> borders;
  return borders;
}

// The pixels a border in r may change: its edges, or the whole of r when it fills the interior.
std::vector<uint32_t> BorderPixels(const Pixels& px, const RECTL& r, LONG cx, LONG cy, bool interior) {
  std::vector<uint32_t> out;
  for (LONG y = r.yBottom; y < r.yTop; ++y) {
    const uint32_t* row = px.data.data() + size_t(px.cy - 1 - y) * size_t(px.cx);
    if (interior || y < r.yBottom + cy || y >= r.yTop - cy) {
      out.insert(out.end(), row + r.xLeft, row + r.xRight);
    } else {
      out.insert(out.end(), row + r.xLeft, row + std::min(r.xRight, r.xLeft + cx));
      out.insert(out.end(), row + std::max(r.xLeft, r.xRight - cx), row + r.xRight);
    }
  }
  return out;
}

}  // namespace

HPS NewSpace(HWND hwnd, bool fromBeginPaint) {
  static HPS next = 0x1000;
  // The counter only rises, so a released handle is not given out again and a late call with it
  // finds no space. The first handle is 0x1001.
  HPS hps = ++next;
  PresentationSpace ps;
  ps.hwnd = hwnd;
  ps.fromBeginPaint = fromBeginPaint;
  Spaces().emplace(hps, ps);
  return hps;
}

void DestroySpace(HPS hps) {
  if (PresentationSpace* ps = FindSpace(hps)) Flush(ps);
  Spaces().erase(hps);
}

HPS SpaceOfBitmap(HBITMAP hbm) {
  for (const auto& [hps, ps] : Spaces())
    if (ps.bitmap == hbm) return hps;
  return NULLHANDLE;
}

PresentationSpace* FindSpace(HPS hps) {
  auto it = Spaces().find(hps);
  return it == Spaces().end() ? nullptr : &it->second;
}

Pixels& Target(PresentationSpace* ps, Window* win) {
  if (ps->bitmap)
    if (Pixels* px = BitmapPixels(ps->bitmap)) return *px;
  if (win && !win->backing.empty()) return win->backing;
  if (ps->scratch.empty()) ps->scratch = Pixels{1, 1, std::vector<uint32_t>(1, 0)};
  return ps->scratch;
}

void Touch(PresentationSpace* ps, const RECTL& r) {
  if (ps->bitmap) return;  // nothing to show
  ps->dirty = Union(ps->dirty, r);
  if (ps->persistent && !ps->inPaint) Flush(ps);
}

void GpiError(ERRORID code) { SetLastError(MAKEERRORID(SEVERITY_ERROR, code)); }

PresentationSpace* SpaceOrError(HPS hps) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps) GpiError(PMERR_INV_HPS);
  return ps;
}

uint32_t SpacePixel(const PresentationSpace* ps, LONG color, bool background) {
  ULONG rgb = 0;
  if (!ps->colors.Rgb(color, background, &rgb)) ps->colors.Rgb(CLR_DEFAULT, background, &rgb);
  return PixelOf(rgb);
}

void EnsureBacking(Window* win, LONG cx, LONG cy) {
  // At least one pixel each way, so the backing is never empty afterwards and Target picks it.
  cx = std::max<LONG>(cx, 1);
  cy = std::max<LONG>(cy, 1);
  Pixels& old = win->backing;
  if (old.cx == cx && old.cy == cy) return;
  Pixels now{cx, cy, std::vector<uint32_t>(size_t(cx) * size_t(cy), 0)};
  // Keep what was drawn where it was, relative to the lower left corner.
  LONG rows = std::min(old.cy, cy), cols = std::min(old.cx, cx);
  for (LONG r = 0; r < rows; ++r) {
    // Rows are stored from the top down while r counts from the bottom, hence cy - 1 - r. Growing
    // from 3 to 5 rows copies row 2 to row 4 for r = 0, which keeps the lower left corner fixed;
    // new pixels stay 0.
    const uint32_t* from = old.data.data() + size_t(old.cy - 1 - r) * size_t(old.cx);
    uint32_t* to = now.data.data() + size_t(cy - 1 - r) * size_t(cx);
    memcpy(to, from, size_t(cols) * sizeof(uint32_t));
  }
  win->backing = std::move(now);
}

Window* BeginNativePaint(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win) return nullptr;
  win->painting = true;
  if (PaintsItself(win) && !IsEmpty(win->invalid)) {
    WinSendMsg(hwnd, WM_PAINT, MPVOID, MPVOID);
    win = Find(hwnd);
    if (!win) return nullptr;
    win->invalid = RECTL{0, 0, 0, 0};
  }
  return win;
}

void EndNativePaint(Window* win) { win->painting = false; }

bool PaintsItself(const Window* win) {
  return win->kind == Kind::Client || win->kind == Kind::ListBox || win->kind == Kind::ScrollBar;
}

void PaintTree(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win || !IsShowing(win)) return;
  if (PaintsItself(win) && !IsEmpty(win->invalid)) {
    WinSendMsg(hwnd, WM_PAINT, MPVOID, MPVOID);
    if (!(win = Find(hwnd))) return;
    win->invalid = RECTL{0, 0, 0, 0};
  }
  std::vector<HWND> children;
  for (Window* child : Children(hwnd)) children.push_back(child->hwnd);
  for (HWND child : children) PaintTree(child);
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

HPS APIENTRY WinGetPS(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win) return NULLHANDLE;
  // A control without WS_CLIPSIBLINGS draws over its siblings, as on the platform.
  if (win->kind == Kind::Static && !(win->style & WS_CLIPSIBLINGS) && !win->raisedForDrawing) {
    Driver().Raise(win);
    win->raisedForDrawing = true;
  }
  return NewSpace(hwnd, false);
}

BOOL APIENTRY WinReleasePS(HPS hps) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || ps->persistent) return FALSE;
  Flush(ps);
  Spaces().erase(hps);
  return TRUE;
}

// A space of the window's own (GpiCreatePS on WinOpenWindowDC) is used for the paint when
// given; otherwise a new one is made for it.
HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
  Window* win = Find(hwnd);
  if (!win) return NULLHANDLE;
  CursorPaintBegins(hwnd);
  if (prclPaint) *prclPaint = IsEmpty(win->invalid) ? RECTL{0, 0, win->backing.cx, win->backing.cy} : win->invalid;
  PresentationSpace* own = hps ? FindSpace(hps) : nullptr;
  if (own && own->persistent && own->hwnd == hwnd && !own->bitmap) {
    own->inPaint = true;
    return hps;
  }
  return NewSpace(hwnd, true);
}

BOOL APIENTRY WinEndPaint(HPS hps) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps) return FALSE;
  if (Window* win = Find(ps->hwnd)) win->invalid = RECTL{0, 0, 0, 0};
  Flush(ps);
  const HWND painted = ps->hwnd;
  if (ps->persistent) ps->inPaint = false;
  else Spaces().erase(hps);
  CursorPaintEnded(painted);
  return TRUE;
}

BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL pwrc, BOOL) {
  Window* win = Find(hwnd);
  if (!win || win->kind == Kind::Object) return FALSE;
  // A null rectangle means the whole window, taken from the size of its backing.
  RECTL r = pwrc ? *pwrc : RECTL{0, 0, win->backing.cx, win->backing.cy};
  // Areas add up until the next paint, so several calls lead to one WM_PAINT covering them all.
  win->invalid = Union(win->invalid, r);
  Driver().Invalidate(win, r);
  return TRUE;
}

// Paints now: the window and its descendants with an invalid area get WM_PAINT before this returns.
BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
  Window* win = Find(hwnd);
  if (!win || win->kind == Kind::Object) return FALSE;
  PaintTree(hwnd);
  if ((win = Find(hwnd))) Driver().Update(win);
  return TRUE;
}

// Filled by the core, in the driver's colour, so that what a program fills reads back the same
// on every driver.
BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || !prcl) return FALSE;
  if (IsEmpty(*prcl)) return TRUE;
  Window* win = Find(ps->hwnd);
  Pixels& px = Target(ps, win);
  const RECTL r{std::max<LONG>(prcl->xLeft, 0), std::max<LONG>(prcl->yBottom, 0), std::min(prcl->xRight, px.cx),
                std::min(prcl->yTop, px.cy)};
  // Nothing to show again where the area had the colour already.
  if (FillPixels(px, r, SpacePixel(ps, lColor, true))) Touch(ps, *prcl);
  return TRUE;
}

BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || !prcl) return FALSE;
  if (IsEmpty(*prcl)) return TRUE;
  Window* win = Find(ps->hwnd);
  Pixels& px = Target(ps, win);
  const RECTL r{std::max<LONG>(prcl->xLeft, 0), std::max<LONG>(prcl->yBottom, 0), std::min(prcl->xRight, px.cx),
                std::min(prcl->yTop, px.cy)};
  if (!win || &px != &win->backing || IsEmpty(r)) {
    Driver().DrawBorder(win, px, *prcl, cx, cy, clrFore, clrBack, flCmd);
    Touch(ps, *prcl);
    return TRUE;
  }
  const uint32_t forePixel = SpacePixel(ps, clrFore), backPixel = SpacePixel(ps, clrBack, true);
  const bool interior = (flCmd & DB_INTERIOR) != 0;
  auto& borders = Borders();
  auto it = borders.find(win->hwnd);
  if (it != borders.end()) {
    const BorderMemo& m = it->second;
    if (m.rect.xLeft == r.xLeft && m.rect.yBottom == r.yBottom && m.rect.xRight == r.xRight &&
        m.rect.yTop == r.yTop && m.cx == cx && m.cy == cy && m.fore == clrFore && m.back == clrBack &&
        m.flags == flCmd && m.forePixel == forePixel && m.backPixel == backPixel &&
        m.pixels == BorderPixels(px, r, cx, cy, interior))
      return TRUE;  // the same border over itself
  }
  Driver().DrawBorder(win, px, *prcl, cx, cy, clrFore, clrBack, flCmd);
  Touch(ps, *prcl);
  if (borders.size() > 256) borders.clear();  // windows come and go; a few are drawn into often
  borders[win->hwnd] = BorderMemo{r, cx, cy, clrFore, clrBack, flCmd, forePixel, backPixel,
                                  BorderPixels(px, r, cx, cy, interior)};
  return TRUE;
}

LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                          ULONG flCmd) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || !prcl || !lpchText) return 0;
  Window* win = Find(ps->hwnd);
  std::string text = cchText < 0 ? std::string(lpchText) : std::string(lpchText, size_t(cchText));
  if (flCmd & DT_QUERYEXTENT) {
    RECTL box = *prcl;
    if (Driver().TextBox(win, *prcl, text, flCmd, &box)) *prcl = box;
    return (LONG)text.size();
  }
  // With the overpaint background mix the text's own box is filled first.
  if (ps->backMix == BM_OVERPAINT && !(flCmd & DT_ERASERECT)) {
    RECTL box;
    if (Driver().TextBox(win, *prcl, text, flCmd, &box)) {
      RECTL clipped{std::max(box.xLeft, prcl->xLeft), std::max(box.yBottom, prcl->yBottom),
                    std::min(box.xRight, prcl->xRight), std::min(box.yTop, prcl->yTop)};
      if (!IsEmpty(clipped)) Driver().FillRect(win, Target(ps, win), clipped, clrBack);
    }
  }
  Driver().DrawText(win, Target(ps, win), *prcl, text, clrFore, clrBack, flCmd);
  Touch(ps, *prcl);
  return (LONG)text.size();
}

BOOL APIENTRY WinInflateRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  // Each side moves by the full amount, so the width grows by twice cx: 10 to 20 with cx 2 becomes
  // 8 to 22. Negative values shrink the rectangle.
  prcl->xLeft -= cx;
  prcl->xRight += cx;
  prcl->yBottom -= cy;
  prcl->yTop += cy;
  return TRUE;
}

BOOL APIENTRY WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
  if (!prcl) return FALSE;
  *prcl = RECTL{xLeft, yBottom, xRight, yTop};
  return TRUE;
}

// A colour the space's table holds: an index of it (RGB values in RGB mode), CLR_DEFAULT,
// CLR_WHITE, CLR_BLACK or a system colour.
BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  ULONG rgb;
  if (!ps->colors.Rgb(lColor, false, &rgb)) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  ps->color = lColor;
  return TRUE;
}

LONG APIENTRY GpiQueryColor(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? ps->color : CLR_ERROR;
}

BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  ULONG rgb;
  if (!ps->colors.Rgb(lColor, true, &rgb)) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  ps->backColor = lColor;
  return TRUE;
}

LONG APIENTRY GpiQueryBackColor(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? ps->backColor : CLR_ERROR;
}

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps || !pptlPoint) return FALSE;
  ps->position = *pptlPoint;
  if (ps->area.open) ps->area.MoveTo(*pptlPoint);
  return TRUE;
}

namespace {

// A PM colour the driver draws text in: the table's RGB value, so that a loaded table or RGB
// mode reads the same as the lines around the text.
LONG DriverColor(const PresentationSpace* ps, LONG color, bool background) {
  if (color == CLR_DEFAULT || color == CLR_WHITE || color == CLR_BLACK || IsSysColor(color)) return color;
  if (!ps->colors.RgbMode() && !ps->colors.Loaded()) return color;
  ULONG rgb = 0;
  if (!ps->colors.Rgb(color, background, &rgb)) return color;
  // The driver takes values above the default table's indexes as RGB, in their low 24 bits.
  return LONG(rgb | 0x01000000);
}

// Draws text at the current position; the position moves past it unless leavePosition.
LONG DrawString(PresentationSpace* ps, const std::string& text, bool leavePosition) {
  Window* win = Find(ps->hwnd);
  LONG advance = LONG(text.size()) * 6;
  RECTL box{ps->position.x, ps->position.y, ps->position.x, ps->position.y};
  if (ps->mix != FM_LEAVEALONE) {
    const LONG back = DriverColor(ps, ps->backColor == CLR_DEFAULT ? CLR_BACKGROUND : ps->backColor, true);
    advance = SpaceCharString(ps, Target(ps, win), ps->position, text, DriverColor(ps, ps->color, false), back,
                              ps->backMix == BM_OVERPAINT, &box);
    Touch(ps, box);
  } else {
    advance = SpaceTextWidth(ps, text);
  }
  if (!leavePosition) ps->position.x += advance;
  return advance;
}

}  // namespace

LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCCH pchString) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps || !pchString || lCount < 0) return GPI_ERROR;
  DrawString(ps, std::string(pchString, size_t(lCount)), false);
  return GPI_OK;
}

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCCH pchString) {
  // GpiMove also checks the handle and the point. The position stays moved even if the string is
  // then refused.
  if (!GpiMove(hps, pptlPoint)) return GPI_ERROR;
  return GpiCharString(hps, lCount, pchString);
}

// CHS_OPAQUE fills the rectangle with the background colour first; CHS_VECTOR places each
// character by the increments given; CHS_LEAVEPOS keeps the current position.
LONG APIENTRY GpiCharStringPos(HPS hps, PRECTL prclRect, ULONG flOptions, LONG lCount, PCCH pchString, PLONG alAdx) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps || lCount < 0 || (lCount > 0 && !pchString) || ((flOptions & CHS_VECTOR) && lCount > 0 && !alAdx) ||
      ((flOptions & (CHS_OPAQUE | CHS_CLIP)) && !prclRect))
    return GPI_ERROR;
  if (flOptions & CHS_OPAQUE) {
    RECTL r = *prclRect;
    WinFillRect(hps, &r, ps->backColor == CLR_DEFAULT ? CLR_BACKGROUND : ps->backColor);
  }
  const POINTL start = ps->position;
  const std::string text(pchString ? pchString : "", size_t(lCount));
  if (!(flOptions & CHS_VECTOR)) {
    DrawString(ps, text, false);
  } else {
    for (LONG i = 0; i < lCount; ++i) {
      DrawString(ps, text.substr(size_t(i), 1), true);
      ps->position.x += alAdx[i];
    }
  }
  if (flOptions & (CHS_UNDERSCORE | CHS_STRIKEOUT)) {
    const POINTL end = ps->position;
    // Where the current font's metrics put the lines.
    const FontInfo font = SpaceFont(ps);
    const LONG strikeY = font.ascent / 3, underY = -std::max<LONG>(1, font.descent / 2);
    for (bool strike : {false, true}) {
      if (!(flOptions & (strike ? CHS_STRIKEOUT : CHS_UNDERSCORE))) continue;
      POINTL from{start.x, start.y + (strike ? strikeY : underY)}, to{end.x - 1, from.y};
      GpiMove(hps, &from);
      GpiLine(hps, &to);
    }
    ps->position = end;
  }
  if (flOptions & CHS_LEAVEPOS) ps->position = start;
  return GPI_OK;
}

LONG APIENTRY GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL prclRect, ULONG flOptions, LONG lCount,
                                 PCCH pchString, PLONG alAdx) {
  if (!GpiMove(hps, pptlStart)) return GPI_ERROR;
  return GpiCharStringPos(hps, prclRect, flOptions, lCount, pchString, alAdx);
}

}  // extern "C"
