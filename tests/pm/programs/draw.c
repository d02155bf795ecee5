/* Double-buffered drawing: each paint draws a rounded box, a circle crossed by an XOR line,
 * markers, a star filled as an area, text and a box in a colour of a loaded table into a
 * memory bitmap, copies it into the window with GpiBitBlt and reads some pels back. A status
 * line takes its colour from a presentation parameter, its background from the client's. */
#define INCL_WIN
#define INCL_GPI
#include <os2.h>

#include <string.h>

#include "draw.h"
#include "pmlog.h"

#define ORANGE 16L

static HAB hab;

static VOID DrawPicture(HPS hps, LONG cx, LONG cy)
{
  RECTL rcl;
  POINTL pt, corner;
  POINTL markers[2];
  POINTL star[5] = {{332, 20}, {302, 52}, {338, 52}, {308, 20}, {320, 70}};
  LONG orange = 0xff8000;

  WinSetRect(hab, &rcl, 0, 0, cx, cy);
  WinFillRect(hps, &rcl, CLR_WHITE);

  /* A rounded box, hatched inside. */
  GpiSetColor(hps, CLR_DARKCYAN);
  GpiSetPattern(hps, PATSYM_DIAG1);
  pt.x = 10;
  pt.y = 10;
  GpiMove(hps, &pt);
  corner.x = 110;
  corner.y = 70;
  GpiBox(hps, DRO_OUTLINEFILL, &corner, 20, 20);
  GpiSetPattern(hps, PATSYM_SOLID);

  /* A circle, and a line across it that inverts what it crosses. */
  GpiSetColor(hps, CLR_RED);
  pt.x = 170;
  pt.y = 45;
  GpiMove(hps, &pt);
  GpiFullArc(hps, DRO_OUTLINEFILL, MAKEFIXED(30, 0));
  GpiSetMix(hps, FM_XOR);
  GpiSetColor(hps, CLR_WHITE);
  pt.x = 130;
  GpiMove(hps, &pt);
  pt.x = 210;
  GpiLine(hps, &pt);
  GpiSetMix(hps, FM_OVERPAINT);

  GpiSetColor(hps, CLR_BLUE);
  GpiSetMarker(hps, MARKSYM_PLUS);
  markers[0].x = 230;
  markers[0].y = 20;
  markers[1].x = 250;
  markers[1].y = 40;
  GpiPolyMarker(hps, 2, markers);

  GpiCreateLogColorTable(hps, 0, LCOLF_CONSECRGB, ORANGE, 1, &orange);
  GpiSetColor(hps, ORANGE);
  pt.x = 230;
  pt.y = 60;
  GpiMove(hps, &pt);
  corner.x = 280;
  corner.y = 90;
  GpiBox(hps, DRO_FILL, &corner, 0, 0);

  /* A star filled by the winding rule, its boundary drawn. */
  GpiSetColor(hps, CLR_DARKPINK);
  GpiBeginArea(hps, BA_BOUNDARY | BA_WINDING);
  pt.x = 320;
  pt.y = 70;
  GpiMove(hps, &pt);
  GpiPolyLine(hps, 5, star);
  GpiEndArea(hps);

  GpiSetColor(hps, CLR_BLACK);
  pt.x = 10;
  pt.y = 80;
  GpiCharStringAt(hps, &pt, 6, "Drawn.");
}

static LONG PelAt(HPS hps, LONG x, LONG y)
{
  POINTL pt;
  pt.x = x;
  pt.y = y;
  return GpiQueryPel(hps, &pt);
}

