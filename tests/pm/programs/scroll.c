/* A window of numbered lines too many to show at once, scrolled by the frame's vertical scroll
 * bar (FCF_VERTSCROLL): its arrows, its shaft and a drag of its slider, and by the arrow and
 * page keys, which the client passes to the bar. The lines still shown are moved with
 * WinScrollWindow. The client keeps the bar's range and slider size in step with its height. */
#define INCL_WIN
#define INCL_GPI
#define INCL_DOSPROCESS
#include <os2.h>

#include <stdio.h>
#include <string.h>

#include "pmlog.h"
#include "scroll.h"

#define LINES 40

static HAB hab;
static HWND hwndBar;
static LONG lTop;           /* the first line shown */
static LONG lShown = 1;     /* how many lines fit */
static LONG cyLine = 16;

static LONG MostTop(VOID)
{
  return LINES > lShown ? LINES - lShown : 0;
}

static VOID SetBar(VOID)
{
  WinSendMsg(hwndBar, SBM_SETSCROLLBAR, MPFROMSHORT(lTop), MPFROM2SHORT(0, MostTop()));
  WinSendMsg(hwndBar, SBM_SETTHUMBSIZE, MPFROM2SHORT(lShown, LINES), MPVOID);
}

static VOID Paint(HWND hwnd)
{
  RECTL rcl;
  POINTL ptl;
  CHAR szLine[32];
  LONG i;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, NULL);

  WinQueryWindowRect(hwnd, &rcl);
  WinFillRect(hps, &rcl, CLR_WHITE);
  GpiSetColor(hps, CLR_BLACK);
  for (i = 0; i <= lShown && lTop + i < LINES; ++i) {
    sprintf(szLine, "Line %ld of %d", (long)(lTop + i + 1), LINES);
    ptl.x = 8;
    ptl.y = rcl.yTop - (i + 1) * cyLine + 4;
    GpiCharStringAt(hps, &ptl, (LONG)strlen(szLine), szLine);
  }
  WinEndPaint(hps);
  LogLine("client WM_PAINT from line %ld", (long)(lTop + 1));
}

static VOID ScrollTo(HWND hwnd, LONG lNew)
{
  if (lNew < 0) lNew = 0;
  if (lNew > MostTop()) lNew = MostTop();
  if (lNew == lTop) return;
  /* The lines still shown move; only those coming into view are painted. */
  WinScrollWindow(hwnd, 0, (lNew - lTop) * cyLine, NULL, NULL, NULLHANDLE, NULL, SW_INVALIDATERGN);
  lTop = lNew;
  WinSendMsg(hwndBar, SBM_SETPOS, MPFROMSHORT(lTop), MPVOID);
}

static MRESULT EXPENTRY ScrollWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  FONTMETRICS fm;
  HPS hps;
  USHORT usCmd;

  switch (msg) {
  case WM_CREATE:
    LogMessage("client", msg, mp1, mp2);
    hwndBar = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_VERTSCROLL);
    hps = WinGetPS(hwnd);
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lMaxBaselineExt > 0)
      cyLine = fm.lMaxBaselineExt;
    WinReleasePS(hps);
    LogLine("client bar %s", hwndBar ? "found" : "missing");
    return 0;
  case WM_SIZE:
    lShown = SHORT2FROMMP(mp2) / cyLine;
    if (lShown < 1) lShown = 1;
    if (lTop > MostTop()) lTop = MostTop();
    SetBar();
    LogLine("client WM_SIZE %u,%u shows %ld", SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), (long)lShown);
    return 0;
  case WM_ERASEBACKGROUND:
    return (MRESULT)TRUE;
  case WM_PAINT:
    Paint(hwnd);
    return 0;
  case WM_VSCROLL:
    usCmd = SHORT2FROMMP(mp2);
    LogLine("client WM_VSCROLL %u cmd %u pos %d", SHORT1FROMMP(mp1), usCmd, (SHORT)SHORT1FROMMP(mp2));
    switch (usCmd) {
    case SB_LINEUP: ScrollTo(hwnd, lTop - 1); break;
    case SB_LINEDOWN: ScrollTo(hwnd, lTop + 1); break;
    case SB_PAGEUP: ScrollTo(hwnd, lTop - lShown); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, lTop + lShown); break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: ScrollTo(hwnd, (SHORT)SHORT1FROMMP(mp2)); break;
    }
    return 0;
  case WM_CHAR:
    if ((CHARMSG(&msg)->fs & KC_KEYUP) || !(CHARMSG(&msg)->fs & KC_VIRTUALKEY))
      break;
    switch (CHARMSG(&msg)->vkey) {
    case VK_UP:
    case VK_DOWN:
    case VK_PAGEUP:
    case VK_PAGEDOWN:
      return WinSendMsg(hwndBar, WM_CHAR, mp1, mp2);
    case VK_ESC:
      WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      return (MRESULT)TRUE;
    }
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
  ULONG flFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_SHELLPOSITION |
                       FCF_TASKLIST;
  CHAR szTitle[32];

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) {
    LogLine("WinCreateMsgQueue failed");
    return 1;
  }
  if (!WinRegisterClass(hab, (PSZ)"Scroll", (PFNWP)ScrollWndProc, CS_SIZEREDRAW, 0)) {
    LogLine("WinRegisterClass failed");
    return 1;
  }
  WinLoadString(hab, NULLHANDLE, STR_TITLE, sizeof(szTitle), szTitle);
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrameFlags, (PSZ)"Scroll", (PSZ)szTitle, 0L,
                                 (HMODULE)0, ID_SCROLL, &hwndClient);
  if (!hwndFrame) {
    LogLine("WinCreateStdWindow failed");
    return 1;
  }
  WinSetWindowPos(hwndFrame, HWND_TOP, 40, 40, 320, 200, SWP_SIZE | SWP_MOVE | SWP_ACTIVATE | SWP_SHOW);
  while (WinGetMsg(hab, &qmsg, 0L, 0, 0))
    WinDispatchMsg(hab, &qmsg);
  LogLine("message loop ended");
  WinDestroyWindow(hwndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  DosExit(EXIT_PROCESS, 0);
  return 0;
}
