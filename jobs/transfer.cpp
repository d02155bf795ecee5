/* The transfer worker: moves one file through the cipher in chunks of 4096
 * bytes and reports to the job dialog by posting the job messages. */
#include "transfer.h"

#include <stdio.h>
#include <string.h>

#include "crypt.h"
#include "globals.h"
#include <sealedfile.h>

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
static const CHAR textReadFailed[] = "Unable to read source. rc = %ld";
static const CHAR textChanged[] = "The file changed while it was read.";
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
#define RC_NOT_VERIFIED 50 /* a sealed file: wrong keys, or a record that does not verify */

/* What one worker holds and how far it got; EndTransfer alone releases it. */
typedef struct _TRANSFERSTATE {
  const TRANSFERTEXTS* texts;
  HFILE hfInput;
  HFILE hfOutput;
  PBYTE transferBuffer; /* the chunk as read */
  PBYTE cryptBuffer;    /* the chunk as written */
  ULONG transferCount;  /* bytes in transferBuffer */
  ULONG writeLength;    /* bytes in cryptBuffer */
  BOOL targetIsNew;     /* no file stood at the target's name */
  BOOL endOfFile;
  BOOL stopped;
  BOOL kept;            /* the output took the target's name */
  ULONG result;      /* 0, or the result code of the first failure */
  PCSZ failFormat;   /* its text, "%ld" standing for failRc */
  APIRET failRc;
  PCSZ failName;     /* the file the failure concerns, or NULL */
} TRANSFERSTATE;

static VOID PostJob(ULONG msg, MPARAM mp1, MPARAM mp2)
{
  WinPostMsg(transferJob.hwndDialog, msg, mp1, mp2);
}

static VOID PostStatus(PCSZ text)
{
  PostJob(WM_JOB_STATUS, MPFROMP(text), MPVOID);
}

/* Records the job's failure; the first one counts. Always FALSE, so a step can end with it. */
static BOOL Fail(TRANSFERSTATE* t, ULONG code, PCSZ format, APIRET rc, PCSZ name)
{
  if (t->result == 0) {
    t->result = code;
    t->failFormat = format;
    t->failRc = rc;
    t->failName = name;
  }
  return FALSE;
}

/* Formats the failure text with the service's return code, and below it the file's name
 * and, when a service failed on it, the reason for the code, and posts it; the status
 * line then tells that the job has failed. */
static VOID PostFailure(const TRANSFERSTATE* t)
{
  CHAR text[192];

  PostStatus(textFailed);
  snprintf(text, sizeof(text), t->failFormat, (long)(LONG)t->failRc);
  if (t->failName == NULL)
    strcpy(transferJob.messageText, text);
  else if (t->failRc == NO_ERROR)
    snprintf(transferJob.messageText, sizeof(transferJob.messageText), "%s\n\n%s", text, t->failName);
  else
    FormatFailure(transferJob.messageText, sizeof(transferJob.messageText), text, t->failRc, t->failName);
  PostJob(WM_JOB_MESSAGE, MPFROMP(transferJob.messageText), MPFROMP(titleError));
}

static ULONG Percentage(VOID)
{
  if (transferJob.fileSize == 0)
    return 0;
  return (ULONG)((double)transferJob.bytesDone / (double)transferJob.fileSize * 100.0);
}

/* Opens the input with sharing denied, takes its size and returns to its start. */
static BOOL OpenInput(TRANSFERSTATE* t)
{
  ULONG action = 0;
  LONGLONG position = 0;
  APIRET rc;

  rc = DosOpen(transferJob.sourceName, &t->hfInput, &action, 0, FILE_NORMAL,
               OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREADWRITE,
               NULL);
  if (rc != NO_ERROR) {
    t->hfInput = NULLHANDLE;
    return Fail(t, RC_INPUT_OPEN, t->texts->openFailed, rc, transferJob.sourceName);
  }
  rc = DosSetFilePtrL(t->hfInput, 0, FILE_END, &position);
  if (rc != NO_ERROR)
    return Fail(t, RC_READ, textReadFailed, rc, transferJob.sourceName);
  transferJob.fileSize = (ULONGLONG)position;
  rc = DosSetFilePtrL(t->hfInput, 0, FILE_BEGIN, &position);
  if (rc != NO_ERROR)
    return Fail(t, RC_READ, textReadFailed, rc, transferJob.sourceName);
  return TRUE;
}

