// Presentation spaces: the drawing state of a WinGetPS or WinBeginPaint, by handle.
#ifndef OS2PM_PSPACE_H
#define OS2PM_PSPACE_H

#include <map>
#include <string>
#include <vector>

#include <pmgpi.h>

#include "colors.h"
#include "driver.h"
#include "window.h"

namespace os2pm {

// An area being built (GpiBeginArea): its figures' points, each figure closed when filled.
struct AreaPath {
  bool open = false;
  ULONG options = 0;
  std::vector<std::vector<POINTL>> figures;
  void MoveTo(POINTL p) { figures.push_back({p}); }
  // A line's end from the current position; a figure starts at the position when none has.
  void LineTo(POINTL from, POINTL to) {
    if (figures.empty()) figures.push_back({from});
    figures.back().push_back(to);
  }
};

// A logical font under its local identifier (GpiCreateLogFont).
struct LogicalFont {
  std::string name;  // the STR8 it was given
  FontRequest request;  // cx, cy of an outline font come from the character box
};

// What GpiSavePS keeps and GpiRestorePS puts back.
struct SavedAttributes {
  LONG color, backColor, mix, backMix, lineType;
  FIXED lineWidth;
  LONG pattern, marker;
  ARCPARAMS arc;
  ColorTable colors;
  POINTL position;
  LONG charSet;
  SIZEF charBox;
};

struct PresentationSpace {
  HWND hwnd = NULLHANDLE;
  bool fromBeginPaint = false;
  // Made by GpiCreatePS: kept until GpiDestroyPS; drawing shows at once, or at WinEndPaint
  // inside a paint.
  bool persistent = false;
  bool inPaint = false;
  HDC hdc = NULLHANDLE;
  HBITMAP bitmap = NULLHANDLE;  // GpiSetBitmap: drawn into instead of a window
  LONG color = CLR_DEFAULT;
  LONG backColor = CLR_DEFAULT;
  LONG mix = FM_OVERPAINT;
  LONG backMix = BM_LEAVEALONE;
  LONG lineType = LINETYPE_SOLID;
  FIXED lineWidth = LINEWIDTH_NORMAL;
  LONG pattern = PATSYM_SOLID;
  LONG marker = MARKSYM_CROSS;
  ARCPARAMS arc{1, 1, 0, 0};
  ColorTable colors;
  size_t lineStep = 0;  // where the next line starts in the line type's pattern
  AreaPath area;
  POINTL position{0, 0};
  RECTL dirty{0, 0, 0, 0};
  Pixels scratch;  // windows without backing pixels draw here
  std::map<LONG, LogicalFont> fonts;  // by local identifier
  LONG charSet = LCID_DEFAULT;
  SIZEF charBox{0, 0};  // 0 by 0: the default font's cell
  std::vector<SavedAttributes> saved;
};

HPS NewSpace(HWND hwnd, bool fromBeginPaint);
void DestroySpace(HPS hps);
PresentationSpace* FindSpace(HPS hps);
// The space a bitmap is set in, NULLHANDLE for none.
HPS SpaceOfBitmap(HBITMAP hbm);
// A bitmap's pixels (bitmaps.cpp), nullptr for none; new ones get a handle.
Pixels* BitmapPixels(HBITMAP hbm);
HBITMAP AddBitmap(Pixels pixels);
// FindSpace, with PMERR_INV_HPS when there is none.
PresentationSpace* SpaceOrError(HPS hps);
// The pixels a space draws into: its window's backing, or its scratch pixels.
Pixels& Target(PresentationSpace* ps, Window* win);
// The area drawn into: shown when the space is released or the paint ends.
void Touch(PresentationSpace* ps, const RECTL& r);
// The pixel of a colour in the space's colour table (CLR_DEFAULT as the foreground's or the
// background's); an unknown colour draws as the default.
uint32_t SpacePixel(const PresentationSpace* ps, LONG color, bool background = false);
// Whether the space's area pattern is set at a pel.
bool PatternPel(const PresentationSpace* ps, LONG x, LONG y);
// The space's current font (fonts.cpp): its metrics, text measured in it and drawn in it.
FontInfo SpaceFont(const PresentationSpace* ps);
LONG SpaceTextWidth(const PresentationSpace* ps, const std::string& text);
LONG SpaceCharString(PresentationSpace* ps, Pixels& px, POINTL at, const std::string& text, LONG color, LONG back,
                     bool overpaint, RECTL* box);
// Sets the error a GPI call fails with.
void GpiError(ERRORID code);

}  // namespace os2pm

#endif
