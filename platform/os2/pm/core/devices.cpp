// Device contexts and the presentation spaces made for them: a memory context's space draws
// into the bitmap set in it, a window context's into the window; GpiBitBlt copies between
// any two spaces with a raster operation.
#include <algorithm>
#include <map>

#include <pmgpi.h>

#include "driver.h"
#include "pspace.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

struct DeviceContext {
  LONG type = OD_MEMORY;
  HWND hwnd = NULLHANDLE;  // a window's context
};

std::map<HDC, DeviceContext>& Contexts() {
  static std::map<HDC, DeviceContext> contexts;
  return WindowThreadTable(contexts);
}

HDC NewContext(DeviceContext dc) {
  static HDC next = 0x5000;
  Contexts().emplace(++next, dc);
  return next;
}

// A raster operation on one pel: bit P*4 + S*2 + D of rop gives the result for each bit.
uint32_t Raster(LONG rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(rop & (1 << i))) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return 0xff000000u | (r & 0xffffff);
}

bool UsesSource(LONG rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }

}  // namespace
}  // namespace os2pm

using namespace os2pm;

extern "C" {

HDC APIENTRY DevOpenDC(HAB, LONG lType, PCSZ, LONG, PDEVOPENDATA, HDC) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  if (lType != OD_MEMORY && lType != OD_INFO) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_PARAMETER_OUT_OF_RANGE));
    return NULLHANDLE;
  }
  return NewContext(DeviceContext{lType, NULLHANDLE});
}

HMF APIENTRY DevCloseDC(HDC hdc) { return Contexts().erase(hdc) ? DEV_OK : DEV_ERROR; }

HDC APIENTRY WinOpenWindowDC(HWND hwnd) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  if (!Find(hwnd)) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HWND));
    return NULLHANDLE;
  }
  for (const auto& [hdc, dc] : Contexts())
    if (dc.hwnd == hwnd) return hdc;
  return NewContext(DeviceContext{OD_DIRECT, hwnd});
}

// The display's capabilities, as the screen has them: 24-bit colour in one plane.
BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
  if (!Contexts().count(hdc) || lStart < 0 || lCount < 0 || (lCount > 0 && !alArray)) return FALSE;
  for (LONG i = 0; i < lCount; ++i) {
    LONG value = 0;
    switch (lStart + i) {
      case CAPS_WIDTH: value = Driver().SysValue(SV_CXSCREEN); break;
      case CAPS_HEIGHT: value = Driver().SysValue(SV_CYSCREEN); break;
      case CAPS_HORIZONTAL_RESOLUTION:
      case CAPS_VERTICAL_RESOLUTION: value = 3780; break;  // 96 pels an inch, in pels a metre
      case CAPS_COLORS: value = 1 << 24; break;
      case CAPS_COLOR_PLANES: value = 1; break;
      case CAPS_COLOR_BITCOUNT: value = 24; break;
      default: break;
    }
    alArray[i] = value;
  }
  return TRUE;
}

// A space for a device context: a window's (WinOpenWindowDC), a memory one, or none.
HPS APIENTRY GpiCreatePS(HAB, HDC hdc, PSIZEL, ULONG) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  HWND hwnd = NULLHANDLE;
  if (hdc) {
    auto it = Contexts().find(hdc);
    if (it == Contexts().end()) {
      SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_PARAMETER_OUT_OF_RANGE));
      return NULLHANDLE;
    }
    hwnd = it->second.hwnd;
  }
  HPS hps = NewSpace(hwnd, false);
  PresentationSpace* ps = FindSpace(hps);
  ps->persistent = true;
  ps->hdc = hdc;
  return hps;
}

BOOL APIENTRY GpiDestroyPS(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps || !ps->persistent) return FALSE;
  DestroySpace(hps);
  return TRUE;
}

HDC APIENTRY GpiQueryDevice(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? ps->hdc : HDC(HBM_ERROR);
}

