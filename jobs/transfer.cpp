/* The transfer worker: moves one file through the cipher in chunks of 4096
 * bytes and reports to the job dialog by posting the job messages. */
#include "transfer.h"

#include <stdio.h>
#include <string.h>

#include "crypt.h"
#include "globals.h"

TransferJob transferJob;

/* The texts a worker posts; the twins differ only in these and the cipher call. */
typedef struct _TRANSFERTEXTS {
  PCSZ openFailed;
  PCSZ createFailed;
  PCSZ writeFailed;
  PCSZ pleaseWait;
  PCSZ cipherStep;
  PCSZ completion;
  BOOL encrypt;
} TRANSFERTEXTS;

/* Status texts and titles live for the whole run: the dialog reads them when it
 * handles the message, after the worker may have ended. */
static const CHAR textCreating[] = "Creating file...";
static const CHAR textReading[] = "Reading...";
static const CHAR textWriting[] = "Writing...";
static const CHAR textComplete[] = "Complete.";
static const CHAR textFailed[] = "Failed.";
static const CHAR textEncrypting[] = "Encrypting...";
static const CHAR textDecrypting[] = "Decrypting...";
static const CHAR textWaitEncrypting[] = "Please Wait. Encrypting...";
static const CHAR textWaitDecrypting[] = "Please Wait. Decrypting...";
static const CHAR titleError[] = "Error";
static const CHAR titleCompletion[] = "Completion status";

static const TRANSFERTEXTS encryptTexts = {
    "Unable to open file to encrypt. rc = %ld", "Unable to create encrypted file. rc = %ld",
    "Unable to write encrypted. rc = %ld",      textWaitEncrypting,
    textEncrypting,                             "FIle Encryption : %s",
    TRUE};

static const TRANSFERTEXTS decryptTexts = {
    "Unable to open file to decrypt. rc = %ld", "Unable to create decrypted file. rc = %ld",
    "Unable to write Decrypted. rc = %ld",      textWaitDecrypting,
    textDecrypting,                             "FIle Decryption : %s",
    FALSE};

#define RC_INPUT_OPEN 1
#define RC_READ 2
#define RC_OUTPUT_CREATE 10
#define RC_WRITE 11
#define RC_TRANSFER_BUFFER 30
#define RC_CRYPT_BUFFER 40

static VOID PostJob(ULONG msg, MPARAM mp1, MPARAM mp2)
{
  WinPostMsg(transferJob.hwndDialog, msg, mp1, mp2);
}

static VOID PostStatus(PCSZ text)
{
  PostJob(WM_JOB_STATUS, MPFROMP(text), MPVOID);
}

/* Formats a failure text with the service's return code, and below it the file's name
 * and the reason when a service failed on a file, and posts it; the status line then
 * tells that the job has failed. */
static VOID PostFailure(PCSZ format, APIRET rc, PCSZ name)
{
  CHAR text[64];

  PostStatus(textFailed);
  snprintf(text, sizeof(text), format, (long)(LONG)rc);
  if (name != NULL)
    FormatFailure(transferJob.messageText, sizeof(transferJob.messageText), text, rc, name);
  else
    strcpy(transferJob.messageText, text);
  PostJob(WM_JOB_MESSAGE, MPFROMP(transferJob.messageText), MPFROMP(titleError));
}

/* Sets the result code, posts the last message and ends the thread. */
static VOID FinishJob(ULONG code)
{
  transferJob.exitCode = code;
  PostJob(WM_JOB_FINISHED, MPVOID, MPVOID);
}

static ULONG Percentage(VOID)
{
  double percent;

  if (transferJob.fileSize == 0)
    return 0;
  percent = (double)transferJob.bytesDone / (double)transferJob.fileSize * 100.0;
  if (percent > 100.0) /* the input grew while it was read */
    percent = 100.0;
  return (ULONG)percent;
}

