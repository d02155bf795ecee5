/* The first program of every PM tutorial: a standard window whose client paints a greeting
 * with GpiCharStringAt and a line centred with WinDrawText. Keys (read through CHARMSG) are
 * echoed in the centred line; a click on the greeting is told apart from one beside it. */
#define INCL_WIN
#define INCL_GPI
#define INCL_DOSPROCESS
#include <os2.h>

#include <stdio.h>
#include <string.h>

#include "hello.h"
#include "pmlog.h"

#define GREETING_X 10L
#define GREETING_Y 10L

static HAB hab;
static CHAR szGreeting[64];
static CHAR szLine[64] = "Press a key";
static RECTL rclGreeting;          /* where the greeting was drawn, for the hit test */

static VOID Paint(HWND hwnd)
{
  RECTL rcl, rclUpdate;
  POINTL ptl;
  POINTL aptl[TXTBOX_COUNT];
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclUpdate);

  WinQueryWindowRect(hwnd, &rcl);
  WinFillRect(hps, &rcl, CLR_WHITE);
  GpiSetColor(hps, CLR_DARKBLUE);
  ptl.x = GREETING_X;
  ptl.y = GREETING_Y;
  GpiCharStringAt(hps, &ptl, (LONG)strlen(szGreeting), szGreeting);
  GpiQueryTextBox(hps, (LONG)strlen(szGreeting), szGreeting, TXTBOX_COUNT, aptl);
  WinSetRect(hab, &rclGreeting, GREETING_X, GREETING_Y + aptl[TXTBOX_BOTTOMLEFT].y,
             GREETING_X + aptl[TXTBOX_CONCAT].x, GREETING_Y + aptl[TXTBOX_TOPLEFT].y);
  WinDrawText(hps, -1, szLine, &rcl, CLR_BLACK, CLR_WHITE, DT_CENTER | DT_VCENTER);
  WinEndPaint(hps);
  LogLine("client WM_PAINT \"%s\"", szLine);
}

static MRESULT EXPENTRY HelloWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  POINTL ptl;

  switch (msg) {
  case WM_CREATE:
    LogMessage("client", msg, mp1, mp2);
    WinLoadString(hab, NULLHANDLE, STR_GREETING, sizeof(szGreeting), szGreeting);
    return 0;
  case WM_ERASEBACKGROUND:
    return (MRESULT)TRUE;
  case WM_PAINT:
    Paint(hwnd);
    return 0;
  case WM_CHAR:
    if (CHARMSG(&msg)->fs & KC_KEYUP)
      break;
    if (CHARMSG(&msg)->fs & KC_VIRTUALKEY && CHARMSG(&msg)->vkey == VK_ESC) {
      LogLine("client Esc");
      WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      return (MRESULT)TRUE;
    }
    if (CHARMSG(&msg)->fs & KC_CHAR) {
      sprintf(szLine, "You pressed %c", (char)CHARMSG(&msg)->chr);
      LogLine("client WM_CHAR '%c' repeat %u", (char)CHARMSG(&msg)->chr, CHARMSG(&msg)->cRepeat);
      WinInvalidateRect(hwnd, NULL, FALSE);
      return (MRESULT)TRUE;
    }
    break;
  case WM_BUTTON1DOWN:
    ptl.x = MOUSEMSG(&msg)->x;
    ptl.y = MOUSEMSG(&msg)->y;
    LogLine("client WM_BUTTON1DOWN %ld,%ld %s", (long)ptl.x, (long)ptl.y,
            WinPtInRect(hab, &rclGreeting, &ptl) ? "on the greeting" : "beside it");
    break;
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
  HWND hwndFrame, hwndClient;
  ULONG flFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION |
                       FCF_TASKLIST | FCF_ICON;
  CHAR szTitle[32];

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) {
    LogLine("WinCreateMsgQueue failed");
    return 1;
  }
  if (!WinRegisterClass(hab, (PSZ)"Hello", (PFNWP)HelloWndProc, CS_SIZEREDRAW, 0)) {
    LogLine("WinRegisterClass failed");
    return 1;
  }
  WinLoadString(hab, NULLHANDLE, STR_TITLE, sizeof(szTitle), szTitle);
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrameFlags, (PSZ)"Hello", (PSZ)szTitle, 0L,
                                 (HMODULE)0, ID_HELLO, &hwndClient);
  if (!hwndFrame) {
    LogLine("WinCreateStdWindow failed");
    return 1;
  }
  WinSetWindowPos(hwndFrame, HWND_TOP, 40, 40, 320, 160, SWP_SIZE | SWP_MOVE | SWP_ACTIVATE | SWP_SHOW);
  while (WinGetMsg(hab, &qmsg, 0L, 0, 0))
    WinDispatchMsg(hab, &qmsg);
  LogLine("message loop ended");
  WinDestroyWindow(hwndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  DosExit(EXIT_PROCESS, 0);
  return 0;
}
