/* The shell's own state, written once at start-up by the main thread, and its
 * procedures. The state the dialogs share lives in records/globals.h. */
#ifndef SHELL_H
#define SHELL_H

#include <os2.h>

#include "globals.h"

extern HMQ hmq;
extern HWND hwndClient;
extern CHAR windowTitle[50];

/* Generate keys: runs the key dialog on selectedKeys, owned by hwndOwner. */
VOID GenerateKeys(HWND hwndOwner);

/* Help (help.cpp). */
VOID HelpInit(VOID);
VOID HelpDestroy(VOID);
VOID HelpMenuUpdate(USHORT idMenu, HWND hwndMenu);
VOID HelpCommand(USHORT idCommand);
MRESULT EXPENTRY ProductInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
