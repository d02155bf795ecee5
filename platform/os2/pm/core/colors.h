// Colours as the core keeps them: the system colours (SYSCLR_*), which a display driver fills
// from its desktop, each presentation space's logical colour table, and the presentation
// parameters of windows.
#ifndef OS2PM_COLORS_H
#define OS2PM_COLORS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <os2res.h>
#include <pmgpi.h>
#include <pmwin.h>

namespace os2pm {

struct Window;

// SYSCLR_SHADOWHILITEBGND .. SYSCLR_HELPHILITE.
inline constexpr LONG kFirstSysColor = SYSCLR_SHADOWHILITEBGND;
inline constexpr LONG kLastSysColor = SYSCLR_HELPHILITE;
inline bool IsSysColor(LONG color) { return color >= kFirstSysColor && color <= kLastSysColor; }

// The RGB value of a system colour (the driver is asked to bring the table up to date first).
ULONG SysColor(LONG index);
// What a driver reports: the desktop's colours (those a program set give way). No messages
// are sent.
void SetSysColor(LONG index, ULONG rgb);

// A presentation space's colours: index mode with the default or a loaded table, or RGB mode,
// where a colour is its RGB value. Indexes of the default table 0 and 7 are the system's
// window and window-text colours.
class ColorTable {
 public:
  bool Load(ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, const LONG* alTable);
  // The RGB value of a colour, CLR_DEFAULT as the foreground's or the background's default;
  // false for a colour the table does not hold.
  bool Rgb(LONG color, bool background, ULONG* rgb) const;
  // The index whose colour is nearest (RGB mode: the value itself).
  LONG NearestIndex(ULONG rgb) const;
  bool RgbMode() const { return rgbMode_; }
  // Index mode: the highest index held.
  LONG Last() const;
  bool Loaded() const { return !loaded_.empty(); }

 private:
  void Reset();
  // RGB values by index; a negative entry is a system colour.
  const LONG* Entries() const;
  bool rgbMode_ = false;
  // A loaded table; while empty the default one is used, so a space costs no allocation.
  std::vector<LONG> loaded_;
};

// The pixel (opaque premultiplied ARGB) of an RGB value.
inline uint32_t PixelOf(ULONG rgb) { return 0xff000000u | (rgb & 0xffffffu); }

// Presentation parameters: what a window holds itself, by id.
using PresParams = std::map<ULONG, std::string>;
// The value of id1 or id2 on the window or, unless noInherit, the nearest of its owners that
// holds one; *found tells which. An index attribute is answered with its RGB value where asked.
bool FindPresParam(const Window* win, ULONG id1, ULONG id2, ULONG fl, ULONG* found, std::string* value);
// The colour a presentation parameter pair (PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, ...)
// gives a window, inherited as WinQueryPresParam inherits it.
bool PresColor(const Window* win, ULONG rgbId, ULONG indexId, ULONG* rgb);
// Sets a window's parameters from a PRESPARAMS block of WinCreateWindow, or a template's.
void SetPresParamBlock(Window* win, const void* presParams);
void SetTemplatePresParams(Window* win, const PRESPARAMDEF* params, ULONG count);

}  // namespace os2pm

#endif
