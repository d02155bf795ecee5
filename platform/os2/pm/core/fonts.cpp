// Logical fonts: the space keeps its set identifiers, the current set and the character box;
// the driver maps a face, size and attributes to its font and answers the metrics.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pmgpi.h>

#include "driver.h"
#include "pspace.h"

namespace os2pm {
namespace {

constexpr LONG kMaxSetId = 254;

LONG Pixels16(FIXED fx) { return std::abs(fx) / 65536 + ((std::abs(fx) & 0xffff) >= 0x8000 ? 1 : 0); }

// The request of the current set, nullptr for the default font (the window's own).
bool CurrentRequest(const PresentationSpace* ps, FontRequest* req) {
  auto it = ps->fonts.find(ps->charSet);
  if (it == ps->fonts.end()) return false;
  *req = it->second.request;
  if (req->outline) {
    req->cx = Pixels16(ps->charBox.cx);
    req->cy = Pixels16(ps->charBox.cy);
  }
  return true;
}

FontInfo WindowFont(const PresentationSpace* ps) {
  FontInfo info;
  if (!Driver().FontMetrics(Find(ps->hwnd), &info)) info = FontInfo{"System", 9, 3, 0, 0, 6, 6, 100};
  return info;
}

void FillMetrics(const FontInfo& font, LONG match, FONTMETRICS* fm) {
  memset(fm, 0, sizeof *fm);
  snprintf(fm->szFamilyname, sizeof fm->szFamilyname, "%s", font.face.c_str());
  snprintf(fm->szFacename, sizeof fm->szFacename, "%s", font.face.c_str());
  fm->usCodePage = 850;
  fm->lMaxAscender = fm->lLowerCaseAscent = font.ascent;
  fm->lMaxDescender = fm->lLowerCaseDescent = font.descent;
  fm->lMaxBaselineExt = font.ascent + font.descent;
  fm->lInternalLeading = font.internalLeading;
  fm->lExternalLeading = font.externalLeading;
  fm->lEmHeight = fm->lMaxBaselineExt - font.internalLeading;
  fm->lXHeight = font.ascent / 2;
  fm->lAveCharWidth = font.averageWidth;
  fm->lMaxCharInc = fm->lEmInc = font.maxWidth;
  fm->usWeightClass = (font.selection & FM_SEL_BOLD) ? 7 : 5;  // bold or medium
  fm->usWidthClass = 5;                                        // normal
  fm->sXDeviceRes = fm->sYDeviceRes = 96;
  fm->sFirstChar = 32;
  fm->sLastChar = 223;  // counted from sFirstChar
  fm->sDefaultChar = fm->sBreakChar = 0;
  fm->sNominalPointSize = fm->sMinimumPointSize = fm->sMaximumPointSize = SHORT(font.pointSize);
  if (font.outline) {
    fm->sMinimumPointSize = 10;
    fm->sMaximumPointSize = 7200;
  }
  fm->fsSelection = font.selection;
  fm->fsDefn = font.outline ? FM_DEFN_OUTLINE : 0;
  fm->lUnderscoreSize = fm->lStrikeoutSize = 1;
  fm->lUnderscorePosition = std::max<LONG>(1, font.descent / 2);
  fm->lStrikeoutPosition = font.ascent / 3;
  fm->lMatch = match;
}

}  // namespace

FontInfo SpaceFont(const PresentationSpace* ps) {
  FontRequest req;
  if (!CurrentRequest(ps, &req)) return WindowFont(ps);
  FontInfo info;
  Driver().MatchFont(req, &info);
  return info;
}

LONG SpaceTextWidth(const PresentationSpace* ps, const std::string& text) {
  FontRequest req;
  if (!CurrentRequest(ps, &req)) return Driver().TextWidth(Find(ps->hwnd), text);
  return Driver().FontTextWidth(req, text);
}

LONG SpaceCharString(PresentationSpace* ps, Pixels& px, POINTL at, const std::string& text, LONG color, LONG back,
                     bool overpaint, RECTL* box) {
  Window* win = Find(ps->hwnd);
  FontRequest req;
  if (!CurrentRequest(ps, &req)) return Driver().CharString(win, px, at, text, color, back, overpaint, box);
  return Driver().FontCharString(win, px, req, at, text, color, back, overpaint, box);
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

// A face the display has gives FONT_MATCH; any other (or none) the default face, at the size
// and with the attributes asked for, and FONT_DEFAULT.
LONG APIENTRY GpiCreateLogFont(HPS hps, PSTR8 pName, LONG lLcid, PFATTRS pfatAttrs) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return GPI_ERROR;
  if (lLcid < 1 || lLcid > kMaxSetId) {
    GpiError(PMERR_INV_SETID);
    return GPI_ERROR;
  }
  if (ps->fonts.count(lLcid)) {
    GpiError(PMERR_SETID_IN_USE);
    return GPI_ERROR;
  }
  if (!pfatAttrs || pfatAttrs->usRecordLength != sizeof(FATTRS) || pfatAttrs->lMaxBaselineExt < 0 ||
      pfatAttrs->lAveCharWidth < 0) {
    GpiError(PMERR_INV_FONT_ATTRS);
    return GPI_ERROR;
  }
  LogicalFont font;
  if (pName) font.name.assign(*pName, strnlen(*pName, sizeof(STR8)));
  FontRequest& req = font.request;
  req.face.assign(pfatAttrs->szFacename, strnlen(pfatAttrs->szFacename, FACESIZE));
  req.selection = pfatAttrs->fsSelection &
                  (FATTR_SEL_ITALIC | FATTR_SEL_UNDERSCORE | FATTR_SEL_OUTLINE | FATTR_SEL_STRIKEOUT | FATTR_SEL_BOLD);
  req.outline = (pfatAttrs->fsFontUse & FATTR_FONTUSE_OUTLINE) != 0;
  if (!req.outline) {
    req.cy = pfatAttrs->lMaxBaselineExt;
    req.cx = pfatAttrs->lAveCharWidth;
  }
  FontInfo info;
  const bool matched = !req.face.empty() && Driver().MatchFont(req, &info);
  if (!matched) req.face.clear();
  ps->fonts.emplace(lLcid, font);
  return matched ? FONT_MATCH : FONT_DEFAULT;
}

BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (llcid < LCID_DEFAULT || llcid > kMaxSetId) {
    GpiError(PMERR_INV_SETID);
    return FALSE;
  }
  if (llcid != LCID_DEFAULT && !ps->fonts.count(llcid)) {
    GpiError(PMERR_SETID_NOT_FOUND);
    return FALSE;
  }
  ps->charSet = llcid;
  return TRUE;
}