static VOID Paint(HWND hwnd)
{
  RECTL rcl;
  SIZEL size;
  BITMAPINFOHEADER2 bmih;
  LONG formats[2];
  POINTL copy[3];
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
  HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, NULL, NULLHANDLE);
  HPS hpsMem;
  HBITMAP hbm;

  WinQueryWindowRect(hwnd, &rcl);
  size.cx = rcl.xRight;
  size.cy = rcl.yTop;
  hpsMem = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC);
  GpiQueryDeviceBitmapFormats(hpsMem, 2, formats);
  memset(&bmih, 0, sizeof bmih);
  bmih.cbFix = sizeof bmih;
  bmih.cx = (ULONG)size.cx;
  bmih.cy = (ULONG)size.cy;
  bmih.cPlanes = (USHORT)formats[0];
  bmih.cBitCount = (USHORT)formats[1];
  hbm = GpiCreateBitmap(hpsMem, &bmih, 0, NULL, NULL);
  GpiSetBitmap(hpsMem, hbm);
  DrawPicture(hpsMem, size.cx, size.cy);

  copy[0].x = 0;
  copy[0].y = 0;
  copy[1].x = size.cx;
  copy[1].y = size.cy;
  copy[2].x = 0;
  copy[2].y = 0;
  if (GpiBitBlt(hps, hpsMem, 3, copy, ROP_SRCCOPY, BBO_IGNORE) != GPI_OK)
    LogLine("GpiBitBlt failed");
  LogLine("client pels box %ld circle %ld crossed %ld marker %ld star %ld", (long)PelAt(hps, 60, 10),
          (long)PelAt(hps, 170, 30), (long)PelAt(hps, 170, 45), (long)PelAt(hps, 250, 43), (long)PelAt(hps, 320, 40));
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, NULL);
  LogLine("client orange %06lx", (unsigned long)PelAt(hps, 250, 75));

  GpiSetBitmap(hpsMem, NULLHANDLE);
  GpiDeleteBitmap(hbm);
  GpiDestroyPS(hpsMem);
  DevCloseDC(hdc);
  WinEndPaint(hps);
}

static MRESULT EXPENTRY DrawProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  struct {
    ULONG cb;
    ULONG id;
    ULONG cbValue;
    ULONG value;
  } green = {3 * sizeof(ULONG), PP_FOREGROUNDCOLOR, sizeof(ULONG), 0x006400};
  ULONG background = 0xe0e0ff, found = 0, value = 0;
  CHAR status[64];
  HWND hwndStatus;

  switch (msg) {
  case WM_CREATE:
    LogMessage("client", msg, mp1, mp2);
    WinLoadString(hab, NULLHANDLE, STR_STATUS, sizeof status, status);
    hwndStatus = WinCreateWindow(hwnd, WC_STATIC, status, WS_VISIBLE | SS_TEXT | DT_LEFT, 10, 100, 300, 16, hwnd,
                                 HWND_TOP, ID_STATUS, NULL, &green);
    WinSetPresParam(hwnd, PP_BACKGROUNDCOLOR, sizeof background, &background);
    if (WinQueryPresParam(hwndStatus, PP_BACKGROUNDCOLOR, 0, &found, sizeof value, &value, 0))
      LogLine("status found %lu %06lx", (unsigned long)found, (unsigned long)value);
    if (WinQueryPresParam(hwndStatus, PP_BACKGROUNDCOLOR, 0, &found, sizeof value, &value, QPF_NOINHERIT) == 0)
      LogLine("status has no background of its own");
    return 0;
  case WM_PRESPARAMCHANGED:
    LogLine("client WM_PRESPARAMCHANGED %lu", (unsigned long)LONGFROMMP(mp1));
    break;
  case WM_ERASEBACKGROUND:
    return (MRESULT)TRUE;
  case WM_PAINT:
    Paint(hwnd);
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
  HMQ hmq;
  QMSG qmsg;
  HWND hwndFrame, hwndClient;
  ULONG flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_TASKLIST;
  CHAR title[64];

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) {
    LogLine("WinCreateMsgQueue failed");
    return 1;
  }
  if (!WinRegisterClass(hab, "Draw", DrawProc, CS_SIZEREDRAW, 0)) {
    LogLine("WinRegisterClass failed");
    return 1;
  }
  WinLoadString(hab, NULLHANDLE, STR_TITLE, sizeof(title), title);
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, "Draw", title, 0, NULLHANDLE, ID_DRAW, &hwndClient);
  if (!hwndFrame) {
    LogLine("WinCreateStdWindow failed");
    return 1;
  }
  WinSetWindowPos(hwndFrame, HWND_TOP, 100, 100, 360, 180, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
    WinDispatchMsg(hab, &qmsg);
  LogLine("message loop ended");
  WinDestroyWindow(hwndFrame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
