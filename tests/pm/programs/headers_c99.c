/* The layer's public headers as a C99 program sees them: this file only has to compile. */
#define INCL_WIN
#define INCL_GPI
#define INCL_DOS
#include <os2.h>
#include <bsedos.h>
#include <bseerr.h>
#include <os2def.h>
#include <os2lx.h>
#include <os2res.h>
#include <pmgpi.h>
#include <pmhelp.h>
#include <pmstddlg.h>
#include <pmwin.h>

int HeadersCompileAsC99(void);
int HeadersCompileAsC99(void) { return (int)sizeof(QMSG); }
