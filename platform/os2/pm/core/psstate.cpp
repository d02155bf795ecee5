// GpiSavePS and GpiRestorePS: a stack of a presentation space's attributes.
#include <pmgpi.h>

#include "pspace.h"

using namespace os2pm;

extern "C" {

LONG APIENTRY GpiSavePS(HPS hps) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return GPI_ERROR;
  ps->saved.push_back(SavedAttributes{ps->color, ps->backColor, ps->mix, ps->backMix, ps->lineType, ps->lineWidth,
                                      ps->pattern, ps->marker, ps->arc, ps->colors, ps->position, ps->charSet,
                                      ps->charBox});
  return LONG(ps->saved.size());
}

// A positive id is a depth GpiSavePS answered; a negative one counts back from the last
// (-1). What was saved after it goes.
BOOL APIENTRY GpiRestorePS(HPS hps, LONG lPSid) {
  PresentationSpace* ps = SpaceOrError(hps);
  if (!ps) return FALSE;
  const LONG depth = LONG(ps->saved.size());
  const LONG id = lPSid < 0 ? depth + lPSid + 1 : lPSid;
  if (lPSid == 0 || id < 1 || id > depth) {
    GpiError(PMERR_INV_ID);
    return FALSE;
  }
  const SavedAttributes& s = ps->saved[size_t(id - 1)];
  ps->color = s.color;
  ps->backColor = s.backColor;
  ps->mix = s.mix;
  ps->backMix = s.backMix;
  ps->lineType = s.lineType;
  ps->lineWidth = s.lineWidth;
  ps->pattern = s.pattern;
  ps->marker = s.marker;
  ps->arc = s.arc;
  ps->colors = s.colors;
  ps->position = s.position;
  // A set deleted since leaves the default font.
  ps->charSet = ps->fonts.count(s.charSet) ? s.charSet : LCID_DEFAULT;
  ps->charBox = s.charBox;
  ps->lineStep = 0;
  ps->saved.erase(ps->saved.begin() + (id - 1), ps->saved.end());
  return TRUE;
}

}  // extern "C"