// Sets the bitmap a memory context's space draws into (NULLHANDLE: none); the one set before
// is given back. A bitmap is set in one space at a time.
HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return HBM_ERROR;
  auto dc = Contexts().find(ps->hdc);
  const bool memory = dc != Contexts().end() && dc->second.type == OD_MEMORY;
  if (!memory || (hbm && !BitmapPixels(hbm))) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_PARAMETER_OUT_OF_RANGE));
    return HBM_ERROR;
  }
  const HPS holder = hbm ? SpaceOfBitmap(hbm) : NULLHANDLE;
  if (holder && holder != hps) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_PARAMETER_OUT_OF_RANGE));
    return HBM_ERROR;
  }
  const HBITMAP before = ps->bitmap;
  ps->bitmap = hbm;
  return before;
}

BOOL APIENTRY GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray) {
  if (!SpaceOrError(hps) || lCount < 0 || (lCount > 0 && !alArray)) return FALSE;
  const LONG formats[2] = {1, 24};  // planes, bits a pel
  for (LONG i = 0; i < lCount; ++i) alArray[i] = i < 2 ? formats[i] : 0;
  return TRUE;
}

// lCount 2: the target rectangle only (operations without a source); 3: the source's lower
// left; 4: the source's rectangle, stretched or compressed to the target's.
LONG APIENTRY GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG) {
  PresentationSpace* target = SpaceOrError(hpsTarget);
  if (!target) return GPI_ERROR;
  const bool needsSource = UsesSource(lRop);
  PresentationSpace* source = needsSource ? SpaceOrError(hpsSource) : nullptr;
  if ((needsSource && (!source || lCount < 3)) || lCount < 2 || lCount > 4 || !aptlPoints || lRop < 0 || lRop > 0xff) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_PARAMETER_OUT_OF_RANGE));
    return GPI_ERROR;
  }
  Window* targetWin = Find(target->hwnd);
  Pixels& dst = Target(target, targetWin);
  const RECTL to{std::min(aptlPoints[0].x, aptlPoints[1].x), std::min(aptlPoints[0].y, aptlPoints[1].y),
                 std::max(aptlPoints[0].x, aptlPoints[1].x), std::max(aptlPoints[0].y, aptlPoints[1].y)};
  const LONG tw = to.xRight - to.xLeft, th = to.yTop - to.yBottom;
  if (tw <= 0 || th <= 0) return GPI_OK;
  RECTL from{0, 0, tw, th};
  if (lCount >= 3) from = RECTL{aptlPoints[2].x, aptlPoints[2].y, aptlPoints[2].x + tw, aptlPoints[2].y + th};
  if (lCount == 4) from.xRight = aptlPoints[3].x, from.yTop = aptlPoints[3].y;
  const LONG fw = from.xRight - from.xLeft, fh = from.yTop - from.yBottom;
  if (needsSource && (fw <= 0 || fh <= 0)) return GPI_OK;
  // Copied from a copy: the source may be the target itself.
  const Pixels src = source ? Target(source, Find(source->hwnd)) : Pixels{};
  const uint32_t fore = SpacePixel(target, target->color), back = SpacePixel(target, target->backColor, true);
  for (LONG y = std::max<LONG>(to.yBottom, 0); y < std::min(to.yTop, dst.cy); ++y) {
    for (LONG x = std::max<LONG>(to.xLeft, 0); x < std::min(to.xRight, dst.cx); ++x) {
      uint32_t s = 0;
      if (needsSource) {
        const LONG sx = from.xLeft + (x - to.xLeft) * fw / tw, sy = from.yBottom + (y - to.yBottom) * fh / th;
        if (sx < 0 || sy < 0 || sx >= src.cx || sy >= src.cy) continue;
        s = src.data[size_t(src.cy - 1 - sy) * size_t(src.cx) + size_t(sx)];
      }
      uint32_t& d = dst.data[size_t(dst.cy - 1 - y) * size_t(dst.cx) + size_t(x)];
      d = Raster(lRop, PatternPel(target, x, y) ? fore : back, s, d);
    }
  }
  Touch(target, to);
  return GPI_OK;
}

}  // extern "C"
