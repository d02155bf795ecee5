/* A window with a menu and accelerators: each command is logged; Word wrap toggles its check
 * mark, Zoom in enables Zoom out, Exit closes the window. */
#define INCL_WIN
#include <os2.h>

#include "menu.h"
#include "pmlog.h"

static HAB hab;
static HWND hwndFrame;

static VOID ToggleWrap(VOID)
{
  HWND hwndMenu = WinWindowFromID(hwndFrame, FID_MENU);
  BOOL checked = SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_WRAP, TRUE),
                                          MPFROMSHORT(MIA_CHECKED))) != 0;
  WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(IDM_WRAP, TRUE),
             MPFROM2SHORT(MIA_CHECKED, checked ? 0 : MIA_CHECKED));
  LogLine("word wrap %s", checked ? "off" : "on");
}

static MRESULT EXPENTRY MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  switch (msg) {
  case WM_CREATE:
    LogMessage("client", msg, mp1, mp2);
    return 0;
  case WM_COMMAND:
    LogMessage("client", msg, mp1, mp2);
    switch (SHORT1FROMMP(mp1)) {
    case IDM_WRAP:
      ToggleWrap();
      break;
    case IDM_ZOOMIN:
      WinSendMsg(WinWindowFromID(hwndFrame, FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(IDM_ZOOMOUT, TRUE),
                 MPFROM2SHORT(MIA_DISABLED, 0));
      break;
    case IDM_EXIT:
      WinPostMsg(hwnd, WM_CLOSE, 0, 0);
      break;
    }
    return 0;
  case WM_PAINT: {
    RECTL rcl;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
    WinQueryWindowRect(hwnd, &rcl);
    WinFillRect(hps, &rcl, CLR_PALEGRAY);
    WinDrawText(hps, -1, "Ctrl+N, Ctrl+O, Alt+W, F3", &rcl, CLR_BLACK, CLR_PALEGRAY, DT_CENTER | DT_VCENTER);
    WinEndPaint(hps);
    return 0;
  }
  case WM_CLOSE:
  case WM_DESTROY:
    LogMessage("client", msg, mp1, mp2);
    break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main(VOID)
{
  HMQ hmq;
  QMSG qmsg;
  HWND hwndClient;
  ULONG flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_MENU | FCF_ACCELTABLE |
                   FCF_SHELLPOSITION | FCF_TASKLIST;
  CHAR title[64];

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq || !WinRegisterClass(hab, "MenuSample", MenuProc, CS_SIZEREDRAW, 0)) {
    LogLine("start failed");
    return 1;
  }
  WinLoadString(hab, NULLHANDLE, STR_TITLE, sizeof(title), title);
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flCreate, "MenuSample", title, 0, NULLHANDLE,
                                 ID_MENUWIN, &hwndClient);
  if (!hwndFrame) {
    LogLine("WinCreateStdWindow failed");
    return 1;
  }
  WinSetFocus(HWND_DESKTOP, hwndClient);
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
    WinDispatchMsg(hab, &qmsg);
  LogLine("message loop ended");
  WinDestroyWindow(hwndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
