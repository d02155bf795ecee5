/* Help: the help instance, the Help menu and Product information. */
#include "shell.h"

#include "crypt_abt.h"
#include "help_res.h"
#include "main_res.h"

static HWND hwndHelp;
static LONG helpAvailable;
static CHAR helpWindowTitle[20];
static CHAR helpLibraryName[20];

VOID HelpInit(VOID)
{
  HELPINIT helpInit;

  helpAvailable = 0;
  WinLoadString(hab, NULLHANDLE, STR_HELP_TITLE, sizeof(helpWindowTitle), helpWindowTitle);
  WinLoadString(hab, NULLHANDLE, STR_HELP_LIBRARY, sizeof(helpLibraryName), helpLibraryName);

  helpInit.cb = sizeof(HELPINIT);
  helpInit.ulReturnCode = 0;
  helpInit.pszTutorialName = NULL;
  helpInit.phtHelpTable = (PHELPTABLE)(uintptr_t)(0xFFFF0000UL | HELP_TABLE);
  helpInit.hmodHelpTableModule = NULLHANDLE;
  helpInit.hmodAccelActionBarModule = NULLHANDLE;
  helpInit.idAccelTable = 0;
  helpInit.idActionBar = 0;
  helpInit.pszHelpWindowTitle = helpWindowTitle;
  helpInit.fShowPanelId = CMIC_HIDE_PANEL_ID;
  helpInit.pszHelpLibraryName = helpLibraryName;

  hwndHelp = WinCreateHelpInstance(hab, &helpInit);
  if (hwndHelp != NULLHANDLE) {
    WinAssociateHelpInstance(hwndHelp, hwndFrame);
    helpAvailable = 1;
  }
}

VOID HelpDestroy(VOID)
{
  if (hwndHelp != NULLHANDLE)
    WinDestroyHelpInstance(hwndHelp);
}

VOID HelpMenuUpdate(USHORT idMenu, HWND hwndMenu)
{
  static const USHORT items[] = { CMD_USINGHELP, CMD_GENERALHELP, CMD_KEYSHELP, CMD_HELPINDEX };
  ULONG i;

  if (idMenu != MENU_HELP)
    return;
  for (i = 0; i < sizeof(items) / sizeof(items[0]); i++)
    WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(items[i], TRUE),
               MPFROM2SHORT(MIA_DISABLED, helpAvailable ? 0 : MIA_DISABLED));
}

VOID HelpCommand(USHORT idCommand)
{
  switch (idCommand) {
    case CMD_HELPINDEX:
      WinSendMsg(hwndHelp, HM_HELP_INDEX, MPVOID, MPVOID);
      break;
    case CMD_GENERALHELP:
      WinSendMsg(hwndHelp, HM_EXT_HELP, MPVOID, MPVOID);
      break;
    case CMD_USINGHELP:
      WinSendMsg(hwndHelp, HM_DISPLAY_HELP, MPVOID, MPVOID);
      break;
    case CMD_KEYSHELP:
      WinSendMsg(hwndHelp, HM_KEYS_HELP, MPVOID, MPVOID);
      break;
  }
}

MRESULT EXPENTRY ProductInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  switch (msg) {
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_ABT_OK) {
        WinDismissDlg(hwnd, DID_ABT_OK);
        return (MRESULT)TRUE;
      }
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
