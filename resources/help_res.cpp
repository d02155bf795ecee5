/* Help table 1000, its subtables and the Product information dialog 1000. */
#include <os2.h>

#include "crypt_abt.h"

#define HELP_TABLE 1000

/* Help table: window id, subtable id, 0xFFFF, extended help panel; 0 ends it. */
static const USHORT helpTable[] = {
  1,    2000, 0xFFFF, 2100,
  100,  3000, 0xFFFF, 3100,
  200,  4000, 0xFFFF, 4100,
  300,  5000, 0xFFFF, 5100,
  500,  6000, 0xFFFF, 6100,
  1000, 9000, 0xFFFF, 9100,
  0
};

/* Subtables: two words per entry, then control or item id and panel; 0 ends it. */
static const USHORT mainSubtable[] = {
  2,
  10, 2110, 11, 2120, 12, 2130, 49, 2140, 50, 2200, 51, 2210, 52, 2220,
  110, 2300, 111, 2310, 112, 2320, 113, 2330, 115, 2350,
  0
};

static const USHORT encryptSubtable[] = {
  2,
  103, 3110, 102, 3120, 110, 3130, 111, 3140, 109, 3150, 105, 3160, 106, 3180, 114, 3190,
  0
};

static const USHORT decryptSubtable[] = {
  2,
  203, 4110, 202, 4120, 210, 4130, 211, 4140, 209, 4150, 205, 4160, 206, 4180, 214, 4190,
  0
};

static const USHORT keysSubtable[] = {
  2,
  306, 5110, 307, 5110, 308, 5110, 309, 5110, 310, 5110, 311, 5110, 312, 5110, 313, 5110,
  305, 5120, 315, 5130, 316, 5140, 314, 5150,
  0
};

static const USHORT settingsSubtable[] = {
  2,
  507, 6110, 503, 6120, 509, 6130, 511, 6140, 506, 6150, 512, 6160, 508, 6170, 510, 6180,
  501, 6190, 514, 6200,
  0
};

static const USHORT productInfoSubtable[] = {
  2,
  1006, 9110,
  0
};

#define WORDS(a) { sizeof(a) / sizeof((a)[0]), (a) }

static const HELPWORDSDEF helpTableDef = WORDS(helpTable);
static const HELPWORDSDEF mainSubtableDef = WORDS(mainSubtable);
static const HELPWORDSDEF encryptSubtableDef = WORDS(encryptSubtable);
static const HELPWORDSDEF decryptSubtableDef = WORDS(decryptSubtable);
static const HELPWORDSDEF keysSubtableDef = WORDS(keysSubtable);
static const HELPWORDSDEF settingsSubtableDef = WORDS(settingsSubtable);
static const HELPWORDSDEF productInfoSubtableDef = WORDS(productInfoSubtable);

static const PRESPARAMDEF versionPresParams[] = {
  { PP_FOREGROUNDCOLOR, 0xFF0000, NULL },
  { PP_FONTNAMESIZE, 0, "24.helv" }
};

static const DLGITEMDEF productInfoItems[] = {
  { DLG_PRODUCTINFO, WC_FRAME, "Tarnvel - Product information",
    WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, 20, 22, 210, 113,
    FCF_TITLEBAR | FCF_SYSMENU, 0, NULL },
  { DID_ABT_AUTHORBOX, WC_STATIC, "Author", WS_VISIBLE | SS_GROUPBOX, 2, 63, 206, 44, 0, 0, NULL },
  { DID_ABT_OK, WC_BUTTON, "~OK", WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP,
    59, 7, 82, 14, 0, 0, NULL },
  { DID_ABT_VERSION, WC_STATIC, "Tarnvel V1.01.00", WS_VISIBLE | SS_TEXT | DT_CENTER,
    52, 86, 92, 11, 0, 2, versionPresParams },
  { DID_ABT_AUTHOR, WC_STATIC, "Tarnvel team, 2026", WS_VISIBLE | SS_TEXT | DT_LEFT,
    8, 77, 104, 8, 0, 0, NULL },
  { DID_ABT_ICON, WC_STATIC, "#1", WS_VISIBLE | SS_ICON, 179, 80, 20, 16, 0, 0, NULL },
  { DID_ABT_NOTICE1, WC_STATIC, "This program is freeware. You may copy and give",
    WS_VISIBLE | SS_TEXT | WS_GROUP, 6, 46, 202, 8, 0, 0, NULL },
  { DID_ABT_NOTICE2, WC_STATIC, "it away freely, but not sell it. It comes",
    WS_VISIBLE | SS_TEXT | WS_GROUP, 6, 38, 194, 8, 0, 0, NULL },
  { DID_ABT_NOTICE3, WC_STATIC, "with no warranty of any kind.",
    WS_VISIBLE | SS_TEXT | WS_GROUP, 6, 30, 203, 8, 0, 0, NULL },
  { DID_ABT_EMAIL, WC_STATIC, "E-mail: developers@tarnvel.invalid",
    WS_VISIBLE | SS_TEXT | WS_GROUP, 8, 66, 194, 8, 0, 0, NULL }
};

static const DLGTEMPLATEDEF productInfoDialog = {
  850, 0, sizeof(productInfoItems) / sizeof(productInfoItems[0]), productInfoItems
};

static const RESOURCEDEF helpResources[] = {
  { RT_HELPTABLE, HELP_TABLE, &helpTableDef },
  { RT_HELPSUBTABLE, 2000, &mainSubtableDef },
  { RT_HELPSUBTABLE, 3000, &encryptSubtableDef },
  { RT_HELPSUBTABLE, 4000, &decryptSubtableDef },
  { RT_HELPSUBTABLE, 5000, &keysSubtableDef },
  { RT_HELPSUBTABLE, 6000, &settingsSubtableDef },
  { RT_HELPSUBTABLE, 9000, &productInfoSubtableDef },
  { RT_DIALOG, DLG_PRODUCTINFO, &productInfoDialog }
};

[[maybe_unused]] static const APIRET helpResourcesRegistered =
  LxRegisterResources(NULLHANDLE, helpResources, sizeof(helpResources) / sizeof(helpResources[0]));
