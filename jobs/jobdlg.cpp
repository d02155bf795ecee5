/* The Encrypt file and Decrypt file dialogs: they name the files, choose the
 * keys, start the worker, show what it posts and stop it. */
#include "jobdlg.h"

#include <stdio.h>
#include <string.h>

#include "genkeys.h"
#include "tarnvel.h"
#include "crypt_dec.h"
#include "crypt_enc.h"
#include "transfer.h"
#include "globals.h"
#include "main_res.h"

#define NAME_LIMIT 100 /* characters of a name; the job record holds them and a zero */

/* What tells the twins apart. */
typedef struct _JOBDLGDEF {
  USHORT idTarget, idSource, idFileList, idCancel, idStart, idSelectedKeys;
  USHORT idStatus, idStatusLabel, idStop, idBar, idPercent;
  ULONG idFileDlgTitle, idFileDlgName;
  PCSZ commencing;
  PCSZ cancelled;
  PCSZ sameFile;
  PFNTHREAD worker;
  BOOL decrypt;
} JOBDLGDEF;

static const JOBDLGDEF encryptDef = {ENC_TARGET, ENC_SOURCE, ENC_FILE_LIST, ENC_CANCEL, ENC_START, ENC_SELECTED_KEYS,
                                     ENC_STATUS, ENC_STATUS_LABEL, ENC_STOP, ENC_BAR, ENC_PERCENT,
                                     STR_ENCRYPT_FILEDLG_TITLE, STR_ENCRYPT_FILEDLG_NAME, "Commencing encryption", "Encryption cancelled",
                                     "The encrypted file cannot replace the file to encrypt. Choose another name for it.",
                                     EncryptThread, FALSE};

static const JOBDLGDEF decryptDef = {DEC_TARGET, DEC_SOURCE, DEC_FILE_LIST, DEC_CANCEL, DEC_START, DEC_SELECTED_KEYS,
                                     DEC_STATUS, DEC_STATUS_LABEL, DEC_STOP, DEC_BAR, DEC_PERCENT,
                                     STR_DECRYPT_FILEDLG_TITLE, STR_DECRYPT_FILEDLG_NAME, "Commencing decryption", "Decryption cancelled",
                                     "The decrypted file cannot replace the file to decrypt. Choose another name for it.",
                                     DecryptThread, TRUE};

static const CHAR overwriteText[] = "File already exists.  Overwrite it";
static const CHAR noKeysText[] = "No keys are selected. Generate keys first, or choose One time keys.";
static const CHAR longNameText[] =
    "The name of the chosen file is longer than 100 bytes. Choose a file with a shorter name.";
static const CHAR dropOneFileText[] = "Drop a single file here, not several files or a folder.";
static const CHAR titleError[] = "Error";

/* Dialog state shared by both procedures; only one job dialog exists at a time. */
static HWND hwndSourceField;
static HWND hwndTargetField;
/* The controls the job messages change, found once: a job posts to them for every chunk. */
static HWND hwndStatusField;
static HWND hwndBarField;
static LONG sourceLength;
static LONG targetLength;
static BOOL jobRunning;
/* What the bar and the number show: the worker posts a percentage for every chunk, and most
 * posts repeat the last one. */
static ULONG shownPercent;
static RECTL shownBar;
static BOOL progressShown;

/* Raised frame round the bar control and a pale grey inside. */
static VOID DrawEmptyBar(HWND hwnd, const JOBDLGDEF* def)
{
  HWND hwndBar = WinWindowFromID(hwnd, def->idBar);
  RECTL rcl;
  HPS hps;

  WinQueryWindowRect(hwndBar, &rcl);
  hps = WinGetPS(hwndBar);
  WinDrawBorder(hps, &rcl, 1, 1, SYSCLR_BUTTONDARK, SYSCLR_BUTTONMIDDLE, DB_RAISED);
  WinInflateRect(hab, &rcl, -1, -1);
  WinFillRect(hps, &rcl, CLR_PALEGRAY);
  WinReleasePS(hps);
  progressShown = FALSE;
}

