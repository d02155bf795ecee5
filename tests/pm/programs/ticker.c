/* A window with painting and a timer: a bar grows by one step each tick, three ticks, and the
 * count is written below it. Its state lives in the client's window word. */
#define INCL_WIN
#define INCL_GPI
#include <os2.h>

#include <stdio.h>
#include <stdlib.h>

#include "pmlog.h"
#include "ticker.h"

#define TICKS 3

typedef struct _TICKER {
  ULONG ticks;
} TICKER;

static HAB hab;

static VOID Paint(HWND hwnd, const TICKER* t)
{
  RECTL rcl, bar;
  POINTL pt;
  CHAR text[32];
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);

  WinQueryWindowRect(hwnd, &rcl);
  WinFillRect(hps, &rcl, CLR_WHITE);
  bar.xLeft = 10;
  bar.yBottom = rcl.yTop / 2;
  bar.xRight = 10 + (rcl.xRight - 20) * (LONG)t->ticks / TICKS;
  bar.yTop = bar.yBottom + 20;
  GpiSetColor(hps, CLR_DARKBLUE);
  pt.x = 10;
  pt.y = bar.yBottom;
  GpiMove(hps, &pt);
  pt.x = rcl.xRight - 10;
  pt.y = bar.yTop;
  GpiBox(hps, DRO_OUTLINE, &pt, 0, 0);
  if (t->ticks > 0)
    WinFillRect(hps, &bar, CLR_DARKBLUE);
  sprintf(text, "Ticks: %lu", (unsigned long)t->ticks);
  rcl.yTop = bar.yBottom - 4;
  WinDrawText(hps, -1, text, &rcl, CLR_BLACK, CLR_WHITE, DT_CENTER | DT_TOP);
  WinEndPaint(hps);
  LogLine("client WM_PAINT ticks %lu", (unsigned long)t->ticks);
}

static MRESULT EXPENTRY TickerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  TICKER* t = (TICKER*)WinQueryWindowPtr(hwnd, QWL_USER);

  switch (msg) {
  case WM_CREATE:
    LogMessage("client", msg, mp1, mp2);
    t = (TICKER*)calloc(1, sizeof(TICKER));
    if (!t || !WinSetWindowPtr(hwnd, QWL_USER, t))
      return (MRESULT)TRUE;
    if (!WinStartTimer(hab, hwnd, ID_TIMER, 50))
      LogLine("WinStartTimer failed");
    return 0;
  case WM_TIMER:
    if (SHORT1FROMMP(mp1) != ID_TIMER)
      break;
    t->ticks++;
    LogLine("client WM_TIMER %u ticks %lu", SHORT1FROMMP(mp1), (unsigned long)t->ticks);
    if (t->ticks == TICKS) {
      WinStopTimer(hab, hwnd, ID_TIMER);
      LogLine("timer stopped");
    }
    WinInvalidateRect(hwnd, NULL, FALSE);
    return 0;
  case WM_PAINT:
    Paint(hwnd, t);
    return 0;
  case WM_CLOSE:
  case WM_DESTROY:
    LogMessage("client", msg, mp1, mp2);
    if (msg == WM_DESTROY) {
      WinStopTimer(hab, hwnd, ID_TIMER);
      free(t);
      WinSetWindowPtr(hwnd, QWL_USER, NULL);
    }
    break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main(VOID)
{
  HMQ hmq;
  QMSG qmsg;
  HWND hwndFrame, hwndClient;
  ULONG flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_ICON | FCF_SHELLPOSITION |
                   FCF_TASKLIST;
  CHAR title[64];

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) {
    LogLine("WinCreateMsgQueue failed");
    return 1;
  }
  if (!WinRegisterClass(hab, "Ticker", TickerProc, CS_SIZEREDRAW, sizeof(PVOID))) {
    LogLine("WinRegisterClass failed");
    return 1;
  }
  WinLoadString(hab, NULLHANDLE, STR_TITLE, sizeof(title), title);
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flCreate, "Ticker", title, 0, NULLHANDLE, ID_TICKER,
                                 &hwndClient);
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
