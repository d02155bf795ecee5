/* The Settings dialog: default drive, path and extension, the four options,
 * and a new default key set. Works directly on the one settings record. */
#include <stdio.h>
#include <string.h>

#include "settingsdlg.h"
#include "crypt_settings.h"
#include "dskaux.h"
#include "genkeys.h"
#include "tarnvel.h"
#include "failtext.h"
#include "globals.h"

#define MAX_DRIVES 26
#define PATH_LIMIT 64
#define EXTENSION_LIMIT 3

static const CHAR szPathMissing[] = "Your path does not exist. Create it ?";
static const CHAR szSettingsTitle[] = "Settings Information";
static const CHAR szDropOneFolder[] = "Drop a single folder here, not a file or several folders.";
static const CHAR szDropLongPath[] =
    "The path of the dropped folder is longer than 64 bytes. Choose a folder with a shorter path.";
static const CHAR szDropNoDrive[] = "The dropped folder is not on a drive of the list.";
static const CHAR szCreateFailed[] = "Your path could not be created.";
static const CHAR szNotSaved[] = "The settings could not be saved.";
static const CHAR szPathRefused[] =
    "The path cannot be used: none of its parts may be . or .., end in a dot or hold a control "
    "character. Type a directory such as \\secret or \\data\\vault.";
static const CHAR szExtensionRefused[] =
    "The extension cannot hold a dot, \\ / : * ? \" < > | or a control character. Type up to "
    "three other characters, such as TNV.";

static VOID SettingsInitDlg(HWND hwnd)
{
  DriveInfo drives[MAX_DRIVES];
  ULONG count = 0;
  ULONG i;
  SHORT selected = 0;

  WinSendDlgItemMsg(hwnd, DID_SET_PATH, EM_SETTEXTLIMIT, MPFROMSHORT(PATH_LIMIT), MPVOID);
  WinSendDlgItemMsg(hwnd, DID_SET_EXTENSION, EM_SETTEXTLIMIT, MPFROMSHORT(EXTENSION_LIMIT), MPVOID);

  /* A drive that is no longer listed falls back to the first listed one. */
  QueryDrives(drives, &count);
  for (i = 0; i < count && i < MAX_DRIVES; i++) {
    WinSendDlgItemMsg(hwnd, DID_SET_DRIVE, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(drives[i].letter));
    if (strcmp(drives[i].letter, settings.drive) == 0)
      selected = (SHORT)i;
  }
  if (count > 0)
    WinSendDlgItemMsg(hwnd, DID_SET_DRIVE, LM_SELECTITEM, MPFROMSHORT(selected), MPFROMSHORT(TRUE));

  WinSetDlgItemText(hwnd, DID_SET_PATH, settings.path);
  WinSetDlgItemText(hwnd, DID_SET_EXTENSION, settings.extension);

  WinSendDlgItemMsg(hwnd, DID_SET_REMOVEINCOMPLETE, BM_SETCHECK,
                    MPFROMSHORT(LOUSHORT(settings.removeIncomplete)), MPVOID);
  WinSendDlgItemMsg(hwnd, DID_SET_INFORM, BM_SETCHECK,
                    MPFROMSHORT(LOUSHORT(settings.informOnCompletion)), MPVOID);
  WinSendDlgItemMsg(hwnd, DID_SET_SHOWPROGRESS, BM_SETCHECK,
                    MPFROMSHORT(LOUSHORT(settings.showProgress)), MPVOID);
  WinSendDlgItemMsg(hwnd, DID_SET_SAVEPOSITION, BM_SETCHECK,
                    MPFROMSHORT(LOUSHORT(settings.saveWindowPosition)), MPVOID);

  WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_SET_DRIVE));
}

/* The option word of a check box, or NULL for any other control. */
static LONG* OptionOfCheckBox(USHORT id)
{
  switch (id) {
    case DID_SET_REMOVEINCOMPLETE:
      return &settings.removeIncomplete;
    case DID_SET_INFORM:
      return &settings.informOnCompletion;
    case DID_SET_SHOWPROGRESS:
      return &settings.showProgress;
    case DID_SET_SAVEPOSITION:
      return &settings.saveWindowPosition;
  }
  return NULL;
}

/* A path is taken only when each of its parts maps to a file name and back (no ".",
 * "..", trailing dot or control character); empty parts between separators are skipped. */
static BOOL PathIsUsable(PCSZ path)
{
  CHAR part[sizeof(settings.path)];
  size_t length;

  while (*path != '\0') {
    length = strcspn(path, "\\/");
    if (length > 0) {
      memcpy(part, path, length);
      part[length] = '\0';
      if (LxCheckNameComponent(part) != NO_ERROR)
        return FALSE;
    }
    path += length;
    if (*path != '\0')
      path++;
  }
  return TRUE;
}

