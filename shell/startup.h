/* The program: start-up, the message loop, shut-down and the client window. */
#ifndef STARTUP_H
#define STARTUP_H

#include <os2.h>

/* String table ids. */
#define STR_VERSION 2
#define STR_CREDIT1 3
#define STR_CREDIT2 4
#define STR_TITLE 10
#define STR_PROFILE 14
#define STR_KEYLIBRARY 15

/* Menu commands. */
#define CMD_ENCRYPT 11
#define CMD_DECRYPT 12
#define CMD_EXIT 49
#define CMD_GENKEYS 51
#define CMD_SETTINGS 52
#define CMD_HELPINDEX 111
#define CMD_GENERALHELP 112
#define CMD_USINGHELP 113
#define CMD_KEYSHELP 114
#define CMD_PRODUCTINFO 115

#define ID_MAINFRAME 1
#define DLG_GENKEYS 300
#define PANEL_KEYSHELP 2340

/* Runs the program from start-up to shut-down; returns the process exit code. */
LONG TarnvelMain(VOID);

MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
