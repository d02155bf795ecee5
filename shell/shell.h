/* The shell's own state, written once at start-up by the main thread, and its
 * procedures. The state the dialogs share lives in records/globals.h. */
#ifndef SHELL_H
#define SHELL_H

#include <os2.h>

#include "globals.h"

extern HMQ hmq;
extern HWND hwndClient;
extern CHAR windowTitle[50];

/* Posted to the client window when the program is asked to end from outside. */
#define WM_END_REQUEST (WM_USER + 20)

/* Ends the program as Exit does, from wherever the main thread is (startup.cpp). */
VOID EndProgram(VOID);

/* Generate keys: runs the key dialog on selectedKeys, owned by hwndOwner. */
VOID GenerateKeys(HWND hwndOwner);

/* Help (help.cpp). */
VOID HelpInit(VOID);
VOID HelpDestroy(VOID);
VOID HelpMenuUpdate(USHORT idMenu, HWND hwndMenu);
VOID HelpCommand(USHORT idCommand);
MRESULT EXPENTRY ProductInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