/* The extension becomes the end of file names: the profile reader takes nothing that would
 * change a name's directory or type, nor a control character. */
static BOOL ExtensionIsUsable(PCSZ extension)
{
  PCSZ p;

  if (strpbrk(extension, ".\\/:*?\"<>|") != NULL)
    return FALSE;
  for (p = extension; *p != '\0'; p++) {
    if ((UCHAR)*p < 0x20 || *p == 0x7f)
      return FALSE;
  }
  return TRUE;
}

static VOID RefuseField(HWND hwnd, USHORT id, PCSZ text)
{
  WinMessageBox(HWND_DESKTOP, hwnd, text, szSettingsTitle, 0, MB_OK | MB_WARNING);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, id));
}

/* The drive-letter name of the path on the chosen drive; the root when the path is empty. */
static VOID PathOnDrive(ULONG disk, PCSZ path, PSZ name, ULONG cbName)
{
  snprintf(name, cbName, "%c:%s", (CHAR)('A' + disk - 1), path[0] != '\0' ? path : "\\");
}

/* Whether the name is that of a directory, without entering it. */
static BOOL IsDirectoryName(PCSZ name)
{
  FILESTATUS3 status;

  return DosQueryPathInfo(name, FIL_STANDARD, &status, sizeof(status)) == NO_ERROR &&
         (status.attrFile & FILE_DIRECTORY) != 0;
}

/* Whether the directory exists on the chosen drive. On the current drive it is tested
 * without entering it, so the process's working directory never moves for the test; on
 * another drive that drive's current directory becomes the tested one. */
static BOOL PathExists(ULONG disk, ULONG currentDisk, PCSZ path)
{
  CHAR name[CCHMAXPATH];

  PathOnDrive(disk, path, name, sizeof(name));
  if (disk != currentDisk)
    return DosSetCurrentDir(name) == NO_ERROR;
  return IsDirectoryName(name);
}

/* Creates the missing directories of the path on the chosen drive one by one, each by its
 * full name, so that no current directory moves: createDirTree would make the drive current
 * and enter each directory, and a working directory the drive-letter names cannot spell
 * (a name holding a backslash, or one too long) could not be entered again afterwards. */
static ULONG CreatePath(ULONG disk, PCSZ path)
{
  CHAR name[CCHMAXPATH];
  ULONG length;
  ULONG end;
  APIRET rc;

  PathOnDrive(disk, path, name, sizeof(name));
  length = (ULONG)strlen(name);
  for (end = 3; end <= length; end++) {
    if (end < length && name[end] != '\\' && name[end] != '/')
      continue;
    name[end] = '\0';
    rc = DosCreateDir(name, NULL);
    if (rc != NO_ERROR && !IsDirectoryName(name))
      return rc;
    if (end < length)
      name[end] = '\\';
  }
  return NO_ERROR;
}

static VOID ReportCreateFailure(HWND hwnd, ULONG disk, PCSZ path, ULONG rc)
{
  CHAR name[CCHMAXPATH];
  CHAR text[FAILURE_TEXT_SIZE];

  PathOnDrive(disk, path, name, sizeof(name));
  FormatFailure(text, sizeof(text), szCreateFailed, rc, name);
  WinMessageBox(HWND_DESKTOP, hwnd, text, szSettingsTitle, 0, MB_OK | MB_ERROR);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_SET_PATH));
}

/* Asks to create a missing path on the chosen drive. Returns FALSE when the dialog stays
 * open: the user cancelled, or the path could not be created. */
static BOOL SettingsCheckPath(HWND hwnd)
{
  ULONG disk = (ULONG)(settings.drive[0] - 'A' + 1);
  ULONG currentDisk = 0;
  ULONG logical = 0;
  ULONG rc;

  DosQueryCurrentDisk(&currentDisk, &logical);
  if (disk < 1 || disk > 26 || (logical & (1UL << (disk - 1))) == 0)
    return TRUE; /* no such drive: test and create nothing on another one */
  if (PathExists(disk, currentDisk, settings.path))
    return TRUE;

  switch (WinMessageBox(HWND_DESKTOP, hwnd, szPathMissing, szSettingsTitle, 0, MB_YESNOCANCEL | MB_ERROR)) {
    case MBID_YES:
      rc = CreatePath(disk, settings.path);
      if (rc != NO_ERROR) {
        ReportCreateFailure(hwnd, disk, settings.path, rc);
        return FALSE;
      }
      break;
    case MBID_CANCEL:
      return FALSE;
  }
  return TRUE;
}