static VOID DrawProgress(HWND hwnd, const JOBDLGDEF* def, ULONG percent)
{
  HWND hwndBar = hwndBarField;
  RECTL rcl;
  HPS hps;
  double scale;
  LONG edge;

  WinQueryWindowRect(hwndBar, &rcl);
  /* The same percentage on a bar of the same size draws what is there already. */
  if (progressShown && percent == shownPercent && rcl.xRight == shownBar.xRight && rcl.yTop == shownBar.yTop)
    return;
  progressShown = TRUE;
  shownPercent = percent;
  shownBar = rcl;
  WinSetDlgItemShort(hwnd, def->idPercent, (USHORT)percent, FALSE);
  scale = (double)(rcl.xRight - 1) / 100.0;
  edge = (LONG)((double)percent * scale);
  hps = WinGetPS(hwndBar);
  WinDrawBorder(hps, &rcl, 1, 1, SYSCLR_BUTTONDARK, SYSCLR_BUTTONMIDDLE, DB_RAISED);
  WinInflateRect(hab, &rcl, -1, -1);
  rcl.xRight = edge;
  WinFillRect(hps, &rcl, SYSCLR_ACTIVETITLE);
  WinReleasePS(hps);
}

/* Start is enabled exactly when both names hold text, and never while a job runs. */
static VOID ApplyNameRule(HWND hwnd, const JOBDLGDEF* def)
{
  if (!jobRunning)
    WinEnableControl(hwnd, def->idStart, sourceLength > 0 && targetLength > 0);
}

static VOID ReadNameLengths(VOID)
{
  sourceLength = WinQueryWindowTextLength(hwndSourceField);
  targetLength = WinQueryWindowTextLength(hwndTargetField);
}

/* The source named by File list or by a drop. A cut name could name another
 * file: refuse it whole. */
static VOID TakeSourceName(HWND hwnd, PCSZ name)
{
  if (strlen(name) > NAME_LIMIT) {
    WinMessageBox(HWND_DESKTOP, hwnd, longNameText, titleError, 0, MB_OK | MB_WARNING);
    return;
  }
  strcpy(transferJob.sourceName, name);
  WinSetWindowText(hwndSourceField, transferJob.sourceName);
}

/* The file dialog lists string 6's files in the folder of the name in the
 * source field, else in the default folder of the settings. */
static VOID StartingName(const JOBDLGDEF* def, PSZ fullFile, ULONG size)
{
  CHAR name[NAME_LIMIT + 1];
  CHAR pattern[CCHMAXPATH];
  PSZ cut;

  pattern[0] = '\0';
  WinLoadString(hab, NULLHANDLE, def->idFileDlgName, sizeof(pattern), pattern);
  name[0] = '\0';
  WinQueryWindowText(hwndSourceField, sizeof(name), name);
  cut = strrchr(name, '\\');
  if (cut != NULL) {
    cut[1] = '\0';
    snprintf(fullFile, size, "%s%s", name, pattern);
  } else {
    snprintf(fullFile, size, "%s:%s\\%s", settings.drive, settings.path, pattern);
  }
}

/* File list: the standard file dialog picks the source. */
static VOID SelectSourceFile(HWND hwnd, const JOBDLGDEF* def)
{
  FILEDLG fileDlg;
  CHAR title[50];
  HWND hwndFileDlg;

  memset(&fileDlg, 0, sizeof(fileDlg));
  fileDlg.cbSize = sizeof(FILEDLG);
  fileDlg.fl = FDS_CENTER | FDS_HELPBUTTON | FDS_OPEN_DIALOG;
  title[0] = '\0';
  WinLoadString(hab, NULLHANDLE, def->idFileDlgTitle, sizeof(title), title);
  fileDlg.pszTitle = title;
  StartingName(def, fileDlg.szFullFile, sizeof(fileDlg.szFullFile));

  hwndFileDlg = WinFileDlg(HWND_DESKTOP, hwnd, &fileDlg);
  if (hwndFileDlg == NULLHANDLE || fileDlg.lReturn != DID_OK)
    return;
  TakeSourceName(hwnd, fileDlg.szFullFile);
}

