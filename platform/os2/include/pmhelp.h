/* Help manager: help instances, help tables and the help messages. */
#ifndef PMHELP_H
#define PMHELP_H

#include "os2def.h"

#define HM_MSG_BASE 0x0220
#define HM_DISMISS_WINDOW 0x0221
#define HM_DISPLAY_HELP 0x0222
#define HM_EXT_HELP 0x0223
#define HM_SET_ACTIVE_WINDOW 0x0224
#define HM_LOAD_HELP_TABLE 0x0225
#define HM_CREATE_HELP_TABLE 0x0226
#define HM_SET_HELP_WINDOW_TITLE 0x0227
#define HM_SET_SHOW_PANEL_ID 0x0228
#define HM_REPLACE_HELP_FOR_HELP 0x0229
#define HM_HELP_INDEX 0x022a
#define HM_HELP_CONTENTS 0x022b
#define HM_KEYS_HELP 0x022c
#define HM_SET_HELP_LIBRARY_NAME 0x022d
#define HM_ERROR 0x022e
#define HM_HELPSUBITEM_NOT_FOUND 0x022f
#define HM_QUERY_KEYS_HELP 0x0230
#define HM_TUTORIAL 0x0231
#define HM_EXT_HELP_UNDEFINED 0x0232
#define HM_ACTIONBAR_COMMAND 0x0233
#define HM_INFORM 0x0234

/* HM_DISPLAY_HELP: how mp1 names the panel (in mp2). */
#define HM_RESOURCEID 0
#define HM_PANELNAME 1

#define CMIC_HIDE_PANEL_ID 0x0000
#define CMIC_SHOW_PANEL_ID 0x0001
#define CMIC_TOGGLE_PANEL_ID 0x0002

/* A help table given by resource: the id in the low word and 0xFFFF above it. */
typedef struct _HELPTABLE HELPTABLE, *PHELPTABLE;

typedef struct _HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;
  PSZ pszTutorialName;
  PHELPTABLE phtHelpTable;
  HMODULE hmodHelpTableModule;
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable;
  ULONG idActionBar;
  PSZ pszHelpWindowTitle;
  ULONG fShowPanelId;
  PSZ pszHelpLibraryName;
} HELPINIT, *PHELPINIT;

OS2_BEGIN_DECLS

/* Returns an instance even when the help library cannot be found: asking for help then
 * shows a message naming the missing file. NULLHANDLE when no instance can be made. */
HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance);
BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
HWND APIENTRY WinQueryHelpInstance(HWND hwndApp);

OS2_END_DECLS

#endif