static VOID SettingsOk(HWND hwnd)
{
  CHAR path[sizeof(settings.path)];
  CHAR extension[sizeof(settings.extension)];
  CHAR drive[sizeof(settings.drive)];
  size_t pathLength;

  /* What the profile could not give back is refused before it reaches the record. */
  WinQueryDlgItemText(hwnd, DID_SET_PATH, sizeof(path), path);
  pathLength = strlen(path);
  if (pathLength > 0 && path[pathLength - 1] == '\\')
    path[pathLength - 1] = '\0';
  if (!PathIsUsable(path)) {
    RefuseField(hwnd, DID_SET_PATH, szPathRefused);
    return;
  }
  WinQueryDlgItemText(hwnd, DID_SET_EXTENSION, sizeof(extension), extension);
  if (!ExtensionIsUsable(extension)) {
    RefuseField(hwnd, DID_SET_EXTENSION, szExtensionRefused);
    return;
  }
  strcpy(settings.path, path);

  /* An empty drive list keeps the drive the record had. */
  drive[0] = '\0';
  WinQueryDlgItemText(hwnd, DID_SET_DRIVE, sizeof(drive), drive);
  if (drive[0] != '\0')
    strcpy(settings.drive, drive);

  if (!SettingsCheckPath(hwnd))
    return;

  strcpy(settings.extension, extension);
  /* Stored or not, the settings are in effect for this run. */
  StoreSettings(hwnd, hwndFrame, TRUE);
  WinDismissDlg(hwnd, DID_SET_OK);
}

BOOL StoreSettings(HWND hwndOwner, HWND hwndPositionFrame, BOOL asked)
{
  CHAR text[FAILURE_TEXT_SIZE];
  ULONG rc;

  rc = iniPutDetails(hab, hwndPositionFrame, profileName, &settings);
  if (rc == NO_ERROR)
    return TRUE;
  if (asked || !profileProblemTold) {
    FormatFailure(text, sizeof(text), szNotSaved, rc, profileName);
    WinMessageBox(HWND_DESKTOP, hwndOwner, text, szSettingsTitle, 0, MB_OK | MB_WARNING);
    profileProblemTold = TRUE;
  }
  return FALSE;
}

static VOID SettingsDefaultKeys(HWND hwnd)
{
  HMODULE hmodKeys = NULLHANDLE;

  cryptDll_GrkInit(&defaultKeys, hab);
  if (DosQueryModuleHandle(keyLibraryName, &hmodKeys) != NO_ERROR)
    return;
  WinDlgBox(HWND_DESKTOP, hwnd, cryptGenRand_dllFunc, hmodKeys, DLG_GENKEYS, NULL);
}

/* A folder dropped on the dialog becomes the default drive and path. */
static VOID SettingsDropFolder(HWND hwnd, const DROPFILES* drop)
{
  CHAR letter[2];
  PCSZ path = drop->szFullFile + 2; /* after "X:" */
  SHORT item;

  if (drop->cDirectories != 1 || drop->cFiles != 0) {
    WinMessageBox(HWND_DESKTOP, hwnd, szDropOneFolder, szSettingsTitle, 0, MB_OK | MB_WARNING);
    return;
  }
  if (strlen(path) > PATH_LIMIT) {
    WinMessageBox(HWND_DESKTOP, hwnd, szDropLongPath, szSettingsTitle, 0, MB_OK | MB_WARNING);
    return;
  }
  letter[0] = drop->szFullFile[0];
  letter[1] = '\0';
  item = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, DID_SET_DRIVE, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST),
                                        MPFROMP(letter)));
  if (item == LIT_NONE) {
    WinMessageBox(HWND_DESKTOP, hwnd, szDropNoDrive, szSettingsTitle, 0, MB_OK | MB_WARNING);
    return;
  }
  WinSendDlgItemMsg(hwnd, DID_SET_DRIVE, LM_SELECTITEM, MPFROMSHORT(item), MPFROMSHORT(TRUE));
  WinSetDlgItemText(hwnd, DID_SET_PATH, path);
}

MRESULT EXPENTRY SettingsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  LONG* option;

  switch (msg) {
    case WM_INITDLG:
      SettingsInitDlg(hwnd);
      return (MRESULT)TRUE;

    case WM_DROPFILES:
      SettingsDropFolder(hwnd, (const DROPFILES*)PVOIDFROMMP(mp1));
      return (MRESULT)TRUE;

    case WM_CONTROL:
      option = OptionOfCheckBox(SHORT1FROMMP(mp1));
      if (option == NULL || SHORT2FROMMP(mp1) != BN_CLICKED)
        break;
      *option = WinQueryButtonCheckstate(hwnd, SHORT1FROMMP(mp1)) ? 1 : 0;
      return (MRESULT)0;

    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_SET_OK:
          SettingsOk(hwnd);
          return (MRESULT)0;
        case DID_SET_DEFAULTKEYS:
          SettingsDefaultKeys(hwnd);
          return (MRESULT)0;
      }
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
