/* Resources of the main window: menu 1, accelerator table 1, the string table and icon 1. */
#include <os2.h>

#include "icon.h"

#define ID_MAIN 1

static const MENUITEMDEF mainMenuItems[] = {
  { 0, 10, MIS_TEXT | MIS_SUBMENU, 0, "~File" },
  { 1, 11, MIS_TEXT, 0, "~Encrypt" },
  { 1, 12, MIS_TEXT, 0, "~Decrypt" },
  { 1, 0xFFFF, MIS_SEPARATOR | MIS_STATIC, 0, NULL },
  { 1, 49, MIS_TEXT, 0, "E~xit \tF3" },
  { 0, 50, MIS_TEXT | MIS_SUBMENU, 0, "~Utilities" },
  { 1, 51, MIS_TEXT, 0, "~Generate keys \tALT+G" },
  { 1, 52, MIS_TEXT, 0, "~Settings \tALT+S" },
  { 0, 110, MIS_TEXT | MIS_SUBMENU, 0, "~Help" },
  { 1, 111, MIS_TEXT, 0, "Help ~index" },
  { 1, 112, MIS_TEXT, 0, "~General help" },
  { 1, 113, MIS_TEXT, 0, "~Using help" },
  { 1, 114, MIS_TEXT, 0, "~Keys help" },
  { 1, 0xFFFF, MIS_SEPARATOR | MIS_STATIC, 0, NULL },
  { 1, 115, MIS_TEXT, 0, "~Product information" },
};

static const MENUDEF mainMenu = { sizeof(mainMenuItems) / sizeof(mainMenuItems[0]), mainMenuItems };

static const ACCEL mainAccels[] = {
  { AF_CHAR | AF_ALT, 'g', 51 },
  { AF_CHAR | AF_ALT, 's', 52 },
  { AF_VIRTUALKEY, VK_F3, 49 },
};

static const ACCELTABLEDEF mainAccelTable = { 850, sizeof(mainAccels) / sizeof(mainAccels[0]), mainAccels };

/* Strings 3 and 4 are drawn joined as one credit line. */
static const STRINGDEF mainStrings[] = {
  { 0, "" },
  { 1, "" },
  { 2, "Tarnvel V1.01.00" },
  { 3, "Freeware, (C) " },
  { 4, "Tarnvel team 2026" },
  { 5, "Select" },
  { 6, "*" },
  { 7, "Select" },
  { 8, "*" },
  { 9, "" },
  { 10, "Tarnvel" },
  { 11, "Tarnvel.hlp" },
  { 12, "Tarnvel Help" },
  { 13, "" },
  { 14, "Tarnvel.ini" },
  { 15, "Tarnvel.dll" },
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
  { RT_MENU, ID_MAIN, &mainMenu },
  { RT_ACCELTABLE, ID_MAIN, &mainAccelTable },
  { RT_STRING, 0, &mainStringTable },
  { RT_POINTER, ID_MAIN, &mainIcon },
};

static APIRET RegisterMainResources(VOID)
{
  IconDraw(32, icon32);
  IconDraw(40, icon40);
  return LxRegisterResources(NULLHANDLE, mainResources, sizeof(mainResources) / sizeof(mainResources[0]));
}

static const APIRET mainResourcesRegistered = RegisterMainResources();
