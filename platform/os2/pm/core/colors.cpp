// The system colours, logical colour tables and presentation parameters.
#include "colors.h"

#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "driver.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

constexpr size_t kSysColors = size_t(kLastSysColor - kFirstSysColor + 1);
constexpr LONG kMaxIndex = 4095;  // the largest logical colour table

// The system's colours until a driver reports the desktop's, in SYSCLR_ order from
// SYSCLR_SHADOWHILITEBGND.
std::array<ULONG, kSysColors>& DesktopColors() {
  static std::array<ULONG, kSysColors> table = {
      0x808080, 0xffffff, 0x808080, 0xffffff, 0x808080, 0xffffff, 0x808080, 0xffffff,  // -50 .. -43
      0xcccccc, 0xffffff, 0xcccccc, 0x808080, 0x000000, 0x808080, 0x808080, 0xffffff,  // -42 .. -35
      0xcccccc, 0xffffff, 0x808080, 0xcccccc, 0x000080, 0x808080, 0xffffff, 0x000000,  // -34 .. -27
      0x000080, 0xcccccc, 0xcccccc, 0x000080, 0xcccccc, 0xcccccc, 0xffffff, 0x000000,  // -26 .. -19
      0x000000, 0x000000, 0xffffff, 0xcccccc, 0xcccccc, 0xffffcc, 0xffffff, 0x000080,  // -18 .. -11
      0x008080,                                                                        // -10
  };
  return table;
}

// What is drawn with: the desktop's, but for what a program set (WinSetSysColors).
std::array<ULONG, kSysColors>& SysColors() {
  static std::array<ULONG, kSysColors> table = DesktopColors();
  return table;
}

constexpr LONG kDefaultTable[16] = {SYSCLR_WINDOW, 0x0000ff, 0xff0000, 0xff00ff, 0x00ff00, 0x00ffff,
                                    0xffff00, SYSCLR_WINDOWTEXT, 0x808080, 0x000080, 0x800000, 0x800080,
                                    0x008000, 0x008080, 0x808000, 0xcccccc};

LONG Distance(ULONG a, ULONG b) {
  auto d = [&](int shift) { return LONG((a >> shift) & 0xff) - LONG((b >> shift) & 0xff); };
  return d(16) * d(16) + d(8) * d(8) + d(0) * d(0);
}

}  // namespace

ULONG SysColor(LONG index) {
  if (!IsSysColor(index)) return 0;
  if (Driver().SyncSysColors) Driver().SyncSysColors();
  return SysColors()[size_t(index - kFirstSysColor)];
}

void SetSysColor(LONG index, ULONG rgb) {
  if (!IsSysColor(index)) return;
  DesktopColors()[size_t(index - kFirstSysColor)] = rgb & 0xffffff;
  SysColors()[size_t(index - kFirstSysColor)] = rgb & 0xffffff;
}

LONG ColorTable::Last() const {
  return Loaded() ? LONG(loaded_.size()) - 1 : LONG(std::size(kDefaultTable)) - 1;
}

const LONG* ColorTable::Entries() const { return Loaded() ? loaded_.data() : kDefaultTable; }

void ColorTable::Reset() {
  rgbMode_ = false;
  loaded_.clear();
}

bool ColorTable::Load(ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, const LONG* alTable) {
  if (lCount < 0 || (lCount > 0 && !alTable)) return false;
  switch (lFormat) {
    case LCOLF_DEFAULT:
      Reset();
      return true;
    case LCOLF_RGB:
      Reset();
      rgbMode_ = true;
      return true;
    case LCOLF_CONSECRGB:
      if (lStart < 0 || lStart > kMaxIndex || lCount > kMaxIndex + 1 - lStart) return false;
      break;
    case LCOLF_INDRGB:
      if (lCount % 2) return false;
      for (LONG i = 0; i < lCount; i += 2)
        if (alTable[i] < 0 || alTable[i] > kMaxIndex) return false;
      break;
    default:
      return false;
  }
  if ((flOptions & LCOL_RESET) || rgbMode_) Reset();
  if (!Loaded()) loaded_.assign(std::begin(kDefaultTable), std::end(kDefaultTable));
  // Indexes left out below the highest are black, as in a table loaded whole.
  auto set = [&](LONG index, LONG rgb) {
    if (size_t(index) >= loaded_.size()) loaded_.resize(size_t(index) + 1, 0);
    loaded_[size_t(index)] = rgb & 0xffffff;
  };
  if (lFormat == LCOLF_CONSECRGB) {
    for (LONG i = 0; i < lCount; ++i) set(lStart + i, alTable[i]);
  } else {
    for (LONG i = 0; i < lCount; i += 2) set(alTable[i], alTable[i + 1]);
  }
  return true;
}

