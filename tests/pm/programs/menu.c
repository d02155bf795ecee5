/* A window with a menu and accelerators: each command is logged; Word wrap toggles its check
 * mark, Zoom in enables Zoom out, Exit closes the window. Open adds a file to a Recent submenu
 * the program makes at run time, which is disabled while it is empty. */
#define INCL_WIN
#include <os2.h>

#include <stdio.h>

#include "menu.h"
#include "pmlog.h"

static HAB hab;
static HWND hwndFrame;
static HWND hwndRecent;
static SHORT cRecent;

/* File > Recent: a submenu of the program's own, inserted after Open. */
static VOID MakeRecentMenu(VOID)
{
  MENUITEM mi;
  HWND hwndMenu = WinWindowFromID(hwndFrame, FID_MENU);
  hwndRecent = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, IDM_RECENT, NULL, NULL);
  mi.iPosition = (SHORT)SHORT1FROMMR(WinSendMsg(hwndMenu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(IDM_OPEN, TRUE), 0)) + 1;
  mi.afStyle = MIS_TEXT | MIS_SUBMENU;
  mi.afAttribute = MIA_DISABLED;
  mi.id = IDM_RECENT;
  mi.hwndSubMenu = hwndRecent;
  mi.hItem = 0;
  WinSendMsg(WinWindowFromID(hwndMenu, IDM_FILE), MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~Recent"));
}

static VOID AddRecent(VOID)
{
  MENUITEM mi;
  CHAR text[32];
  cRecent++;
  sprintf(text, "~%d report%d.txt", cRecent, cRecent);
  mi.iPosition = MIT_END;
  mi.afStyle = MIS_TEXT;
  mi.afAttribute = 0;
  mi.id = (USHORT)(IDM_RECENTFIRST + cRecent);
  mi.hwndSubMenu = NULLHANDLE;
  mi.hItem = 0;
  WinSendMsg(hwndRecent, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
  WinSendMsg(WinWindowFromID(hwndFrame, FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(IDM_RECENT, TRUE),
             MPFROM2SHORT(MIA_DISABLED, 0));
  LogLine("recent %d of %d", cRecent,
          SHORT1FROMMR(WinSendMsg(hwndRecent, MM_QUERYITEMCOUNT, 0, 0)));
}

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
    case IDM_OPEN:
      AddRecent();
      break;
    case IDM_EXIT:
      WinPostMsg(hwnd, WM_CLOSE, 0, 0);
      break;
    default:
      if (SHORT1FROMMP(mp1) > IDM_RECENTFIRST && SHORT1FROMMP(mp1) <= IDM_RECENTFIRST + cRecent)
        LogLine("reopen %d", SHORT1FROMMP(mp1) - IDM_RECENTFIRST);
      break;
    }
    return 0;
  case WM_INITMENU:
    LogLine("client WM_INITMENU %u", SHORT1FROMMP(mp1));
    break;
  case WM_MENUSELECT:
    LogLine("client WM_MENUSELECT %u%s", SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) ? " chosen" : "");
    break;
  case WM_MENUEND:
    LogLine("client WM_MENUEND %u", SHORT1FROMMP(mp1));
    break;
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
  MakeRecentMenu();
  WinSetFocus(HWND_DESKTOP, hwndClient);
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
    WinDispatchMsg(hab, &qmsg);
  LogLine("message loop ended");
  WinDestroyWindow(hwndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
