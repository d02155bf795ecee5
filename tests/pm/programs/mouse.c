/* Mouse tracking: button 1 draws a line after the pointer while it is held, button 2 clears
 * the window, button 3 reports where the pointer is. Every mouse message is logged, and the
 * hit test that comes before it (the class has CS_HITTEST) unless the window holds the capture. */
#define INCL_WIN
#define INCL_GPI
#include <os2.h>

#include "mouse.h"
#include "pmlog.h"

static HAB hab;

typedef struct _TRACK {
  BOOL tracking;
  POINTL last;
} TRACK;

static TRACK track;

static POINTL PointOf(MPARAM mp1)
{
  POINTL pt;
  pt.x = (SHORT)SHORT1FROMMP(mp1);
  pt.y = (SHORT)SHORT2FROMMP(mp1);
  return pt;
}

static MRESULT EXPENTRY MouseProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  POINTL pt;
  HPS hps;

  switch (msg) {
  case WM_CREATE:
    LogMessage("client", msg, mp1, mp2);
    return 0;
  case WM_HITTEST:
    pt = PointOf(mp1);
    LogLine("client WM_HITTEST %ld,%ld", (long)pt.x, (long)pt.y);
    break; /* the default: HT_NORMAL while enabled */
  case WM_BUTTON1DOWN:
    LogMessage("client", msg, mp1, mp2);
    track.tracking = TRUE;
    track.last = PointOf(mp1);
    WinSetFocus(HWND_DESKTOP, hwnd);
    WinSetCapture(HWND_DESKTOP, hwnd); /* keep the drag when the pointer leaves */
    return (MRESULT)TRUE;
  case WM_MOUSEMOVE:
    LogMessage("client", msg, mp1, mp2);
    if (track.tracking) {
      if (WinQueryCapture(HWND_DESKTOP) != hwnd)
        LogLine("tracking without the capture");
      pt = PointOf(mp1);
      hps = WinGetPS(hwnd);
      GpiSetColor(hps, CLR_RED);
      GpiMove(hps, &track.last);
      if (GpiLine(hps, &pt) == GPI_ERROR)
        LogLine("GpiLine failed");
      WinReleasePS(hps);
      track.last = pt;
    }
    break; /* the default sets the pointer */
  case WM_BUTTON1UP:
    LogMessage("client", msg, mp1, mp2);
    track.tracking = FALSE;
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    LogLine("capture released: %s", WinQueryCapture(HWND_DESKTOP) == NULLHANDLE ? "yes" : "no");
    return (MRESULT)TRUE;
  case WM_BUTTON2DOWN:
    LogMessage("client", msg, mp1, mp2);
    WinInvalidateRect(hwnd, NULL, FALSE);
    return (MRESULT)TRUE;
  case WM_BUTTON3DOWN:
    LogMessage("client", msg, mp1, mp2);
    if (WinQueryPointerPos(HWND_DESKTOP, &pt)) {
      WinMapWindowPoints(HWND_DESKTOP, hwnd, &pt, 1);
      LogLine("pointer in the window: %s", pt.x >= 0 && pt.y >= 0 ? "yes" : "no");
    }
    return (MRESULT)TRUE;
  case WM_BUTTON2UP:
  case WM_BUTTON3UP:
    LogMessage("client", msg, mp1, mp2);
    return (MRESULT)TRUE;
  case WM_PAINT: {
    RECTL rcl;
    hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
    WinQueryWindowRect(hwnd, &rcl);
    WinFillRect(hps, &rcl, CLR_WHITE);
    WinDrawText(hps, -1, "Drag with button 1", &rcl, CLR_DARKGRAY, CLR_WHITE, DT_CENTER | DT_TOP);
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
  HWND hwndFrame, hwndClient;
  ULONG flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION | FCF_TASKLIST;
  CHAR title[64];

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq || !WinRegisterClass(hab, "MouseSample", MouseProc, CS_SIZEREDRAW | CS_HITTEST, 0)) {
    LogLine("start failed");
    return 1;
  }
  WinLoadString(hab, NULLHANDLE, STR_TITLE, sizeof(title), title);
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flCreate, "MouseSample", title, 0, NULLHANDLE,
                                 ID_MOUSEWIN, &hwndClient);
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
