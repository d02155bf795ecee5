/* Graphics: colours and text output into a presentation space. */
#ifndef PMGPI_H
#define PMGPI_H

#include "os2def.h"

#define GPI_ERROR 0L
#define GPI_OK 1L

#define BM_DEFAULT 0L
#define BM_OR 1L
#define BM_OVERPAINT 2L
#define BM_LEAVEALONE 5L

OS2_BEGIN_DECLS

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryColor(HPS hps);
BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryBackColor(HPS hps);
BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode);
BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint);
LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCCH pchString);
LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCCH pchString);

OS2_END_DECLS

#endif
