// Bitmaps from RT_BITMAP resources and GpiCreateBitmap: GpiLoadBitmap, WinDrawBitmap and the
// SS_BITMAP static, drawn into backing pixels by the core (premultiplied, over what is there).
#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// A created bitmap's pels from data in PM's layout: rows from the bottom padded to 4 bytes,
// 1, 4 or 8 bits indexing the colour table, 24 bits blue, green, red, 32 bits with a byte more.
bool Decode(const BITMAPINFO2* info, const BYTE* data, Pixels* px) {
  const ULONG bits = info->cBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const size_t stride = (size_t(px->cx) * bits + 31) / 32 * 4;
  for (LONG row = 0; row < px->cy; ++row) {
    const BYTE* line = data + size_t(row) * stride;
    uint32_t* out = px->data.data() + size_t(px->cy - 1 - row) * size_t(px->cx);
    for (LONG x = 0; x < px->cx; ++x) {
      if (bits >= 24) {
        const BYTE* p = line + size_t(x) * (bits / 8);
        out[x] = 0xff000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        continue;
      }
      const size_t bit = size_t(x) * bits;
      const unsigned index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      const RGB2& c = info->argbColor[index];
      out[x] = 0xff000000u | (uint32_t(c.bRed) << 16) | (uint32_t(c.bGreen) << 8) | c.bBlue;
    }
  }
  return true;
}

}  // namespace

Pixels* BitmapPixels(HBITMAP hbm) {
  auto it = Bitmaps().find(hbm);
  return it == Bitmaps().end() ? nullptr : &it->second;
}

HBITMAP AddBitmap(Pixels pixels) {
  static HBITMAP next = 0x3000;
  HBITMAP hbm = ++next;
  Bitmaps().emplace(hbm, std::move(pixels));
  return hbm;
}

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
  return AddBitmap(std::move(px));
}

// A bitmap set in a space (GpiSetBitmap) stays until it is taken out.
BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) {
  if (!BitmapPixels(hbm) || SpaceOfBitmap(hbm)) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  Bitmaps().erase(hbm);
  return TRUE;
}

// A bitmap of the header's size, black, or from the data with CBM_INIT.
HBITMAP APIENTRY GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                                 PBITMAPINFO2 pbmiInfoTable) {
  if (hps && !SpaceOrError(hps)) return NULLHANDLE;
  if (!pbmpNew || pbmpNew->cbFix < 16) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return NULLHANDLE;
  }
  // The old header keeps its sizes in 16 bits.
  const bool old = pbmpNew->cbFix == sizeof(BITMAPINFOHEADER);
  const auto* small = reinterpret_cast<const BITMAPINFOHEADER*>(pbmpNew);
  const LONG cx = old ? small->cx : LONG(pbmpNew->cx), cy = old ? small->cy : LONG(pbmpNew->cy);
  if (cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return NULLHANDLE;
  }
  Pixels px{cx, cy, std::vector<uint32_t>(size_t(cx) * size_t(cy), 0xff000000u)};
  if (flOptions & CBM_INIT) {
    if (!pbInitData || !pbmiInfoTable || pbmiInfoTable->cbFix < 16 || !Decode(pbmiInfoTable, pbInitData, &px)) {
      GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
      return NULLHANDLE;
    }
  }
  return AddBitmap(std::move(px));
}

BOOL APIENTRY GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData) {
  const Pixels* px = BitmapPixels(hbm);
  if (!px || !pbmpData) return FALSE;
  *pbmpData = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), USHORT(px->cx), USHORT(px->cy), 1, 24};
  return TRUE;
}

// Fills as much of the header as its cbFix asks for.
BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData) {
  const Pixels* px = BitmapPixels(hbm);
  if (!px || !pbmpData || pbmpData->cbFix < 16) return FALSE;
  BITMAPINFOHEADER2 info;
  memset(&info, 0, sizeof info);
  info.cbFix = std::min<ULONG>(pbmpData->cbFix, sizeof info);
  info.cx = ULONG(px->cx);
  info.cy = ULONG(px->cy);
  info.cPlanes = 1;
  info.cBitCount = 24;
  memcpy(pbmpData, &info, info.cbFix);
  return TRUE;
}

// The display's picture of the pointer, over what is there: inverted or every other pel left
// out (halftoned) as asked.
BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (hptr == NULLHANDLE) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  const LONG size = (fs & DP_MINI) ? 16 : 32;
  Pixels picture;
  if (!Driver().PointerPixels(hptr, size, size, &picture) || picture.empty()) return TRUE;  // nothing to show
  if (fs & DP_HALFTONED)
    for (LONG row = 0; row < picture.cy; ++row)
      for (LONG col = (row + 1) % 2; col < picture.cx; col += 2) picture.data[size_t(row) * size_t(picture.cx) + size_t(col)] = 0;
  const RECTL all{0, 0, picture.cx, picture.cy}, to{x, y, x + picture.cx, y + picture.cy};
  Blit(Target(ps, Find(ps->hwnd)), picture, all, to, fs & DP_INVERTED);
  Touch(ps, to);
  return TRUE;
}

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