/* A file dropped on the dialog is taken as File list takes a chosen one. */
static VOID DropSourceFile(HWND hwnd, const DROPFILES* drop)
{
  if (drop->cFiles != 1 || drop->cDirectories != 0) {
    WinMessageBox(HWND_DESKTOP, hwnd, dropOneFileText, titleError, 0, MB_OK | MB_WARNING);
    return;
  }
  TakeSourceName(hwnd, drop->szFullFile);
}

static MRESULT InitJobDialog(HWND hwnd, const JOBDLGDEF* def)
{
  HEV hev = NULLHANDLE;

  transferJob.hwndDialog = hwnd;
  hwndSourceField = WinWindowFromID(hwnd, def->idSource);
  hwndTargetField = WinWindowFromID(hwnd, def->idTarget);
  hwndStatusField = WinWindowFromID(hwnd, def->idStatus);
  hwndBarField = WinWindowFromID(hwnd, def->idBar);
  targetLength = 0;
  sourceLength = 0;
  jobRunning = FALSE;
  DrawEmptyBar(hwnd, def);

  /* The first job dialog of the process creates the semaphore; later ones find
   * the name taken and keep the handle created first. */
  strcpy(transferJob.stopSemName, "\\SEM32\\stopFlag");
  if (DosCreateEventSem(transferJob.stopSemName, &hev, 0, FALSE) == NO_ERROR)
    transferJob.hevStop = hev;

  WinSendDlgItemMsg(hwnd, def->idSelectedKeys, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  WinSendMsg(hwndSourceField, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_LIMIT), MPVOID);
  WinSendMsg(hwndTargetField, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_LIMIT), MPVOID);

  if (!def->decrypt) {
    WinEnableControl(hwnd, def->idStart, FALSE);
    snprintf(transferJob.targetName, sizeof(transferJob.targetName), "%s:%s\\UNTITLED.%s", settings.drive,
             settings.path, settings.extension);
    WinSetWindowText(hwndTargetField, transferJob.targetName);
  } else {
    snprintf(transferJob.sourceName, sizeof(transferJob.sourceName), "%s:%s\\UNTITLED.%s", settings.drive,
             settings.path, settings.extension);
    WinSetWindowText(hwndSourceField, transferJob.sourceName);
    snprintf(transferJob.targetName, sizeof(transferJob.targetName), "%s:%s\\Decrypt", settings.drive,
             settings.path);
    WinSetWindowText(hwndTargetField, transferJob.targetName);
  }
  WinSetFocus(HWND_DESKTOP, hwndSourceField);
  return (MRESULT)TRUE;
}

static APIRET OpenForCheck(PCSZ name, ULONG share, PHFILE phf)
{
  ULONG action = 0;

  return DosOpen(name, phf, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                 share | OPEN_ACCESS_READONLY, NULL);
}

/* Whether the target is the source's file under any of its names (a link, another spelling):
 * once the source is held with sharing denied, as the worker holds it, the target that could
 * be opened before cannot be any more. */
static BOOL TargetIsSource(VOID)
{
  HFILE hfSource = NULLHANDLE;
  HFILE hf = NULLHANDLE;
  APIRET rc;

  if (OpenForCheck(transferJob.targetName, OPEN_SHARE_DENYNONE, &hf) != NO_ERROR)
    return FALSE;
  DosClose(hf);
  if (OpenForCheck(transferJob.sourceName, OPEN_SHARE_DENYREADWRITE, &hfSource) != NO_ERROR)
    return FALSE;
  rc = OpenForCheck(transferJob.targetName, OPEN_SHARE_DENYNONE, &hf);
  if (rc == NO_ERROR)
    DosClose(hf);
  DosClose(hfSource);
  return rc == ERROR_SHARING_VIOLATION;
}

/* Asks before an existing target is replaced, naming it; FALSE when the user says No, or
 * when the target is the source itself, which is told first. */