LONG APIENTRY GpiQueryCharSet(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? ps->charSet : LCID_ERROR;
}

// Deleting the current set selects the default font again.
BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (lLcid == LCID_ALL) {
    ps->fonts.clear();
  } else if (!ps->fonts.erase(lLcid)) {
    GpiError(lLcid < 1 || lLcid > kMaxSetId ? PMERR_INV_SETID : PMERR_SETID_NOT_FOUND);
    return FALSE;
  }
  if (!ps->fonts.count(ps->charSet)) ps->charSet = LCID_DEFAULT;
  return TRUE;
}

LONG APIENTRY GpiQueryNumberSetIds(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  return ps ? LONG(ps->fonts.size()) : GPI_ALTERROR;
}

BOOL APIENTRY GpiQuerySetIds(HPS hps, LONG lCount, PLONG alTypes, PSTR8 aNames, PLONG allcids) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (lCount < 0 || (lCount > 0 && (!alTypes || !aNames || !allcids))) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  LONG i = 0;
  for (auto it = ps->fonts.begin(); it != ps->fonts.end() && i < lCount; ++it, ++i) {
    alTypes[i] = LCIDT_FONT;
    memset(aNames[i], 0, sizeof(STR8));
    memcpy(aNames[i], it->second.name.data(), std::min(it->second.name.size(), sizeof(STR8)));
    allcids[i] = it->first;
  }
  return TRUE;
}

// The box sizes outline fonts; a negative side mirrors the characters, which is not drawn.
BOOL APIENTRY GpiSetCharBox(HPS hps, PSIZEF psizfxBox) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (!psizfxBox) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  ps->charBox = *psizfxBox;
  return TRUE;
}

// Until one is set, the box is the default font's cell.
BOOL APIENTRY GpiQueryCharBox(HPS hps, PSIZEF psizfxSize) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  if (!psizfxSize) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  if (ps->charBox.cx == 0 && ps->charBox.cy == 0) {
    const FontInfo font = WindowFont(ps);
    *psizfxSize = SIZEF{MAKEFIXED(font.averageWidth, 0), MAKEFIXED(font.ascent + font.descent - font.internalLeading, 0)};
  } else {
    *psizfxSize = ps->charBox;
  }
  return TRUE;
}

// The display offers one font of each face, scalable: the face asked for when it has it, its
// default face for NULL.
LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                            PFONTMETRICS afmMetrics) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return GPI_ALTERROR;
  if (!plReqFonts || *plReqFonts < 0 || lMetricsLength < 0 || (*plReqFonts > 0 && lMetricsLength > 0 && !afmMetrics) ||
      (flOptions & ~(QF_PUBLIC | QF_PRIVATE))) {
    GpiError(PMERR_PARAMETER_OUT_OF_RANGE);
    return GPI_ALTERROR;
  }
  FontRequest req;
  req.outline = true;
  if (pszFacename) req.face = pszFacename;
  FontInfo info;
  const LONG available = (flOptions & QF_PUBLIC) && Driver().MatchFont(req, &info) ? 1 : 0;
  const LONG returned = std::min(*plReqFonts, available);
  for (LONG i = 0; i < returned; ++i) {
    FONTMETRICS fm;
    FillMetrics(info, i + 1, &fm);
    memcpy(reinterpret_cast<char*>(afmMetrics) + size_t(i) * size_t(lMetricsLength), &fm,
           std::min<size_t>(size_t(lMetricsLength), sizeof fm));
  }
  *plReqFonts = returned;
  return available - returned;
}

// The corners of the string's box and the point the next string starts at, relative to the
// current position.
BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCH pchString, LONG lCount2, PPOINTL aptlPoints) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 || (lCount2 > 0 && !aptlPoints)) return FALSE;
  const FontInfo font = SpaceFont(ps);
  const LONG width = SpaceTextWidth(ps, std::string(pchString ? pchString : "", size_t(lCount1)));
  const POINTL box[TXTBOX_COUNT] = {
      {0, font.ascent}, {0, -font.descent}, {width, font.ascent}, {width, -font.descent}, {width, 0}};
  for (LONG i = 0; i < std::min<LONG>(lCount2, TXTBOX_COUNT); ++i) aptlPoints[i] = box[i];
  return TRUE;
}

BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  PresentationSpace* ps = FindSpace(hps);
  if (!ps || lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics)) return FALSE;
  FONTMETRICS fm;
  FillMetrics(SpaceFont(ps), 0, &fm);
  memcpy(pfmMetrics, &fm, std::min<size_t>(size_t(lMetricsLength), sizeof fm));
  return TRUE;
}

}  // extern "C"
