/* The program: start-up, the message loop, shut-down and the client window. */
#ifndef STARTUP_H
#define STARTUP_H

#include <os2.h>

/* Runs the program from start-up to shut-down; returns the process exit code. */
LONG TarnvelMain(VOID);

MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
