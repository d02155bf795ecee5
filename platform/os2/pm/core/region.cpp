// Regions as sets of disjoint rectangles, and the window calls that take them.
#include <algorithm>
#include <map>
#include <vector>

#include <pmgpi.h>

#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

using Rects = std::vector<RECTL>;

std::map<HRGN, Rects>& Regions() {
  static std::map<HRGN, Rects> regions;
  return WindowThreadTable(regions);
}

Rects* FindRegion(HRGN hrgn) {
  auto it = Regions().find(hrgn);
  return it == Regions().end() ? nullptr : &it->second;
}

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return RECTL{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
               std::min(a.yTop, b.yTop)};
}

// What of r lies outside cut: up to four rectangles, the bands below and above and the parts
// beside it.
void Subtract(const RECTL& r, const RECTL& cut, Rects* out) {
  const RECTL in = Intersect(r, cut);
  if (IsEmpty(in)) {
    out->push_back(r);
    return;
  }
  auto add = [out](RECTL piece) {
    if (!IsEmpty(piece)) out->push_back(piece);
  };
  add(RECTL{r.xLeft, r.yBottom, r.xRight, in.yBottom});
  add(RECTL{r.xLeft, in.yTop, r.xRight, r.yTop});
  add(RECTL{r.xLeft, in.yBottom, in.xLeft, in.yTop});
  add(RECTL{in.xRight, in.yBottom, r.xRight, in.yTop});
}

Rects Minus(const Rects& a, const Rects& b) {
  Rects now = a;
  for (const RECTL& cut : b) {
    Rects next;
    for (const RECTL& r : now) Subtract(r, cut, &next);
    now.swap(next);
  }
  return now;
}

Rects Or(const Rects& a, const Rects& b) {
  Rects out = a;
  const Rects extra = Minus(b, a);
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

Rects And(const Rects& a, const Rects& b) {
  Rects out;
  for (const RECTL& x : a)
    for (const RECTL& y : b)
      if (RECTL in = Intersect(x, y); !IsEmpty(in)) out.push_back(in);
  return out;
}

Rects FromArray(LONG count, const RECTL* rects) {
  Rects out;
  for (LONG i = 0; i < count; ++i)
    if (!IsEmpty(rects[i])) out = Or(out, Rects{rects[i]});
  return out;
}

LONG Complexity(const Rects& r) { return r.empty() ? RGN_NULL : r.size() == 1 ? RGN_RECT : RGN_COMPLEX; }

RECTL Bounds(const Rects& r) {
  RECTL box{0, 0, 0, 0};
  for (const RECTL& x : r) box = Union(box, x);
  return box;
}

}  // namespace
}  // namespace os2pm

using namespace os2pm;

extern "C" {

HRGN APIENTRY GpiCreateRegion(HPS, LONG lCount, PRECTL arclRectangles) {
  if (lCount < 0 || (lCount > 0 && !arclRectangles)) return NULLHANDLE;
  static HRGN next = 0x2000;
  HRGN hrgn = ++next;
  Regions()[hrgn] = FromArray(lCount, arclRectangles);
  return hrgn;
}

BOOL APIENTRY GpiDestroyRegion(HPS, HRGN hrgn) { return Regions().erase(hrgn) ? TRUE : FALSE; }

BOOL APIENTRY GpiSetRegion(HPS, HRGN hrgn, LONG lcount, PRECTL arclRectangles) {
  Rects* r = FindRegion(hrgn);
  if (!r || lcount < 0 || (lcount > 0 && !arclRectangles)) return FALSE;
  *r = FromArray(lcount, arclRectangles);
  return TRUE;
}

LONG APIENTRY GpiCombineRegion(HPS, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode) {
  Rects* dest = FindRegion(hrgnDest);
  const Rects* a = FindRegion(hrgnSrc1);
  const Rects* b = lMode == CRGN_COPY ? a : FindRegion(hrgnSrc2);
  if (!dest || !a || !b) return RGN_ERROR;
  Rects result;
  switch (lMode) {
    case CRGN_OR: result = Or(*a, *b); break;
    case CRGN_COPY: result = *a; break;
    case CRGN_XOR: result = Or(Minus(*a, *b), Minus(*b, *a)); break;
    case CRGN_AND: result = And(*a, *b); break;
    case CRGN_DIFF: result = Minus(*a, *b); break;
    default: return RGN_ERROR;
  }
  *dest = std::move(result);
  return Complexity(*dest);
}

LONG APIENTRY GpiQueryRegionBox(HPS, HRGN hrgn, PRECTL prclBound) {
  const Rects* r = FindRegion(hrgn);
  if (!r || !prclBound) return RGN_ERROR;
  *prclBound = Bounds(*r);
  return Complexity(*r);
}

LONG APIENTRY GpiPtInRegion(HPS, HRGN hrgn, PPOINTL pptlPoint) {
  const Rects* r = FindRegion(hrgn);
  if (!r || !pptlPoint) return PRGN_ERROR;
  for (const RECTL& x : *r)
    if (pptlPoint->x >= x.xLeft && pptlPoint->x < x.xRight && pptlPoint->y >= x.yBottom && pptlPoint->y < x.yTop)
      return PRGN_INSIDE;
  return PRGN_OUTSIDE;
}

// NULLHANDLE: the whole window.
BOOL APIENTRY WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren) {
  if (!hrgn) return WinInvalidateRect(hwnd, nullptr, fIncludeChildren);
  const Rects* r = FindRegion(hrgn);
  if (!r || !Find(hwnd)) return FALSE;
  for (RECTL x : *r)
    if (!WinInvalidateRect(hwnd, &x, fIncludeChildren)) return FALSE;
  return TRUE;
}

BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  Window* win = Find(hwnd);
  if (!win) return FALSE;
  if (prcl) *prcl = win->invalid;
  return IsEmpty(win->invalid) ? FALSE : TRUE;
}

}  // extern "C"
