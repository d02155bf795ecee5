/* The job record shared by the job dialogs and the worker, and the job messages. */
#ifndef TRANSFER_H
#define TRANSFER_H

#include <os2.h>

#include "failtext.h"

#define WM_JOB_STARTED (WM_USER + 1)
#define WM_JOB_FINISHED (WM_USER + 2)
#define WM_JOB_STATUS (WM_USER + 3)
#define WM_JOB_MESSAGE (WM_USER + 4)
#define WM_JOB_PROGRESS (WM_USER + 5)

#define CHUNK_SIZE 4096
#define CRYPT_BUFFER_SIZE 4112

typedef struct _TransferJob {
  HWND hwndDialog;
  CHAR sourceName[104];
  CHAR targetName[104];
  CHAR outputName[CCHMAXPATH]; /* the file the target name leads to, links followed: the
                                  worker's output replaces it */
  CHAR messageText[FAILURE_TEXT_SIZE]; /* the system's text, then the file and the reason */
  ULONGLONG bytesDone; /* 64-bit, so files of 4 GiB and more show true percentages */
  ULONGLONG fileSize;
  CHAR stopSemName[20];
  HEV hevStop;
  TID tidWorker;
  ULONG exitCode;
  ULONG targetState;    /* how the last worker left the target: TARGET_* */
  BOOL endingProgram;   /* set before hevStop is posted when the program ends: the output
                           is then handled as after a failure */
} TransferJob;

/* targetState: set by the worker when it ends without a failure; the dialog sets
 * TARGET_UNKNOWN before it starts a worker. */
#define TARGET_UNKNOWN 0
#define TARGET_COMPLETE 1
#define TARGET_INCOMPLETE 2 /* a stopped job's output took the target's name */
#define TARGET_UNCHANGED 3  /* a stopped job's output was dropped: the name holds what it held */

extern TransferJob transferJob;

VOID APIENTRY EncryptThread(ULONG arg);
VOID APIENTRY DecryptThread(ULONG arg);

#endif
