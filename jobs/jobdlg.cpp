#include "jobdlg.h"

/* Placeholder until the job dialogs are written. */
MRESULT EXPENTRY EncryptDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY DecryptDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
