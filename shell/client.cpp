/* The client window: painting and the commands of the menu. */
#include <string.h>

#include "shell.h"
#include "startup.h"
#include "crypt_dec.h"
#include "crypt_enc.h"
#include "jobdlg.h"
#include "crypt_abt.h"
#include "help_res.h"
#include "main_res.h"
#include "crypt_settings.h"
#include "settingsdlg.h"

/* Two fixed lines, anchored to the lower left corner. */
static VOID Paint(HWND hwnd)
{
  HPS hps;
  RECTL rcl;
  POINTL ptl;
  CHAR line[64];
  CHAR credit[64];

  hps = WinBeginPaint(hwnd, NULLHANDLE, NULL);
  WinQueryWindowRect(hwnd, &rcl);
  WinFillRect(hps, &rcl, CLR_BACKGROUND);

  WinLoadString(hab, NULLHANDLE, STR_VERSION, sizeof(line), line);
  GpiSetColor(hps, CLR_BLACK);
  GpiSetBackColor(hps, CLR_BACKGROUND);
  ptl.x = 5;
  ptl.y = 25;
  GpiCharStringAt(hps, &ptl, (LONG)strlen(line), line);

  WinLoadString(hab, NULLHANDLE, STR_CREDIT1, sizeof(line), line);
  WinLoadString(hab, NULLHANDLE, STR_CREDIT2, sizeof(credit), credit);
  strncat(line, credit, sizeof(line) - strlen(line) - 1);
  GpiSetColor(hps, CLR_BLACK);
  GpiSetBackColor(hps, CLR_BACKGROUND);
  ptl.x = 5;
  ptl.y = 5;
  GpiCharStringAt(hps, &ptl, (LONG)strlen(line), line);

  WinEndPaint(hps);
}

/* Every dialog is modal, owned by the client window. */
static VOID Command(HWND hwnd, USHORT idCommand)
{
  switch (idCommand) {
    case CMD_ENCRYPT:
      WinDlgBox(HWND_DESKTOP, hwnd, EncryptDlgProc, NULLHANDLE, ENC_DIALOG, NULL);
      break;
    case CMD_DECRYPT:
      WinDlgBox(HWND_DESKTOP, hwnd, DecryptDlgProc, NULLHANDLE, DEC_DIALOG, NULL);
      break;
    case CMD_EXIT:
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      break;
    case CMD_GENKEYS:
      GenerateKeys(hwnd);
      break;
    case CMD_SETTINGS:
      WinDlgBox(HWND_DESKTOP, hwnd, SettingsDlgProc, NULLHANDLE, DLG_SETTINGS, NULL);
      break;
    case CMD_HELPINDEX:
    case CMD_GENERALHELP:
    case CMD_USINGHELP:
    case CMD_KEYSHELP:
      HelpCommand(idCommand);
      break;
    case CMD_PRODUCTINFO:
      WinDlgBox(HWND_DESKTOP, hwnd, ProductInfoDlgProc, NULLHANDLE, DLG_PRODUCTINFO, NULL);
      break;
  }
}

MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  switch (msg) {
    case WM_COMMAND:
      Command(hwnd, SHORT1FROMMP(mp1));
      break;
    case WM_PAINT:
      Paint(hwnd);
      return (MRESULT)0;
    case WM_INITMENU:
      HelpMenuUpdate(SHORT1FROMMP(mp1), HWNDFROMMP(mp2));
      return (MRESULT)0;
    case HM_QUERY_KEYS_HELP:
      return MRFROMSHORT(PANEL_KEYSHELP);
    case WM_END_REQUEST:
      EndProgram();
      return (MRESULT)0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
