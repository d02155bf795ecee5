#include "shell.h"

/* Placeholder until help is written: the program runs without a help instance. */
VOID HelpInit(VOID) {}
VOID HelpDestroy(VOID) {}
VOID HelpMenuUpdate(USHORT, HWND) {}
VOID HelpCommand(USHORT) {}
MRESULT EXPENTRY ProductInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