static BOOL CreateOutput(TRANSFERSTATE* t)
{
  ULONG action = 0;
  APIRET rc;

  PostStatus(textCreating);
  /* Through a symbolic link the data goes to the link's target, and the link stays. */
  if (DosQueryPathInfo(transferJob.targetName, FIL_QUERYFULLNAME, transferJob.outputName,
                       sizeof(transferJob.outputName)) != NO_ERROR)
    strcpy(transferJob.outputName, transferJob.targetName);
  /* The output is written beside the target and takes its name only at the close, so a file
   * that stands there now stays whole until the job has a file to put in its place. */
  rc = DosOpen(transferJob.outputName, &t->hfOutput, &action, 0, FILE_NORMAL,
               OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
               OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_LX_REPLACE, NULL);
  if (rc != NO_ERROR) {
    t->hfOutput = NULLHANDLE;
    return Fail(t, RC_OUTPUT_CREATE, t->texts->createFailed, rc, transferJob.targetName);
  }
  t->targetIsNew = action == FILE_CREATED;
  return TRUE;
}

static BOOL AllocateBuffers(TRANSFERSTATE* t)
{
  if (DosAllocMem((PPVOID)&t->transferBuffer, CHUNK_SIZE, PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR) {
    t->transferBuffer = NULL;
    return Fail(t, RC_TRANSFER_BUFFER, "Unable to create disk transfer buffer.", NO_ERROR, NULL);
  }
  if (DosAllocMem((PPVOID)&t->cryptBuffer, CRYPT_BUFFER_SIZE, PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR) {
    t->cryptBuffer = NULL;
    return Fail(t, RC_CRYPT_BUFFER, "Unable to create crypt buffer.", NO_ERROR, NULL);
  }
  return TRUE;
}

/* The next chunk of up to 4096 bytes into transferBuffer; none at the end of the file.
 * The input must end where its size said: a file that grows or shrinks meanwhile fails. */
static BOOL ReadChunk(TRANSFERSTATE* t)
{
  APIRET rc;

  rc = DosRead(t->hfInput, t->transferBuffer, CHUNK_SIZE, &t->transferCount);
  if (rc != NO_ERROR)
    return Fail(t, RC_READ, textReadFailed, rc, transferJob.sourceName);
  if (t->transferCount == 0) {
    t->endOfFile = TRUE;
    return transferJob.bytesDone == transferJob.fileSize || Fail(t, RC_READ, textChanged, NO_ERROR, transferJob.sourceName);
  }
  transferJob.bytesDone += t->transferCount;
  return transferJob.bytesDone <= transferJob.fileSize || Fail(t, RC_READ, textChanged, NO_ERROR, transferJob.sourceName);
}

/* transferBuffer through the cipher into cryptBuffer. */
static VOID TransformChunk(TRANSFERSTATE* t)
{
  ULONG outputLength = 0;

  if (t->texts->encrypt) {
    gostEncryptStr(t->transferBuffer, t->transferCount, t->cryptBuffer, &outputLength, workingKeys.keyMaterial);
    t->writeLength = outputLength;
  } else {
    gostDecryptStr(t->transferBuffer, t->transferCount, t->cryptBuffer, workingKeys.keyMaterial);
    t->writeLength = t->transferCount;
  }
}

static BOOL WriteChunk(TRANSFERSTATE* t)
{
  ULONG written = 0;
  APIRET rc;

  rc = DosWrite(t->hfOutput, t->cryptBuffer, t->writeLength, &written);
  /* A write that stores fewer bytes than asked loses data: a failure, never an end. */
  if (rc == NO_ERROR && written != t->writeLength)
    rc = ERROR_DISK_FULL;
  if (rc != NO_ERROR)
    return Fail(t, RC_WRITE, t->texts->writeFailed, rc, transferJob.targetName);
  return TRUE;
}

/* A Stop posted since the last pass; the test also clears it. */
static BOOL StopRequested(VOID)
{
  ULONG postCount = 0;

  return DosResetEventSem(transferJob.hevStop, &postCount) == NO_ERROR && postCount != 0;
}

/* One pass: read a chunk, and unless the file has ended, transform and write it; then the
 * progress and the stop test. FALSE when no further pass follows. */
static BOOL TransferPass(TRANSFERSTATE* t)
{
  if (settings.showProgress == 1)
    PostStatus(textReading);
  if (!ReadChunk(t))
    return FALSE;
  if (t->transferCount != 0) {
    if (settings.showProgress == 1)
      PostStatus(t->texts->cipherStep);
    TransformChunk(t);
    if (settings.showProgress == 1)
      PostStatus(textWriting);
    if (!WriteChunk(t))
      return FALSE;
  }
  PostJob(WM_JOB_PROGRESS, MPFROMLONG(Percentage()), MPVOID);
  if (StopRequested()) {
    t->stopped = TRUE;
    return FALSE;
  }
  return !t->endOfFile;
}

/* A sealed file: the header proves the keys, then each record is read whole, opened, and
 * written only once it verified; the record that reaches the input's size is the last.
 * FALSE, with nothing read, for a file of the chunk format. */
static BOOL DecryptSealed(TRANSFERSTATE* t)
{
  static CHAR failure[160];
  BYTE header[SEALED_HEADER_BYTES];
  sealed_reader* reader = NULL;
  PBYTE record = NULL;
  PBYTE plain = NULL;
  ULONG count = 0;
  ULONG recordBytes;
  ULONG written;
  ULONGLONG index;
  LONGLONG position = 0;
  size_t plainLength;
  BOOL last = FALSE;
  int status;
  APIRET rc;

  rc = DosRead(t->hfInput, header, sizeof(header), &count);
  if (rc != NO_ERROR)
    return !Fail(t, RC_READ, textReadFailed, rc, transferJob.sourceName);
  if (!sealedHasMagic(header, count)) {
    rc = DosSetFilePtrL(t->hfInput, 0, FILE_BEGIN, &position);
    return rc != NO_ERROR && !Fail(t, RC_READ, textReadFailed, rc, transferJob.sourceName);
  }
  transferJob.bytesDone = count;
  status = sealedOpenReader(&reader, workingKeys.keyMaterial, header, count);
  if (status != SEALED_OK) {
    snprintf(failure, sizeof(failure), "Unable to decrypt: %s.", sealedDescribe(status));
    return !Fail(t, RC_NOT_VERIFIED, failure, NO_ERROR, transferJob.sourceName);
  }
  recordBytes = (ULONG)sealedRecordBytes(reader);
  if (DosAllocMem((PPVOID)&record, recordBytes, PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR ||
      DosAllocMem((PPVOID)&plain, recordBytes, PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR) {
    Fail(t, RC_CRYPT_BUFFER, "Unable to create crypt buffer.", NO_ERROR, NULL);
    last = TRUE;
  }
  for (index = 0; !last; index++) {
    if (settings.showProgress == 1)
      PostStatus(textReading);
    rc = DosRead(t->hfInput, record, recordBytes, &count);
    if (rc != NO_ERROR) {
      Fail(t, RC_READ, textReadFailed, rc, transferJob.sourceName);
      break;
    }
    transferJob.bytesDone += count;
    if (transferJob.bytesDone > transferJob.fileSize || (count < recordBytes && transferJob.bytesDone != transferJob.fileSize)) {
      Fail(t, RC_READ, textChanged, NO_ERROR, transferJob.sourceName);
      break;
    }
    last = transferJob.bytesDone == transferJob.fileSize;
    if (settings.showProgress == 1)
      PostStatus(t->texts->cipherStep);
    status = sealedOpenRecord(reader, index, last, record, count, plain, &plainLength);
    if (status != SEALED_OK) {
      snprintf(failure, sizeof(failure), "Unable to decrypt: record %llu: %s.", (unsigned long long)index,
               sealedDescribe(status));
      Fail(t, RC_NOT_VERIFIED, failure, NO_ERROR, transferJob.sourceName);
      break;
    }
    if (settings.showProgress == 1)
      PostStatus(textWriting);
    rc = DosWrite(t->hfOutput, plain, (ULONG)plainLength, &written);
    if (rc == NO_ERROR && written != plainLength)
      rc = ERROR_DISK_FULL;
    if (rc != NO_ERROR) {
      Fail(t, RC_WRITE, t->texts->writeFailed, rc, transferJob.targetName);
      break;
    }
    PostJob(WM_JOB_PROGRESS, MPFROMLONG(Percentage()), MPVOID);
    if (StopRequested() && !last) {
      t->stopped = TRUE;
      break;
    }
  }
  t->endOfFile = t->result == 0 && last && !t->stopped;
  if (plain != NULL)
    DosFreeMem(plain);
  if (record != NULL)
    DosFreeMem(record);
  sealedCloseReader(reader);
  return TRUE;
}

/* Whether the output takes the target's name: a complete one always, a stopped one when the
 * user keeps incomplete files, and after a failure, as the chunks written so far, only where no
 * file stood. Every other end, the end of the program among them, leaves the name as it was. */
static BOOL KeepOutput(const TRANSFERSTATE* t)
{
  if (t->result == RC_NOT_VERIFIED)
    return FALSE; /* nothing of a file that does not verify is kept */
  if (t->result != 0)
    return t->targetIsNew;
  if (!t->stopped || t->endOfFile)
    return TRUE;
  return !transferJob.endingProgram && settings.removeIncomplete != 1;
}

/* The one way out: closes and frees what the job holds, then tells how it ended, failed
 * or not, and posts WM_JOB_FINISHED last. The output's close is checked: it puts the file
 * in place, and a write the system delayed can fail there. */
static ULONG EndTransfer(TRANSFERSTATE* t)
{
  APIRET rc;

  if (t->hfInput != NULLHANDLE)
    DosClose(t->hfInput); /* opened for reading: its close loses nothing */
  if (t->hfOutput != NULLHANDLE) {
    t->kept = KeepOutput(t);
    rc = t->kept ? DosClose(t->hfOutput) : LxDiscardFile(t->hfOutput);
    if (rc != NO_ERROR)
      Fail(t, RC_WRITE, t->texts->writeFailed, rc, transferJob.targetName);
  }
  if (t->transferBuffer != NULL)
    DosFreeMem(t->transferBuffer);
  if (t->cryptBuffer != NULL)
    DosFreeMem(t->cryptBuffer);

  if (t->result != 0) {
    PostFailure(t);
  } else {
    /* A stop that arrives during the final, empty pass finds the target whole. */
    if (t->endOfFile)
      transferJob.targetState = TARGET_COMPLETE;
    else
      transferJob.targetState = t->kept ? TARGET_INCOMPLETE : TARGET_UNCHANGED;
    PostStatus(textComplete);
    if (settings.informOnCompletion == 1) {
      CHAR completionWord[12];
      snprintf(completionWord, sizeof(completionWord), "%s", t->endOfFile ? "Complete" : "Incomplete");
      snprintf(transferJob.messageText, sizeof(transferJob.messageText), t->texts->completion, completionWord);
      PostJob(WM_JOB_MESSAGE, MPFROMP(transferJob.messageText), MPFROMP(titleCompletion));
    }
  }
  transferJob.exitCode = t->result;
  PostJob(WM_JOB_FINISHED, MPVOID, MPVOID);
  return t->result;
}

/* One job, both directions; returns the result code. */
static ULONG Transfer(const TRANSFERTEXTS* texts)
{
  TRANSFERSTATE t;

  memset(&t, 0, sizeof(t));
  t.texts = texts;
  PostJob(WM_JOB_STARTED, MPVOID, MPVOID);
  transferJob.exitCode = 0;
  transferJob.targetState = TARGET_UNKNOWN;

  if (OpenInput(&t) && CreateOutput(&t) && AllocateBuffers(&t)) {
    transferJob.bytesDone = 0;
    if (settings.showProgress == 0)
      PostStatus(texts->pleaseWait);
    if (texts->encrypt || !DecryptSealed(&t))
      while (t.result == 0 && TransferPass(&t))
        ;
  }
  return EndTransfer(&t);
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