static BOOL ConfirmOverwrite(HWND hwnd, const JOBDLGDEF* def)
{
  HFILE hf = NULLHANDLE;
  ULONG action = 0;
  CHAR question[256 + sizeof(transferJob.targetName)];

  if (TargetIsSource()) {
    snprintf(question, sizeof(question), "%s\n\n%s", def->sameFile, transferJob.targetName);
    WinMessageBox(HWND_DESKTOP, hwnd, question, titleError, 0, MB_OK | MB_WARNING);
    return FALSE;
  }
  if (DosOpen(transferJob.targetName, &hf, &action, 0, FILE_NORMAL,
              OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READONLY,
              NULL) != NO_ERROR)
    return TRUE;
  DosClose(hf);
  snprintf(question, sizeof(question), "%s\n\n%s", overwriteText, transferJob.targetName);
  return WinMessageBox(HWND_DESKTOP, hwnd, question, titleError, 0, MB_YESNO | MB_WARNING) != MBID_NO;
}

/* The job's key set: the selected keys, else the default keys; then, for
 * one-time keys, the key library's dialog on that copy. */
static VOID ChooseKeys(HWND hwnd, const JOBDLGDEF* def)
{
  HMODULE hmod = NULLHANDLE;

  if (selectedKeys.valid == 1)
    memcpy(&workingKeys, &selectedKeys, sizeof(KeySet));
  else
    memcpy(&workingKeys, &defaultKeys, sizeof(KeySet));
  if (WinQueryButtonCheckstate(hwnd, def->idSelectedKeys) == 0) {
    cryptDll_GrkInit(&workingKeys, hab);
    if (DosQueryModuleHandle(keyLibraryName, &hmod) == NO_ERROR)
      WinDlgBox(HWND_DESKTOP, hwnd, cryptGenRand_dllFunc, hmod, DLG_GENKEYS, NULL);
  }
}

static MRESULT StartJob(HWND hwnd, const JOBDLGDEF* def)
{
  ULONG postCount = 0;

  if (jobRunning)
    return (MRESULT)TRUE;
  DosResetEventSem(transferJob.hevStop, &postCount);
  DrawEmptyBar(hwnd, def);
  WinQueryWindowText(hwndSourceField, NAME_LIMIT + 1, transferJob.sourceName);
  WinQueryWindowText(hwndTargetField, NAME_LIMIT + 1, transferJob.targetName);
  if (!ConfirmOverwrite(hwnd, def))
    return (MRESULT)TRUE;
  ChooseKeys(hwnd, def);
  /* A job on a cleared key set would write a file anyone can read. */
  if (workingKeys.valid != 1) {
    WinMessageBox(HWND_DESKTOP, hwnd, noKeysText, titleError, 0, MB_OK | MB_WARNING);
    return (MRESULT)TRUE;
  }

  WinPostMsg(hwnd, WM_JOB_PROGRESS, MPFROMLONG(0), MPVOID);
  WinPostMsg(hwnd, WM_JOB_STARTED, MPVOID, MPVOID);
  WinShowWindow(WinWindowFromID(hwnd, def->idStatusLabel), TRUE);
  WinPostMsg(hwnd, WM_JOB_STATUS, MPFROMP(def->commencing), MPVOID);
  WinShowWindow(WinWindowFromID(hwnd, def->idStatus), TRUE);
  WinShowWindow(WinWindowFromID(hwnd, def->idStop), TRUE);
  transferJob.targetState = TARGET_UNKNOWN;
  transferJob.tidWorker = 0;
  DosCreateThread(&transferJob.tidWorker, def->worker, 0, CREATE_READY | STACK_SPARSE, 4096);
  return (MRESULT)TRUE;
}

