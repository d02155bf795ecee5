// Bitmaps from RT_BITMAP resources: GpiLoadBitmap, WinDrawBitmap and the SS_BITMAP static,
// drawn into backing pixels by the core (premultiplied, over what is there).
#include <algorithm>
#include <cstdlib>
#include <map>

#include <os2res.h>
#include <pmgpi.h>

#include "driver.h"
#include "pspace.h"
#include "threads.h"

namespace os2pm {
namespace {

std::map<HBITMAP, Pixels>& Bitmaps() {
  static std::map<HBITMAP, Pixels> bitmaps;
  return WindowThreadTable(bitmaps);
}

uint32_t Premultiply(ULONG argb) {
  const uint32_t a = argb >> 24;
  auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (channel((argb >> 16) & 0xff) << 16) | (channel((argb >> 8) & 0xff) << 8) |
         channel(argb & 0xff);
}

// A resource's pixels, scaled to cx by cy when both are given (nearest pixel).
bool LoadPixels(HMODULE hmod, ULONG id, LONG cx, LONG cy, Pixels* out) {
  auto* def = static_cast<const BITMAPDEF*>(QueryResource(hmod, RT_BITMAP, id));
  if (!def || !def->aPixels || !def->cx || !def->cy) return false;
  if (cx <= 0 || cy <= 0) {
    cx = def->cx;
    cy = def->cy;
  }
  *out = Pixels{cx, cy, std::vector<uint32_t>(size_t(cx) * size_t(cy))};
  for (LONG row = 0; row < cy; ++row)
    for (LONG col = 0; col < cx; ++col)
      out->data[size_t(row) * size_t(cx) + size_t(col)] =
          Premultiply(def->aPixels[size_t(row * def->cy / cy) * def->cx + size_t(col * def->cx / cx)]);
  return true;
}

uint32_t Over(uint32_t src, uint32_t dst) {
  const uint32_t keep = 255 - (src >> 24);
  auto channel = [&](int shift) {
    return std::min<uint32_t>(255, ((src >> shift) & 0xff) + (((dst >> shift) & 0xff) * keep + 127) / 255);
  };
  return (channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Draws src's rectangle from (PM coordinates of src) stretched to the rectangle to (PM
// coordinates of dst).
void Blit(Pixels& dst, const Pixels& src, const RECTL& from, const RECTL& to, bool invert) {
  const LONG fw = from.xRight - from.xLeft, fh = from.yTop - from.yBottom;
  const LONG tw = to.xRight - to.xLeft, th = to.yTop - to.yBottom;
  if (fw <= 0 || fh <= 0 || tw <= 0 || th <= 0) return;
  for (LONG y = std::max<LONG>(to.yBottom, 0); y < std::min(to.yTop, dst.cy); ++y) {
    const LONG sy = from.yBottom + (y - to.yBottom) * fh / th;
    if (sy < 0 || sy >= src.cy) continue;
    for (LONG x = std::max<LONG>(to.xLeft, 0); x < std::min(to.xRight, dst.cx); ++x) {
      const LONG sx = from.xLeft + (x - to.xLeft) * fw / tw;
      if (sx < 0 || sx >= src.cx) continue;
      uint32_t pel = src.data[size_t(src.cy - 1 - sy) * size_t(src.cx) + size_t(sx)];
      if (invert) pel = ((pel >> 24) * 0x010101 - (pel & 0xffffff)) | (pel & 0xff000000);
      uint32_t& out = dst.data[size_t(dst.cy - 1 - y) * size_t(dst.cx) + size_t(x)];
      out = Over(pel, out);
    }
  }
}

}  // namespace

// A static of SS_BITMAP shows the bitmap its text names ("#id", the dialog's module) at its
// lower left corner, over nothing: a new text replaces the bitmap shown.
void DrawStaticBitmap(Window* win) {
  if (win->kind != Kind::Static || (win->style & 0x3f) != SS_BITMAP) return;
  EnsureBacking(win, win->rect.xRight - win->rect.xLeft, win->rect.yTop - win->rect.yBottom);
  std::fill(win->backing.data.begin(), win->backing.data.end(), 0u);
  const RECTL area{0, 0, win->backing.cx, win->backing.cy};
  Pixels bitmap;
  if (win->text.size() >= 2 && win->text[0] == '#' &&
      LoadPixels(win->hmod, ULONG(strtoul(win->text.c_str() + 1, nullptr, 10)), 0, 0, &bitmap)) {
    const RECTL all{0, 0, bitmap.cx, bitmap.cy};
    Blit(win->backing, bitmap, all, all, false);
  }
  Driver().Invalidate(win, area);
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

HBITMAP APIENTRY GpiLoadBitmap(HPS, HMODULE hmod, ULONG idBitmap, LONG lWidth, LONG lHeight) {
  Pixels px;
  if (!LoadPixels(hmod, idBitmap, lWidth, lHeight, &px)) return NULLHANDLE;
  static HBITMAP next = 0x3000;
  HBITMAP hbm = ++next;
  Bitmaps().emplace(hbm, std::move(px));
  return hbm;
}

BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) { return Bitmaps().erase(hbm) ? TRUE : FALSE; }

// DBM_STRETCH: pptlDst is the rectangle to fill; otherwise the lower left point.
BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG, LONG, ULONG fl) {
  PresentationSpace* ps = FindSpace(hpsDst);
  auto it = Bitmaps().find(hbm);
  if (!ps || it == Bitmaps().end() || !pptlDst) return FALSE;
  const Pixels& src = it->second;
  const RECTL from = pwrcSrc ? *pwrcSrc : RECTL{0, 0, src.cx, src.cy};
  RECTL to;
  if (fl & DBM_STRETCH) {
    to = *reinterpret_cast<const RECTL*>(pptlDst);
  } else {
    to = RECTL{pptlDst->x, pptlDst->y, pptlDst->x + (from.xRight - from.xLeft), pptlDst->y + (from.yTop - from.yBottom)};
  }
  Window* win = Find(ps->hwnd);
  Blit(Target(ps, win), src, from, to, fl & DBM_INVERT);
  Touch(ps, to);
  return TRUE;
}

}  // extern "C"
