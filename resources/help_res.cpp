/* Help table 1000, its subtables and the Product information dialog 1000. */
#include <os2.h>

#include "genkeys.h"
#include "crypt_dec.h"
#include "crypt_enc.h"
#include "crypt_settings.h"
#include "crypt_abt.h"
#include "help_res.h"
#include "main_res.h"

/* Help table: window id, subtable id, 0xFFFF, extended help panel; 0 ends it. */
static const USHORT helpTable[] = {
  ID_MAINFRAME,    HELP_SUBTABLE_MAIN,        0xFFFF, 2100,
  ENC_DIALOG,      HELP_SUBTABLE_ENCRYPT,     0xFFFF, 3100,
  DEC_DIALOG,      HELP_SUBTABLE_DECRYPT,     0xFFFF, 4100,
  DLG_GENKEYS,     HELP_SUBTABLE_GENKEYS,     0xFFFF, 5100,
  DLG_SETTINGS,    HELP_SUBTABLE_SETTINGS,    0xFFFF, 6100,
  DLG_PRODUCTINFO, HELP_SUBTABLE_PRODUCTINFO, 0xFFFF, 9100,
  0
};

/* Subtables: two words per entry, then control or item id and panel; 0 ends it. */
static const USHORT mainSubtable[] = {
  2,
  MENU_FILE, 2110, CMD_ENCRYPT, 2120, CMD_DECRYPT, 2130, CMD_EXIT, 2140,
  MENU_UTILITIES, 2200, CMD_GENKEYS, 2210, CMD_SETTINGS, 2220,
  MENU_HELP, 2300, CMD_HELPINDEX, 2310, CMD_GENERALHELP, 2320, CMD_USINGHELP, 2330, CMD_PRODUCTINFO, 2350,
  0
};

static const USHORT encryptSubtable[] = {
  2,
  ENC_SOURCE, 3110, ENC_TARGET, 3120, ENC_SELECTED_KEYS, 3130, ENC_ONE_TIME_KEYS, 3140,
  ENC_START, 3150, ENC_FILE_LIST, 3160, ENC_CANCEL, 3180, ENC_STOP, 3190,
  0
};

static const USHORT decryptSubtable[] = {
  2,
  DEC_SOURCE, 4110, DEC_TARGET, 4120, DEC_SELECTED_KEYS, 4130, DEC_ONE_TIME_KEYS, 4140,
  DEC_START, 4150, DEC_FILE_LIST, 4160, DEC_CANCEL, 4180, DEC_STOP, 4190,
  0
};

static const USHORT keysSubtable[] = {
  2,
  DID_KEY_WORD1, 5110, DID_KEY_WORD2, 5110, DID_KEY_WORD3, 5110, DID_KEY_WORD4, 5110,
  DID_KEY_WORD5, 5110, DID_KEY_WORD6, 5110, DID_KEY_WORD7, 5110, DID_KEY_WORD8, 5110,
  DID_KEY_PASSPHRASE, 5120, DID_KEY_OK, 5130, DID_KEY_CANCEL, 5140, DID_KEY_RANDOM, 5150,
  0
};

static const USHORT settingsSubtable[] = {
  2,
  DID_SET_DRIVE, 6110, DID_SET_PATH, 6120, DID_SET_EXTENSION, 6130, DID_SET_REMOVEINCOMPLETE, 6140,
  DID_SET_SHOWPROGRESS, 6150, DID_SET_INFORM, 6160, DID_SET_SAVEPOSITION, 6170, DID_SET_DEFAULTKEYS, 6180,
  DID_SET_OK, 6190, DID_SET_CANCEL, 6200,
  0
};

static const USHORT productInfoSubtable[] = {
  2,
  DID_ABT_OK, 9110,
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
  { RT_HELPSUBTABLE, HELP_SUBTABLE_MAIN, &mainSubtableDef },
  { RT_HELPSUBTABLE, HELP_SUBTABLE_ENCRYPT, &encryptSubtableDef },
  { RT_HELPSUBTABLE, HELP_SUBTABLE_DECRYPT, &decryptSubtableDef },
  { RT_HELPSUBTABLE, HELP_SUBTABLE_GENKEYS, &keysSubtableDef },
  { RT_HELPSUBTABLE, HELP_SUBTABLE_SETTINGS, &settingsSubtableDef },
  { RT_HELPSUBTABLE, HELP_SUBTABLE_PRODUCTINFO, &productInfoSubtableDef },
  { RT_DIALOG, DLG_PRODUCTINFO, &productInfoDialog }
};

[[maybe_unused]] static const APIRET helpResourcesRegistered =
  LxRegisterResources(NULLHANDLE, helpResources, sizeof(helpResources) / sizeof(helpResources[0]));
