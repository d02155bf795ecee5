// The GPI's lines, boxes and pels, drawn straight into the backing pixels (PM coordinates:
// origin lower left, both end points drawn), and what a program asks of the current font.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>

#include <pmgpi.h>

#include "driver.h"
#include "pspace.h"

namespace os2pm {
namespace {

void Plot(Pixels& px, LONG x, LONG y, uint32_t c) {
  if (x < 0 || y < 0 || x >= px.cx || y >= px.cy) return;
  px.data[size_t(px.cy - 1 - y) * size_t(px.cx) + size_t(x)] = c;
}

void FillSpan(Pixels& px, LONG x0, LONG x1, LONG y, uint32_t c) {
  if (y < 0 || y >= px.cy) return;
  x0 = std::max<LONG>(x0, 0);
  x1 = std::min<LONG>(x1, px.cx - 1);
  if (x0 > x1) return;
  uint32_t* row = px.data.data() + size_t(px.cy - 1 - y) * size_t(px.cx);
  std::fill(row + x0, row + x1 + 1, c);
}

void Line(Pixels& px, POINTL a, POINTL b, uint32_t c) {
  const LONG dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const LONG sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  LONG err = dx + dy;
  for (;;) {
    Plot(px, a.x, a.y, c);
    if (a.x == b.x && a.y == b.y) return;
    const LONG e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      a.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      a.y += sy;
    }
  }
}

// The rectangle two points span, both of them inside it (right and top exclusive).
RECTL Span(POINTL a, POINTL b) {
  return RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

struct Drawing {
  PresentationSpace* ps;
  Window* win;
  Pixels* px;
  uint32_t Color(LONG color) const { return Driver().PixelColor(win, color); }
};

bool Begin(HPS hps, Drawing* d) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps) return false;
  Window* win = Find(ps->hwnd);
  *d = Drawing{ps, win, &Target(ps, win)};
  return true;
}

FontInfo Font(Window* win) {
  FontInfo info;
  if (!Driver().FontMetrics(win, &info)) info = FontInfo{"System", 9, 3, 0, 0, 6, 6, 100};
  return info;
}

}  // namespace
}  // namespace os2pm

using namespace os2pm;

extern "C" {

BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || !pptlPoint) return FALSE;
  *pptlPoint = ps->position;
  return TRUE;
}

LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint) {
  Drawing d;
  if (!pptlEndPoint || !Begin(hps, &d)) return GPI_ERROR;
  Line(*d.px, d.ps->position, *pptlEndPoint, d.Color(d.ps->color));
  Touch(d.ps, Span(d.ps->position, *pptlEndPoint));
  d.ps->position = *pptlEndPoint;
  return GPI_OK;
}

LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints) {
  if (lCount < 0 || (lCount > 0 && !aptlPoints)) return GPI_ERROR;
  for (LONG i = 0; i < lCount; ++i)
    if (GpiLine(hps, &aptlPoints[i]) != GPI_OK) return GPI_ERROR;
  return FindSpace(hps) ? GPI_OK : GPI_ERROR;
}

// A box from the current position to the corner; the current position stays.
LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG, LONG) {
  Drawing d;
  if (!pptlPoint || !Begin(hps, &d)) return GPI_ERROR;
  if (lControl != DRO_FILL && lControl != DRO_OUTLINE && lControl != DRO_OUTLINEFILL) return GPI_ERROR;
  const RECTL r = Span(d.ps->position, *pptlPoint);
  const uint32_t c = d.Color(d.ps->color);
  if (lControl & DRO_FILL) {
    for (LONG y = r.yBottom; y < r.yTop; ++y) FillSpan(*d.px, r.xLeft, r.xRight - 1, y, c);
  } else {
    FillSpan(*d.px, r.xLeft, r.xRight - 1, r.yBottom, c);
    FillSpan(*d.px, r.xLeft, r.xRight - 1, r.yTop - 1, c);
    for (LONG y = r.yBottom; y < r.yTop; ++y) {
      Plot(*d.px, r.xLeft, y, c);
      Plot(*d.px, r.xRight - 1, y, c);
    }
  }
  Touch(d.ps, r);
  return GPI_OK;
}

LONG APIENTRY GpiSetPel(HPS hps, PPOINTL pptlPoint) {
  Drawing d;
  if (!pptlPoint || !Begin(hps, &d)) return GPI_ERROR;
  Plot(*d.px, pptlPoint->x, pptlPoint->y, d.Color(d.ps->color));
  Touch(d.ps, Span(*pptlPoint, *pptlPoint));
  return GPI_OK;
}