bool ColorTable::Rgb(LONG color, bool background, ULONG* rgb) const {
  if (color == CLR_DEFAULT) color = background ? CLR_BACKGROUND : CLR_NEUTRAL;
  if (color == CLR_WHITE) {
    *rgb = 0xffffff;
    return true;
  }
  if (color == CLR_BLACK) {
    *rgb = 0;
    return true;
  }
  if (IsSysColor(color)) {
    *rgb = SysColor(color);
    return true;
  }
  if (color < 0) return false;
  if (rgbMode_) {
    if (color > 0xffffff) return false;
    *rgb = ULONG(color);
    return true;
  }
  if (color > Last()) return false;
  const LONG value = Entries()[color];
  *rgb = value < 0 ? SysColor(value) : ULONG(value);
  return true;
}

LONG ColorTable::NearestIndex(ULONG rgb) const {
  rgb &= 0xffffff;
  if (rgbMode_) return LONG(rgb);
  LONG best = 0, bestDistance = 0x7fffffff;
  const LONG* entries = Entries();
  for (LONG index = 0; index <= Last(); ++index) {
    const LONG value = entries[index];
    const LONG d = Distance(value < 0 ? SysColor(value) : ULONG(value), rgb);
    if (d < bestDistance) {
      best = index;
      bestDistance = d;
    }
  }
  return best;
}

// Presentation parameters.

namespace {

bool IsIndexAttribute(ULONG id) {
  // The colour pairs: an odd id holds RGB, the even one after it an index.
  return id >= PP_FOREGROUNDCOLORINDEX && id <= PP_BORDERCOLORINDEX && id % 2 == 0;
}

// What a window holds itself: its owner next, unless it is the desktop.
const Window* Inheritor(const Window* win) {
  if (win->owner == NULLHANDLE || win->owner == HWND_DESKTOP || win->owner == HWND_OBJECT) return nullptr;
  return Find(win->owner);
}

std::string AsValue(ULONG rgb) { return std::string(reinterpret_cast<const char*>(&rgb), sizeof rgb); }

// The windows that take a change of id on win, win and those below it that inherit it, hear
// of it and are drawn anew.
void Announce(Window* win, ULONG id) {
  const HWND hwnd = win->hwnd;
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), MPVOID);
  if (!Find(hwnd)) return;
  WinInvalidateRect(hwnd, nullptr, TRUE);
  std::vector<HWND> below;
  for (Window* child : Children(hwnd)) below.push_back(child->hwnd);
  for (HWND h : below) {
    Window* child = Find(h);
    if (!child || child->presParams.count(id) || Inheritor(child) != Find(hwnd)) continue;
    Announce(child, id);
  }
}

void Store(Window* win, ULONG id, std::string value) {
  win->presParams[id] = std::move(value);
  const std::string& held = win->presParams[id];
  PRESPARAMDEF def{id, 0, nullptr};
  if (held.size() >= sizeof(ULONG)) memcpy(&def.ulValue, held.data(), sizeof(ULONG));
  if (id == PP_FONTNAMESIZE) def.pszValue = held.c_str();
  if (IsIndexAttribute(id)) {
    // The driver shows RGB values only.
    ULONG rgb = 0;
    if (!ColorTable().Rgb(LONG(def.ulValue), false, &rgb)) return;
    def = PRESPARAMDEF{id - 1, rgb, nullptr};
  }
  Driver().SetPresParams(win, &def, 1);
}

}  // namespace

bool FindPresParam(const Window* win, ULONG id1, ULONG id2, ULONG fl, ULONG* found, std::string* value) {
  for (const Window* w = win; w; w = (fl & QPF_NOINHERIT) ? nullptr : Inheritor(w)) {
    for (ULONG id : {id1, id2}) {
      if (!id) continue;
      auto it = w->presParams.find(id);
      if (it == w->presParams.end()) continue;
      *found = id;
      *value = it->second;
      const bool toRgb = (id == id1 && (fl & QPF_ID1COLORINDEX)) || (id == id2 && (fl & QPF_ID2COLORINDEX));
      if (toRgb && value->size() >= sizeof(LONG)) {
        LONG index;
        memcpy(&index, value->data(), sizeof index);
        ULONG rgb = 0;
        if (!ColorTable().Rgb(index, false, &rgb)) return false;
        *value = AsValue(rgb);
      }
      return true;
    }
  }
  return false;
}

bool PresColor(const Window* win, ULONG rgbId, ULONG indexId, ULONG* rgb) {
  ULONG found = 0;
  std::string value;
  if (!FindPresParam(win, rgbId, indexId, QPF_ID2COLORINDEX, &found, &value) || value.size() < sizeof(ULONG))
    return false;
  memcpy(rgb, value.data(), sizeof(ULONG));
  *rgb &= 0xffffff;
  return true;
}

void SetPresParamBlock(Window* win, const void* presParams) {
  if (!presParams) return;
  const auto* block = static_cast<const PRESPARAMS*>(presParams);
  const BYTE* at = reinterpret_cast<const BYTE*>(block->aparam);
  const BYTE* end = at + block->cb;
  const size_t head = offsetof(PARAM, ab);
  while (at + head <= end) {
    PARAM param;
    memcpy(&param, at, head);
    if (at + head + param.cb > end) break;
    Store(win, param.id, std::string(reinterpret_cast<const char*>(at) + head, param.cb));
    at += head + param.cb;
  }
}

