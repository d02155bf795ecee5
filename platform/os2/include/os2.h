/* The OS/2 API as this layer provides it. */
#ifndef OS2_H
#define OS2_H

#include "os2def.h"
#include "bseerr.h"
#include "bsedos.h"
#include "os2lx.h"
#include "os2res.h"
#include "pmwin.h"
#include "pmgpi.h"
#include "pmhelp.h"
#include "pmstddlg.h"

#endif