// The colour index of the default table a pel has, or its RGB value when it has none.
LONG APIENTRY GpiQueryPel(HPS hps, PPOINTL pptlPoint) {
  Drawing d;
  if (!pptlPoint || !Begin(hps, &d)) return CLR_ERROR;
  const Pixels& px = *d.px;
  const LONG x = pptlPoint->x, y = pptlPoint->y;
  if (x < 0 || y < 0 || x >= px.cx || y >= px.cy) return CLR_ERROR;
  const uint32_t pel = px.data[size_t(px.cy - 1 - y) * size_t(px.cx) + size_t(x)];
  for (LONG index = CLR_BACKGROUND; index <= CLR_PALEGRAY; ++index)
    if (d.Color(index) == pel) return index;
  return LONG(pel & 0xffffff);
}

// Inverts the colours of a rectangle.
BOOL APIENTRY WinInvertRect(HPS hps, PRECTL prcl) {
  Drawing d;
  if (!prcl || !Begin(hps, &d)) return FALSE;
  Pixels& px = *d.px;
  const RECTL r{std::max<LONG>(prcl->xLeft, 0), std::max<LONG>(prcl->yBottom, 0), std::min(prcl->xRight, px.cx),
                std::min(prcl->yTop, px.cy)};
  for (LONG y = r.yBottom; y < r.yTop; ++y)
    for (LONG x = r.xLeft; x < r.xRight; ++x) px.data[size_t(px.cy - 1 - y) * size_t(px.cx) + size_t(x)] ^= 0x00ffffff;
  if (!IsEmpty(r)) Touch(d.ps, r);
  return TRUE;
}

// Clears the whole space to the background colour.
BOOL APIENTRY GpiErase(HPS hps) {
  Drawing d;
  if (!Begin(hps, &d)) return FALSE;
  std::fill(d.px->data.begin(), d.px->data.end(), d.Color(CLR_BACKGROUND));
  Touch(d.ps, RECTL{0, 0, d.px->cx, d.px->cy});
  return TRUE;
}

BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps) return FALSE;
  switch (lMixMode) {
    case BM_DEFAULT: ps->backMix = BM_LEAVEALONE; return TRUE;
    case BM_OR:
    case BM_OVERPAINT:
    case BM_LEAVEALONE: ps->backMix = lMixMode; return TRUE;
    default: return FALSE;
  }
}

LONG APIENTRY GpiQueryBackMix(HPS hps) {
  PresentationSpace* ps = FindSpace(hps);
  return ps ? ps->backMix : BM_ERROR;
}

// The corners of the string's box and the point the next string starts at, relative to the
// current position.
BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCH pchString, LONG lCount2, PPOINTL aptlPoints) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 || (lCount2 > 0 && !aptlPoints)) return FALSE;
  Window* win = Find(ps->hwnd);
  const FontInfo font = Font(win);
  const LONG width = Driver().TextWidth(win, std::string(pchString ? pchString : "", size_t(lCount1)));
  const POINTL box[TXTBOX_COUNT] = {
      {0, font.ascent}, {0, -font.descent}, {width, font.ascent}, {width, -font.descent}, {width, 0}};
  for (LONG i = 0; i < std::min<LONG>(lCount2, TXTBOX_COUNT); ++i) aptlPoints[i] = box[i];
  return TRUE;
}

BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics)) return FALSE;
  const FontInfo font = Font(Find(ps->hwnd));
  FONTMETRICS fm;
  memset(&fm, 0, sizeof fm);
  snprintf(fm.szFamilyname, sizeof fm.szFamilyname, "%s", font.face.c_str());
  snprintf(fm.szFacename, sizeof fm.szFacename, "%s", font.face.c_str());
  fm.usCodePage = 850;
  fm.lMaxAscender = fm.lLowerCaseAscent = font.ascent;
  fm.lMaxDescender = fm.lLowerCaseDescent = font.descent;
  fm.lMaxBaselineExt = font.ascent + font.descent;
  fm.lInternalLeading = font.internalLeading;
  fm.lExternalLeading = font.externalLeading;
  fm.lEmHeight = fm.lMaxBaselineExt - font.internalLeading;
  fm.lXHeight = font.ascent / 2;
  fm.lAveCharWidth = font.averageWidth;
  fm.lMaxCharInc = fm.lEmInc = font.maxWidth;
  fm.usWeightClass = fm.usWidthClass = 5;  // medium, normal
  fm.sXDeviceRes = fm.sYDeviceRes = 96;
  fm.sFirstChar = 32;
  fm.sLastChar = 223;  // counted from sFirstChar
  fm.sDefaultChar = fm.sBreakChar = 0;
  fm.sNominalPointSize = fm.sMinimumPointSize = fm.sMaximumPointSize = SHORT(font.pointSize);
  fm.lUnderscoreSize = fm.lStrikeoutSize = 1;
  fm.lUnderscorePosition = std::max<LONG>(1, font.descent / 2);
  fm.lStrikeoutPosition = font.ascent / 3;
  memcpy(pfmMetrics, &fm, std::min<size_t>(size_t(lMetricsLength), sizeof fm));
  return TRUE;
}

}  // extern "C"
