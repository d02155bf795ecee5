/* Resources of the main window: menu 1, accelerator table 1, the string table and icon 1. */
#include <os2.h>

#include "icon.h"
#include "main_res.h"

static const MENUITEMDEF mainMenuItems[] = {
  { 0, MENU_FILE, MIS_TEXT | MIS_SUBMENU, 0, "~File" },
  { 1, CMD_ENCRYPT, MIS_TEXT, 0, "~Encrypt" },
  { 1, CMD_DECRYPT, MIS_TEXT, 0, "~Decrypt" },
  { 1, 0xFFFF, MIS_SEPARATOR | MIS_STATIC, 0, NULL },
  { 1, CMD_EXIT, MIS_TEXT, 0, "E~xit \tF3" },
  { 0, MENU_UTILITIES, MIS_TEXT | MIS_SUBMENU, 0, "~Utilities" },
  { 1, CMD_GENKEYS, MIS_TEXT, 0, "~Generate keys \tALT+G" },
  { 1, CMD_SETTINGS, MIS_TEXT, 0, "~Settings \tALT+S" },
  { 0, MENU_HELP, MIS_TEXT | MIS_SUBMENU, 0, "~Help" },
  { 1, CMD_HELPINDEX, MIS_TEXT, 0, "Help ~index" },
  { 1, CMD_GENERALHELP, MIS_TEXT, 0, "~General help" },
  { 1, CMD_USINGHELP, MIS_TEXT, 0, "~Using help" },
  { 1, CMD_KEYSHELP, MIS_TEXT, 0, "~Keys help" },
  { 1, 0xFFFF, MIS_SEPARATOR | MIS_STATIC, 0, NULL },
  { 1, CMD_PRODUCTINFO, MIS_TEXT, 0, "~Product information" },
};

static const MENUDEF mainMenu = { sizeof(mainMenuItems) / sizeof(mainMenuItems[0]), mainMenuItems };

static const ACCEL mainAccels[] = {
  { AF_CHAR | AF_ALT, 'g', CMD_GENKEYS },
  { AF_CHAR | AF_ALT, 's', CMD_SETTINGS },
  { AF_VIRTUALKEY, VK_F3, CMD_EXIT },
};

static const ACCELTABLEDEF mainAccelTable = { 850, sizeof(mainAccels) / sizeof(mainAccels[0]), mainAccels };

static const STRINGDEF mainStrings[] = {
  { STR_RESERVED0, "" },
  { STR_RESERVED1, "" },
  { STR_VERSION, "Tarnvel V1.01.00" },
  { STR_CREDIT1, "Freeware, (C) " },
  { STR_CREDIT2, "Tarnvel team 2026" },
  { STR_ENCRYPT_FILEDLG_TITLE, "Select" },
  { STR_ENCRYPT_FILEDLG_NAME, "*" },
  { STR_DECRYPT_FILEDLG_TITLE, "Select" },
  { STR_DECRYPT_FILEDLG_NAME, "*" },
  { STR_RESERVED9, "" },
  { STR_TITLE, "Tarnvel" },
  { STR_HELP_LIBRARY, "Tarnvel.hlp" },
  { STR_HELP_TITLE, "Tarnvel Help" },
  { STR_RESERVED13, "" },
  { STR_PROFILE, "Tarnvel.ini" },
  { STR_KEYLIBRARY, "Tarnvel.dll" },
};

static const STRINGTABLEDEF mainStringTable = { sizeof(mainStrings) / sizeof(mainStrings[0]), mainStrings };

static ULONG icon32[32 * 32];
static ULONG icon40[40 * 40];

static const ICONIMAGEDEF mainIconImages[] = {
  { 32, 32, icon32 },
  { 40, 40, icon40 },
};

static const ICONDEF mainIcon = { sizeof(mainIconImages) / sizeof(mainIconImages[0]), mainIconImages };

static const RESOURCEDEF mainResources[] = {
  { RT_MENU, ID_MAINFRAME, &mainMenu },
  { RT_ACCELTABLE, ID_MAINFRAME, &mainAccelTable },
  { RT_STRING, 0, &mainStringTable },
  { RT_POINTER, ID_MAINFRAME, &mainIcon },
};

static APIRET RegisterMainResources(VOID)
{
  IconDraw(32, icon32);
  IconDraw(40, icon40);
  return LxRegisterResources(NULLHANDLE, mainResources, sizeof(mainResources) / sizeof(mainResources[0]));
}

static const APIRET mainResourcesRegistered = RegisterMainResources();
