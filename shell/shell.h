/* Global application state, written once at start-up by the main thread. */
#ifndef SHELL_H
#define SHELL_H

#include <os2.h>

extern HAB hab;
extern HMQ hmq;
extern HWND hwndFrame;
extern HWND hwndClient;
extern CHAR windowTitle[50];
extern CHAR profileName[50];
extern CHAR keyLibraryName[50];

/* Generate keys: runs the key dialog on selectedKeys, owned by hwndOwner. */
VOID GenerateKeys(HWND hwndOwner);

/* Help (help.cpp). */
VOID HelpInit(VOID);
VOID HelpDestroy(VOID);
VOID HelpMenuUpdate(USHORT idMenu, HWND hwndMenu);
VOID HelpCommand(USHORT idCommand);
MRESULT EXPENTRY ProductInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
