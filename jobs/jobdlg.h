/* The Encrypt file and Decrypt file dialogs. */
#ifndef JOBDLG_H
#define JOBDLG_H

#include <os2.h>

MRESULT EXPENTRY EncryptDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DecryptDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

/* The program ends while a job may run: its worker stops at the next chunk and handles the
 * output as after a failure; the worker has ended when this returns. */
VOID EndRunningJob(VOID);

#endif