void SetTemplatePresParams(Window* win, const PRESPARAMDEF* params, ULONG count) {
  if (!params) return;
  for (ULONG i = 0; i < count; ++i) {
    if (params[i].id == PP_FONTNAMESIZE) {
      const char* text = params[i].pszValue ? params[i].pszValue : "";
      win->presParams[PP_FONTNAMESIZE] = std::string(text, strlen(text) + 1);
    } else {
      win->presParams[params[i].id] = AsValue(params[i].ulValue);
    }
  }
  Driver().SetPresParams(win, params, count);
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

LONG APIENTRY WinQuerySysColor(HWND, LONG clr, LONG) {
  if (RefusedOffWindowThread()) return CLR_ERROR;
  if (!IsSysColor(clr)) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_PARAMETER_OUT_OF_RANGE));
    return CLR_ERROR;
  }
  return LONG(SysColor(clr));
}

// Sets system colours (LCOLF_INDRGB: index and RGB pairs; LCOLF_CONSECRGB: from clrFirst on);
// every top-level window hears WM_SYSCOLORCHANGE and is drawn anew.
BOOL APIENTRY WinSetSysColors(HWND, ULONG flOptions, ULONG flFormat, LONG clrFirst, ULONG cclr, PLONG pclr) {
  if (RefusedOffWindowThread()) return FALSE;
  auto refuse = [] {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_PARAMETER_OUT_OF_RANGE));
    return FALSE;
  };
  if (cclr > 0 && !pclr) return refuse();
  if (flFormat == LCOLF_CONSECRGB) {
    if (!IsSysColor(clrFirst) || (cclr > 0 && !IsSysColor(clrFirst + LONG(cclr) - 1))) return refuse();
  } else if (flFormat == LCOLF_INDRGB) {
    if (cclr % 2) return refuse();
    for (ULONG i = 0; i < cclr; i += 2)
      if (!IsSysColor(pclr[i])) return refuse();
  } else {
    return refuse();
  }
  if (Driver().SyncSysColors) Driver().SyncSysColors();
  if (flOptions & LCOL_RESET) SysColors() = DesktopColors();
  auto set = [](LONG index, LONG rgb) { SysColors()[size_t(index - kFirstSysColor)] = ULONG(rgb) & 0xffffff; };
  for (ULONG i = 0; i < cclr; flFormat == LCOLF_CONSECRGB ? ++i : i += 2) {
    if (flFormat == LCOLF_CONSECRGB) set(clrFirst + LONG(i), pclr[i]);
    else set(pclr[i], pclr[i + 1]);
  }
  std::vector<HWND> tops;
  for (Window* top : Children(HWND_DESKTOP)) tops.push_back(top->hwnd);
  for (HWND h : tops) {
    WinSendMsg(h, WM_SYSCOLORCHANGE, MPFROMLONG(flOptions), MPVOID);
    WinInvalidateRect(h, nullptr, TRUE);
  }
  return TRUE;
}

BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  if (RefusedOffWindowThread()) return FALSE;
  Window* win = Find(hwnd);
  if (!win) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HWND));
    return FALSE;
  }
  if (id == 0 || (cbParam > 0 && !pbParam)) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_PARAMETER_OUT_OF_RANGE));
    return FALSE;
  }
  Store(win, id, std::string(static_cast<const char*>(pbParam), cbParam));
  if ((win = Find(hwnd))) Announce(win, id);
  return TRUE;
}

// The value's length, 0 when neither is found (or the buffer is too small for an index's RGB).
ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs) {
  if (RefusedOffWindowThread()) return 0;
  const Window* win = Find(hwnd);
  if (!win) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HWND));
    return 0;
  }
  if (cbBuf > 0 && !pbBuf) return 0;
  ULONG found = 0;
  std::string value;
  if (!FindPresParam(win, id1, id2, fs, &found, &value)) return 0;
  if (pulId) *pulId = found;
  const ULONG n = std::min<ULONG>(cbBuf, ULONG(value.size()));
  if (n) memcpy(pbBuf, value.data(), n);
  return n;
}

BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id) {
  if (RefusedOffWindowThread()) return FALSE;
  Window* win = Find(hwnd);
  if (!win) {
    SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_HWND));
    return FALSE;
  }
  if (!win->presParams.erase(id)) return FALSE;
  // The driver starts again from what the window inherits, with the parameters it keeps.
  Driver().SetPresParams(win, nullptr, 0);
  const PresParams kept = win->presParams;
  for (const auto& [keptId, value] : kept) Store(win, keptId, value);
  if ((win = Find(hwnd))) Announce(win, id);
  return TRUE;
}

}  // extern "C"
