/* A standard window with an action bar whose Settings item (Ctrl+S) opens a modal dialog from
 * the program's resources: a number in an entry field, a group of auto radio buttons and a
 * check box. OK takes the settings only when the count is a number from 1 to 99; the window
 * then shows them. */
#define INCL_WIN
#include <os2.h>

#include <stdio.h>

#include "dialog.h"
#include "pmlog.h"

typedef struct _SETTINGS {
  SHORT sCount;
  USHORT usSize;                   /* IDB_SMALL, IDB_MEDIUM or IDB_LARGE */
  BOOL fBold;
} SETTINGS, *PSETTINGS;

static SETTINGS settings = { 3, IDB_MEDIUM, FALSE };

static PCSZ SizeName(USHORT usSize)
{
  switch (usSize) {
  case IDB_SMALL: return "small";
  case IDB_LARGE: return "large";
  default: return "medium";
  }
}

static VOID SelectCount(HWND hwnd)
{
  HWND hwndCount = WinWindowFromID(hwnd, IDE_COUNT);
  WinSendMsg(hwndCount, EM_SETSEL, MPFROM2SHORT(0, 100), MPVOID);
  WinSetFocus(HWND_DESKTOP, hwndCount);
}

static MRESULT EXPENTRY SettingsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  PSETTINGS ps = (PSETTINGS)WinQueryWindowPtr(hwnd, QWL_USER);
  SHORT sCount;
  USHORT id;

  switch (msg) {
  case WM_INITDLG:
    LogMessage("dialog", msg, mp1, mp2);
    ps = (PSETTINGS)PVOIDFROMMP(mp2);
    WinSetWindowPtr(hwnd, QWL_USER, ps);
    WinSendDlgItemMsg(hwnd, IDE_COUNT, EM_SETTEXTLIMIT, MPFROMSHORT(2), MPVOID);
    WinSetDlgItemShort(hwnd, IDE_COUNT, (USHORT)ps->sCount, TRUE);
    WinCheckButton(hwnd, ps->usSize, TRUE);
    WinCheckButton(hwnd, IDC_BOLD, ps->fBold);
    SelectCount(hwnd);
    LogLine("dialog OK %s", WinIsControlEnabled(hwnd, DID_OK) ? "enabled" : "disabled");
    return (MRESULT)TRUE;
  case WM_COMMAND:
    LogMessage("dialog", msg, mp1, mp2);
    switch (COMMANDMSG(&msg)->cmd) {
    case DID_OK:
      if (!WinQueryDlgItemShort(hwnd, IDE_COUNT, &sCount, TRUE) || sCount < 1 || sCount > 99) {
        LogLine("dialog count is not a number from 1 to 99");
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        SelectCount(hwnd);
        return 0;
      }
      ps->sCount = sCount;
      for (id = IDB_SMALL; id <= IDB_LARGE; id++)
        if (WinQueryButtonCheckstate(hwnd, id))
          ps->usSize = id;
      ps->fBold = WinQueryButtonCheckstate(hwnd, IDC_BOLD);
      WinDismissDlg(hwnd, DID_OK);
      return 0;
    case DID_CANCEL:
      WinDismissDlg(hwnd, DID_CANCEL);
      return 0;
    }
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

static MRESULT EXPENTRY MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  HWND hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
  HPS hps;
  RECTL rcl;
  CHAR szText[64];
  ULONG ulResult;

  switch (msg) {
  case WM_CREATE:
    LogMessage("client", msg, mp1, mp2);
    return 0;
  case WM_PAINT:
    hps = WinBeginPaint(hwnd, NULLHANDLE, NULL);
    WinQueryWindowRect(hwnd, &rcl);
    sprintf(szText, "Count %d, %s%s", settings.sCount, SizeName(settings.usSize), settings.fBold ? ", bold" : "");
    WinDrawText(hps, -1, szText, &rcl, CLR_BLACK, CLR_WHITE, DT_CENTER | DT_VCENTER | DT_ERASERECT);
    WinEndPaint(hps);
    LogLine("client WM_PAINT \"%s\"", szText);
    return 0;
  case WM_COMMAND:
    LogMessage("client", msg, mp1, mp2);
    switch (COMMANDMSG(&msg)->cmd) {
    case IDM_SETTINGS:
      ulResult = WinDlgBox(HWND_DESKTOP, hwndFrame, SettingsDlgProc, NULLHANDLE, IDD_SETTINGS, &settings);
      LogLine("WinDlgBox returned %lu: count %d, %s, bold %d", (unsigned long)ulResult, settings.sCount,
              SizeName(settings.usSize), settings.fBold);
      WinInvalidateRect(hwnd, NULL, FALSE);
      return 0;
    case IDM_EXIT:
      WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      return 0;
    }
    return 0;
  case WM_CLOSE:
  case WM_DESTROY:
    LogMessage("client", msg, mp1, mp2);
    break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main(VOID)
{
  HAB hab;
  HMQ hmq;
  QMSG qmsg;
  HWND hwndFrame, hwndClient;
  ULONG flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MENU | FCF_ACCELTABLE | FCF_SHELLPOSITION |
                   FCF_TASKLIST;

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) {
    LogLine("WinCreateMsgQueue failed");
    return 1;
  }
  WinRegisterClass(hab, "DialogSample", MainWndProc, CS_SIZEREDRAW, 0);
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flCreate, "DialogSample", "Dialog sample", 0,
                                 NULLHANDLE, ID_MAIN, &hwndClient);
  if (!hwndFrame) {
    LogLine("WinCreateStdWindow failed");
    return 1;
  }
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
    WinDispatchMsg(hab, &qmsg);
  LogLine("message loop ended");
  WinDestroyWindow(hwndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
