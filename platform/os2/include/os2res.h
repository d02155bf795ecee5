/* Resources as C++ tables: each module registers its resource tables under its
 * module handle (NULLHANDLE for the program's own), and the window services look
 * them up by type and id. The tables are constant data that live for the run. */
#ifndef OS2RES_H
#define OS2RES_H

#include "os2def.h"

/* Resource types. */
#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_STRING 5
#define RT_ACCELTABLE 8
#define RT_HELPTABLE 18
#define RT_HELPSUBTABLE 19

/* A presentation parameter of a dialog item: PP_FOREGROUNDCOLOR with an RGB value
 * (0xRRGGBB) as a ULONG, PP_FONTNAMESIZE with a text such as "24.helv". */
typedef struct _PRESPARAMDEF {
  ULONG id;
  ULONG ulValue;  /* colours */
  PCSZ pszValue;  /* fonts */
} PRESPARAMDEF;

/* One item of a dialog template. Item 0 is the dialog frame (class WC_FRAME, its
 * FCF_* flags in flCreateFlags, position relative to its parent); the items after
 * it are the frame's controls in template order (which is Z-order and tab order).
 * Coordinates are dialog units, origin at the lower left. A static icon names its
 * pointer resource by a text "#1". */
typedef struct _DLGITEMDEF {
  USHORT id;
  PCSZ pszClass; /* WC_* or a registered class name */
  PCSZ pszText;
  ULONG flStyle;
  SHORT x, y, cx, cy;
  ULONG flCreateFlags;
  ULONG cPresParams;
  const PRESPARAMDEF* aPresParams;
} DLGITEMDEF;

typedef struct _DLGTEMPLATEDEF {
  USHORT codepage;
  USHORT idFocus; /* 0: no initial focus item */
  ULONG cItems;
  const DLGITEMDEF* aItems;
} DLGTEMPLATEDEF;

/* A menu as the resource compiler would lay it out: items in order, each with its
 * nesting level (0 the action bar, 1 a pull-down's items, ...). An item with
 * MIS_SUBMENU owns the deeper items that follow it. */
typedef struct _MENUITEMDEF {
  USHORT level;
  USHORT id;
  USHORT afStyle;
  USHORT afAttribute;
  PCSZ pszText; /* '~' marks the mnemonic, a tab separates the accelerator text */
} MENUITEMDEF;

typedef struct _MENUDEF {
  ULONG cItems;
  const MENUITEMDEF* aItems;
} MENUDEF;

/* Accelerator entry: AF_* flags, key (a character or VK_*), command. */
typedef struct _ACCEL {
  USHORT fs;
  USHORT key;
  USHORT cmd;
} ACCEL, *PACCEL;

typedef struct _ACCELTABLEDEF {
  USHORT codepage;
  ULONG cAccel;
  const ACCEL* aaccel;
} ACCELTABLEDEF;

typedef struct _STRINGDEF {
  ULONG id;
  PCSZ pszText; /* UTF-8 */
} STRINGDEF;

typedef struct _STRINGTABLEDEF {
  ULONG cStrings;
  const STRINGDEF* aStrings;
} STRINGTABLEDEF;

/* An icon with one image per size: non-premultiplied 0xAARRGGBB pixels, rows top to bottom. */
typedef struct _ICONIMAGEDEF {
  USHORT cx, cy;
  const ULONG* aPixels;
} ICONIMAGEDEF;

typedef struct _ICONDEF {
  ULONG cImages;
  const ICONIMAGEDEF* aImages;
} ICONDEF;

/* A bitmap (RT_BITMAP): non-premultiplied 0xAARRGGBB pixels, rows top to bottom. */
typedef struct _BITMAPDEF {
  USHORT cx, cy;
  const ULONG* aPixels;
} BITMAPDEF;

/* Help table and help subtables as the 16-bit words the resource holds. */
typedef struct _HELPWORDSDEF {
  ULONG cWords;
  const USHORT* aWords;
} HELPWORDSDEF;

/* One resource: data points to the record of its type (DLGTEMPLATEDEF, MENUDEF,
 * ACCELTABLEDEF, STRINGTABLEDEF with id 0 for the whole string table, ICONDEF, BITMAPDEF,
 * HELPWORDSDEF). */
typedef struct _RESOURCEDEF {
  ULONG type;
  ULONG id;
  const void* data;
} RESOURCEDEF;

OS2_BEGIN_DECLS

/* Registers a module's resources; a later table adds to the earlier ones, and a
 * later entry of the same type and id replaces the earlier one. */
APIRET APIENTRY LxRegisterResources(HMODULE hmod, const RESOURCEDEF* aResources, ULONG cResources);
/* Finds a resource; ERROR_INVALID_PARAMETER (87) when there is none. */
APIRET APIENTRY LxQueryResource(HMODULE hmod, ULONG type, ULONG id, const void** ppData);

OS2_END_DECLS

#endif
