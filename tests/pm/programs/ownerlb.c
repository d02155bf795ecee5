/* A dialog as the main window, whose list box its owner draws: WM_MEASUREITEM gives the height
 * of an item, WM_DRAWITEM paints a swatch of the item's colour (its item handle) and its name.
 * The owner draws the selection itself, so it tells the list box not to invert the item. The
 * dialog runs modeless first (WinLoadDlg, in the program's own message loop), then once more
 * modal (WinDlgBox), where the dialog manager's loop must paint it too. */
#define INCL_WIN
#define INCL_GPI
#include <os2.h>

#include <string.h>

#include "ownerlb.h"
#include "pmlog.h"

#define ITEM_HEIGHT 18

static BOOL fModal;

typedef struct _COLOUR {
  PCSZ pszName;
  LONG lColor;
} COLOUR;

static const COLOUR aColours[] = {
  { "Red", CLR_RED }, { "Green", CLR_GREEN }, { "Blue", CLR_BLUE }, { "Yellow", CLR_YELLOW }
};

static VOID DrawItem(POWNERITEM poi)
{
  RECTL rclSwatch, rclText;
  LONG lColor = (LONG)poi->hItem;
  CHAR szText[32];
  BOOL fSelected = poi->fsState;

  WinFillRect(poi->hps, &poi->rclItem, fSelected ? CLR_DARKBLUE : CLR_WHITE);
  WinCopyRect(0, &rclSwatch, &poi->rclItem);
  WinInflateRect(0, &rclSwatch, -2, -2);
  rclSwatch.xRight = rclSwatch.xLeft + (rclSwatch.yTop - rclSwatch.yBottom);
  WinFillRect(poi->hps, &rclSwatch, lColor);
  WinCopyRect(0, &rclText, &poi->rclItem);
  rclText.xLeft = rclSwatch.xRight + 6;
  WinQueryLboxItemText(poi->hwnd, poi->idItem, szText, sizeof(szText));
  WinDrawText(poi->hps, -1, szText, &rclText, fSelected ? CLR_WHITE : CLR_BLACK, CLR_BACKGROUND,
              DT_LEFT | DT_VCENTER);
  LogLine("dialog WM_DRAWITEM %ld \"%s\"%s", (long)poi->idItem, szText, fSelected ? " selected" : "");
  /* Drawn as it is: the list box must not invert it. */
  poi->fsState = poi->fsStateOld = FALSE;
}

static VOID ShowChoice(HWND hwnd)
{
  HWND hwndList = WinWindowFromID(hwnd, IDL_COLOURS);
  LONG lItem = WinQueryLboxSelectedItem(hwndList);
  CHAR szName[32] = "", szLine[64];

  if (lItem != LIT_NONE)
    WinQueryLboxItemText(hwndList, lItem, szName, sizeof(szName));
  strcpy(szLine, "Chosen: ");
  strcat(szLine, szName);
  WinSetDlgItemText(hwnd, IDT_CHOSEN, szLine);
  LogLine("dialog %s", szLine);
}

static MRESULT EXPENTRY ColoursDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  HWND hwndList;
  ULONG i;

  switch (msg) {
  case WM_INITDLG:
    LogMessage("dialog", msg, mp1, mp2);
    hwndList = WinWindowFromID(hwnd, IDL_COLOURS);
    for (i = 0; i < sizeof(aColours) / sizeof(aColours[0]); i++) {
      LONG lItem = WinInsertLboxItem(hwndList, LIT_END, aColours[i].pszName);
      WinSendMsg(hwndList, LM_SETITEMHANDLE, MPFROMLONG(lItem), MPFROMLONG(aColours[i].lColor));
    }
    LogLine("list box holds %ld items", (long)WinQueryLboxCount(hwndList));
    WinSendMsg(hwndList, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    return 0;
  case WM_MEASUREITEM:
    LogLine("dialog WM_MEASUREITEM %u", SHORT1FROMMP(mp1));
    return MRFROM2SHORT(ITEM_HEIGHT, 0);
  case WM_DRAWITEM:
    if (SHORT1FROMMP(mp1) != IDL_COLOURS)
      break;
    DrawItem((POWNERITEM)PVOIDFROMMP(mp2));
    return (MRESULT)TRUE;
  case WM_CONTROL:
    if (SHORT1FROMMP(mp1) == IDL_COLOURS && SHORT2FROMMP(mp1) == LN_SELECT)
      ShowChoice(hwnd);
    if (SHORT1FROMMP(mp1) == IDL_COLOURS && SHORT2FROMMP(mp1) == LN_ENTER)
      WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    return 0;
  case WM_COMMAND:
    LogMessage("dialog", msg, mp1, mp2);
    if (COMMANDMSG(&msg)->cmd != DID_OK && COMMANDMSG(&msg)->cmd != DID_CANCEL)
      return 0;
    if (fModal)
      WinDismissDlg(hwnd, COMMANDMSG(&msg)->cmd);
    else
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

int main(VOID)
{
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  HWND hwndDlg;
  QMSG qmsg;
  ULONG ulResult;

  if (!hmq) {
    LogLine("WinCreateMsgQueue failed");
    return 1;
  }
  hwndDlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ColoursDlgProc, NULLHANDLE, IDD_COLOURS, NULL);
  if (!hwndDlg) {
    LogLine("WinLoadDlg failed");
    return 1;
  }
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
    WinDispatchMsg(hab, &qmsg);
  LogLine("message loop ended");
  WinDestroyWindow(hwndDlg);
  fModal = TRUE;
  ulResult = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ColoursDlgProc, NULLHANDLE, IDD_COLOURS, NULL);
  LogLine("modal dialog ended %lu", ulResult);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
