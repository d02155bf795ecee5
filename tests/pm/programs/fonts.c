/* Logical fonts: each paint makes a few under local identifiers, selects them in turn and
 * writes a line in each, then deletes them; an outline font is sized by the character box.
 * The space's attributes are saved around the lot and put back after. */
#define INCL_WIN
#define INCL_GPI
#define INCL_DOSPROCESS
#include <os2.h>

#include <stdio.h>
#include <string.h>

#include "fonts.h"
#include "pmlog.h"

#define LCID_LABEL 1L
#define LCID_BOLD 2L
#define LCID_BIG 3L
#define LCID_SCALED 4L

static HAB hab;
static BOOL fLogged;

static LONG CreateFont(HPS hps, LONG lcid, PCSZ pszFace, LONG lHeight, USHORT fsSelection, USHORT fsFontUse)
{
  FATTRS fat;
  LONG lMatch;

  memset(&fat, 0, sizeof(fat));
  fat.usRecordLength = sizeof(fat);
  fat.fsSelection = fsSelection;
  strncpy(fat.szFacename, pszFace, FACESIZE - 1);
  fat.lMaxBaselineExt = lHeight;
  fat.fsFontUse = fsFontUse;
  lMatch = GpiCreateLogFont(hps, NULL, lcid, &fat);
  if (!fLogged)
    LogLine("client font %ld \"%s\" = %s", (long)lcid, pszFace,
            lMatch == FONT_MATCH ? "FONT_MATCH" : lMatch == FONT_DEFAULT ? "FONT_DEFAULT" : "GPI_ERROR");
  return lMatch;
}

/* Writes a line at y in the set lcid; answers the line's height. */
static LONG WriteLine(HPS hps, LONG lcid, LONG y, PCSZ pszText)
{
  FONTMETRICS fm;
  POINTL ptl;
  POINTL aptl[TXTBOX_COUNT];

  GpiSetCharSet(hps, lcid);
  GpiQueryFontMetrics(hps, sizeof(fm), &fm);
  GpiQueryTextBox(hps, (LONG)strlen(pszText), (PCH)pszText, TXTBOX_COUNT, aptl);
  ptl.x = 10;
  ptl.y = y + fm.lMaxDescender;
  GpiCharStringAt(hps, &ptl, (LONG)strlen(pszText), pszText);
  if (!fLogged)
    LogLine("client set %ld height %ld width %ld advance %ld%s%s", (long)lcid, (long)fm.lMaxBaselineExt,
            (long)fm.lAveCharWidth, (long)aptl[TXTBOX_CONCAT].x, (fm.fsSelection & FM_SEL_BOLD) ? " bold" : "",
            (fm.fsDefn & FM_DEFN_OUTLINE) ? " outline" : "");
  return fm.lMaxBaselineExt;
}

static VOID Paint(HWND hwnd)
{
  RECTL rcl;
  SIZEF sizfx;
  LONG y;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, NULL);

  WinQueryWindowRect(hwnd, &rcl);
  WinFillRect(hps, &rcl, CLR_WHITE);
  GpiSavePS(hps);
  GpiSetColor(hps, CLR_DARKBLUE);
  CreateFont(hps, LCID_LABEL, "", 0, 0, 0);
  CreateFont(hps, LCID_BOLD, "System", 0, FATTR_SEL_BOLD, 0);
  CreateFont(hps, LCID_BIG, "No Such Face", 30, FATTR_SEL_ITALIC, 0);
  CreateFont(hps, LCID_SCALED, "System", 0, 0, FATTR_FONTUSE_OUTLINE);
  sizfx.cx = MAKEFIXED(14, 0);
  sizfx.cy = MAKEFIXED(24, 0);
  GpiSetCharBox(hps, &sizfx);
  y = rcl.yTop - 4;
  y -= WriteLine(hps, LCID_LABEL, y - 12, "The default font") + 4;
  y -= WriteLine(hps, LCID_BOLD, y - 12, "Bold") + 4;
  y -= WriteLine(hps, LCID_BIG, y - 30, "Larger, slanted") + 4;
  WriteLine(hps, LCID_SCALED, y - 24, "Scaled");
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, LCID_ALL);
  GpiRestorePS(hps, -1);
  if (!fLogged)
    LogLine("client sets left %ld colour restored %s", (long)GpiQueryNumberSetIds(hps),
            GpiQueryColor(hps) == CLR_DEFAULT ? "yes" : "no");
  fLogged = TRUE;
  WinEndPaint(hps);
}

static MRESULT EXPENTRY FontsWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  switch (msg) {
  case WM_CREATE:
  case WM_CLOSE:
  case WM_DESTROY:
    LogMessage("client", msg, mp1, mp2);
    break;
  case WM_ERASEBACKGROUND:
    return (MRESULT)TRUE;
  case WM_PAINT:
    Paint(hwnd);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main(VOID)
{
  HMQ hmq;
  QMSG qmsg;
  HWND hwndFrame, hwndClient;
  ULONG flFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_SHELLPOSITION | FCF_TASKLIST;
  CHAR szTitle[32];

  hab = WinInitialize(0);
  hmq = WinCreateMsgQueue(hab, 0);
  if (!hmq) {
    LogLine("WinCreateMsgQueue failed");
    return 1;
  }
  if (!WinRegisterClass(hab, (PSZ)"Fonts", (PFNWP)FontsWndProc, CS_SIZEREDRAW, 0)) {
    LogLine("WinRegisterClass failed");
    return 1;
  }
  WinLoadString(hab, NULLHANDLE, STR_TITLE, sizeof(szTitle), szTitle);
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrameFlags, (PSZ)"Fonts", (PSZ)szTitle, 0L,
                                 (HMODULE)0, ID_FONTS, &hwndClient);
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