static MRESULT StopJob(HWND hwnd, const JOBDLGDEF* def)
{
  TID tid = transferJob.tidWorker;

  if (!jobRunning)
    return (MRESULT)TRUE;
  DosPostEventSem(transferJob.hevStop);
  if (tid != 0)
    DosWaitThread(&tid, DCWW_WAIT);
  WinPostMsg(hwnd, WM_JOB_STATUS, MPFROMP(def->cancelled), MPVOID);
  WinPostMsg(hwnd, WM_JOB_FINISHED, MPVOID, MPVOID);
  /* With "Remove incomplete files" the worker has dropped a stopped job's output itself, so
   * the name keeps the file that stood there, if any; nothing is left to delete here. */
  return (MRESULT)TRUE;
}

VOID EndRunningJob(VOID)
{
  TID tid = transferJob.tidWorker;

  /* A worker that has ended already is not waited for. */
  if (tid == 0)
    return;
  transferJob.endingProgram = TRUE;
  DosPostEventSem(transferJob.hevStop);
  DosWaitThread(&tid, DCWW_WAIT);
}

static VOID SetJobButtons(HWND hwnd, const JOBDLGDEF* def, BOOL running)
{
  WinEnableControl(hwnd, def->idStart, !running);
  WinEnableControl(hwnd, def->idFileList, !running);
  WinEnableControl(hwnd, def->idCancel, !running);
  WinEnableControl(hwnd, def->idStop, running);
}

static MRESULT JobDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const JOBDLGDEF* def)
{
  USHORT id;

  switch (msg) {
    case WM_INITDLG:
      return InitJobDialog(hwnd, def);

    case WM_COMMAND:
      id = SHORT1FROMMP(mp1);
      if (id == def->idFileList) {
        SelectSourceFile(hwnd, def);
        ReadNameLengths();
        ApplyNameRule(hwnd, def);
        return (MRESULT)TRUE;
      }
      if (id == def->idCancel) {
        if (!jobRunning)
          WinDismissDlg(hwnd, def->idCancel);
        return (MRESULT)TRUE;
      }
      if (id == def->idStart)
        return StartJob(hwnd, def);
      if (id == def->idStop)
        return StopJob(hwnd, def);
      /* Esc and Close arrive as DID_CANCEL: swallowed, only Cancel ends the dialog. */
      return (MRESULT)FALSE;

    case WM_DROPFILES:
      /* Like File list, not while a job runs. */
      if (jobRunning)
        return (MRESULT)FALSE;
      DropSourceFile(hwnd, (const DROPFILES*)PVOIDFROMMP(mp1));
      ReadNameLengths();
      ApplyNameRule(hwnd, def);
      return (MRESULT)TRUE;

    case WM_CONTROL:
      id = SHORT1FROMMP(mp1);
      if (SHORT2FROMMP(mp1) == EN_CHANGE && (id == def->idSource || id == def->idTarget)) {
        if (id == def->idSource)
          sourceLength = WinQueryWindowTextLength(hwndSourceField);
        else
          targetLength = WinQueryWindowTextLength(hwndTargetField);
        ApplyNameRule(hwnd, def);
      }
      return (MRESULT)FALSE;

    case WM_JOB_STARTED:
      jobRunning = TRUE;
      SetJobButtons(hwnd, def, TRUE);
      return (MRESULT)TRUE;

    case WM_JOB_FINISHED:
      jobRunning = FALSE;
      SetJobButtons(hwnd, def, FALSE);
      return (MRESULT)TRUE;

    case WM_JOB_STATUS:
      WinSetWindowText(hwndStatusField, (PCSZ)PVOIDFROMMP(mp1));
      return (MRESULT)TRUE;

    case WM_JOB_MESSAGE:
      WinMessageBox(HWND_DESKTOP, hwnd, (PCSZ)PVOIDFROMMP(mp1), (PCSZ)PVOIDFROMMP(mp2), 0, MB_OK | MB_WARNING);
      return (MRESULT)TRUE;

    case WM_JOB_PROGRESS:
      DrawProgress(hwnd, def, LONGFROMMP(mp1));
      return (MRESULT)TRUE;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY EncryptDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  return JobDlgProc(hwnd, msg, mp1, mp2, &encryptDef);
}

MRESULT EXPENTRY DecryptDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  return JobDlgProc(hwnd, msg, mp1, mp2, &decryptDef);
}
