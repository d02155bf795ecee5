/* A dialog with a list box and entry fields and no main window: the list is filled when the
 * dialog starts, the name field has the focus, and OK (or Enter on a colour) reports what was
 * typed and chosen. */
#define INCL_WIN
#include <os2.h>

#include "entry.h"
#include "pmlog.h"

static PCSZ colours[] = { "Red", "Green", "Blue", "Yellow" };

static VOID Report(HWND hwnd)
{
  CHAR name[32], city[32], colour[32] = "";
  SHORT selected;

  WinQueryDlgItemText(hwnd, IDE_NAME, sizeof(name), name);
  WinQueryDlgItemText(hwnd, IDE_CITY, sizeof(city), city);
  selected = (SHORT)SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDL_COLOUR, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
  if (selected != LIT_NONE)
    WinSendDlgItemMsg(hwnd, IDL_COLOUR, LM_QUERYITEMTEXT, MPFROM2SHORT(selected, sizeof(colour)), MPFROMP(colour));
  LogLine("name \"%s\" city \"%s\" colour %d \"%s\"", name, city, selected, colour);
}

static MRESULT EXPENTRY EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  ULONG i;

  switch (msg) {
  case WM_INITDLG:
    LogMessage("dialog", msg, mp1, mp2);
    for (i = 0; i < sizeof(colours) / sizeof(colours[0]); i++)
      WinSendDlgItemMsg(hwnd, IDL_COLOUR, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(colours[i]));
    LogLine("list box holds %d items",
            (SHORT)SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDL_COLOUR, LM_QUERYITEMCOUNT, 0, 0)));
    WinSendDlgItemMsg(hwnd, IDL_COLOUR, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    WinSendDlgItemMsg(hwnd, IDE_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(20), 0);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDE_NAME));
    return (MRESULT)TRUE; /* the focus is set */
  case WM_CONTROL:
    LogMessage("dialog", msg, mp1, mp2);
    /* Enter or a double click on a colour is OK. */
    if (SHORT1FROMMP(mp1) == IDL_COLOUR && SHORT2FROMMP(mp1) == LN_ENTER)
      WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    return 0;
  case WM_COMMAND:
    LogMessage("dialog", msg, mp1, mp2);
    if (SHORT1FROMMP(mp1) == DID_OK)
      Report(hwnd);
    WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

int main(VOID)
{
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ULONG result;

  if (!hmq) {
    LogLine("WinCreateMsgQueue failed");
    return 1;
  }
  result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, EntryProc, NULLHANDLE, IDD_ENTRY, NULL);
  LogLine("WinDlgBox returned %lu", (unsigned long)result);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