/* One job, both directions; returns the result code. */
static ULONG Transfer(const TRANSFERTEXTS* texts)
{
  HFILE hfInput = NULLHANDLE;
  HFILE hfOutput = NULLHANDLE;
  ULONG action = 0;
  PBYTE transferBuffer = NULL;
  PBYTE cryptBuffer = NULL;
  ULONG transferCount = 0;
  ULONG outputLength = 0;
  ULONG postCount = 0;
  ULONG writeLength;
  BOOL endOfFile = FALSE;
  LONGLONG position = 0;
  CHAR completionWord[12];
  APIRET rc;

  PostJob(WM_JOB_STARTED, MPVOID, MPVOID);
  transferJob.exitCode = 0;
  transferJob.targetState = TARGET_UNKNOWN;

  rc = DosOpen(transferJob.sourceName, &hfInput, &action, 0, FILE_NORMAL,
               OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREADWRITE,
               NULL);
  if (rc != NO_ERROR) {
    PostFailure(texts->openFailed, rc, transferJob.sourceName);
    FinishJob(RC_INPUT_OPEN);
    return RC_INPUT_OPEN;
  }

  DosSetFilePtrL(hfInput, 0, FILE_END, &position);
  transferJob.fileSize = position > 0 ? (ULONGLONG)position : 0;
  DosSetFilePtrL(hfInput, 0, FILE_BEGIN, &position);

  PostStatus(textCreating);
  /* Through a symbolic link the data goes to the link's target: name that file, so
   * that a removal after Stop takes the data and not the link. */
  if (DosQueryPathInfo(transferJob.targetName, FIL_QUERYFULLNAME, transferJob.outputName,
                       sizeof(transferJob.outputName)) != NO_ERROR)
    strcpy(transferJob.outputName, transferJob.targetName);
  rc = DosOpen(transferJob.outputName, &hfOutput, &action, 0, FILE_NORMAL,
               OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
               OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE, NULL);
  if (rc != NO_ERROR) {
    PostFailure(texts->createFailed, rc, transferJob.targetName);
    DosClose(hfInput);
    FinishJob(RC_OUTPUT_CREATE);
    return RC_OUTPUT_CREATE;
  }

  if (DosAllocMem((PPVOID)&transferBuffer, CHUNK_SIZE, PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR) {
    PostFailure("Unable to create disk transfer buffer.", 0, NULL);
    DosClose(hfInput);
    DosClose(hfOutput);
    FinishJob(RC_TRANSFER_BUFFER);
    return RC_TRANSFER_BUFFER;
  }
  if (DosAllocMem((PPVOID)&cryptBuffer, CRYPT_BUFFER_SIZE, PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR) {
    PostFailure("Unable to create crypt buffer.", 0, NULL);
    DosFreeMem(transferBuffer);
    DosClose(hfInput);
    DosClose(hfOutput);
    FinishJob(RC_CRYPT_BUFFER);
    return RC_CRYPT_BUFFER;
  }

  transferJob.bytesDone = 0;
  if (settings.showProgress == 0)
    PostStatus(texts->pleaseWait);

  do {
    if (settings.showProgress == 1)
      PostStatus(textReading);
    rc = DosRead(hfInput, transferBuffer, CHUNK_SIZE, &transferCount);
    if (rc != NO_ERROR) {
      PostFailure("Unable to read source. rc = %ld", rc, transferJob.sourceName);
      DosClose(hfInput);
      DosClose(hfOutput);
      FinishJob(RC_READ);
      DosFreeMem(transferBuffer);
      DosFreeMem(cryptBuffer);
      return RC_READ;
    }
    if (transferCount != 0) {
      transferJob.bytesDone += transferCount;
      if (settings.showProgress == 1)
        PostStatus(texts->cipherStep);
      if (texts->encrypt) {
        gostEncryptStr(transferBuffer, transferCount, cryptBuffer, &outputLength, workingKeys.keyMaterial);
        writeLength = outputLength;
      } else {
        gostDecryptStr(transferBuffer, transferCount, cryptBuffer, workingKeys.keyMaterial);
        writeLength = transferCount;
      }
      if (settings.showProgress == 1)
        PostStatus(textWriting);
      rc = DosWrite(hfOutput, cryptBuffer, writeLength, &transferCount);
      /* A write that stores fewer bytes than asked loses data: a failure, never an end. */
      if (rc == NO_ERROR && transferCount != writeLength)
        rc = ERROR_DISK_FULL;
      if (rc != NO_ERROR) {
        PostFailure(texts->writeFailed, rc, transferJob.targetName);
        DosClose(hfInput);
        DosClose(hfOutput);
        FinishJob(RC_WRITE);
        DosFreeMem(transferBuffer);
        DosFreeMem(cryptBuffer);
        return RC_WRITE;
      }
    } else {
      endOfFile = TRUE;
    }
    PostJob(WM_JOB_PROGRESS, MPFROMLONG(Percentage()), MPVOID);
    postCount = 0;
    if (DosResetEventSem(transferJob.hevStop, &postCount) == NO_ERROR && postCount != 0)
      transferCount = 0;
  } while (transferCount != 0);

  DosClose(hfInput);
  DosClose(hfOutput);
  DosFreeMem(transferBuffer);
  DosFreeMem(cryptBuffer);
  /* A stop that arrives during the final, empty pass finds the target whole. */
  transferJob.targetState = endOfFile ? TARGET_COMPLETE : TARGET_INCOMPLETE;

  PostStatus(textComplete);
  if (settings.informOnCompletion == 1) {
    snprintf(completionWord, sizeof(completionWord), "%s", endOfFile ? "Complete" : "Incomplete");
    snprintf(transferJob.messageText, sizeof(transferJob.messageText), texts->completion, completionWord);
    PostJob(WM_JOB_MESSAGE, MPFROMP(transferJob.messageText), MPFROMP(titleCompletion));
  }
  FinishJob(0);
  return 0;
}

VOID APIENTRY EncryptThread(ULONG arg)
{
  (void)arg;
  DosExit(EXIT_THREAD, Transfer(&encryptTexts));
}

VOID APIENTRY DecryptThread(ULONG arg)
{
  (void)arg;
  DosExit(EXIT_THREAD, Transfer(&decryptTexts));
}
