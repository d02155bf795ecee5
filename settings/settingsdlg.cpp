/* The Settings dialog: default drive, path and extension, the four options,
 * and a new default key set. Works directly on the one settings record. */
#include <string.h>

#include "settingsdlg.h"
#include "crypt_settings.h"
#include "../contracts/dskaux.h"
#include "../contracts/genkeys.h"
#include "../contracts/tarnvel.h"
#include "../records/globals.h"

#define MAX_DRIVES 26
#define PATH_LIMIT 64
#define EXTENSION_LIMIT 3
#define CURDIR_LENGTH 255

static const CHAR szPathMissing[] = "Your path does not exist. Create it ?";
static const CHAR szSettingsTitle[] = "Settings Information";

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

/* Makes the chosen drive current and asks to create a missing path there.
 * Returns FALSE when the user cancelled. */
static BOOL SettingsCheckPath(HWND hwnd)
{
  if (DosSetDefaultDisk((ULONG)(settings.drive[0] - 'A' + 1)) != NO_ERROR)
    return TRUE; /* no such drive: test and create nothing on another one */
  if (DosSetCurrentDir(settings.path[0] != '\0' ? settings.path : "\\") == NO_ERROR)
    return TRUE;

  switch (WinMessageBox(HWND_DESKTOP, hwnd, szPathMissing, szSettingsTitle, 0, MB_YESNOCANCEL | MB_ERROR)) {
    case MBID_YES:
      createDirTree(settings.path, NULL);
      break;
    case MBID_CANCEL:
      return FALSE;
  }
  return TRUE;
}

static VOID SettingsOk(HWND hwnd)
{
  ULONG savedDrive = 0;
  ULONG logical = 0;
  BYTE savedDir[CURDIR_LENGTH + 1];
  ULONG length = CURDIR_LENGTH;
  CHAR drive[sizeof(settings.drive)];
  size_t pathLength;
  BOOL fGoOn;

  WinQueryDlgItemText(hwnd, DID_SET_PATH, sizeof(settings.path), settings.path);
  pathLength = strlen(settings.path);
  if (pathLength > 0 && settings.path[pathLength - 1] == '\\')
    settings.path[pathLength - 1] = '\0';

  savedDir[0] = '\0';
  DosQueryCurrentDisk(&savedDrive, &logical);
  DosQueryCurrentDir(savedDrive, savedDir, &length);

  /* An empty drive list keeps the drive the record had. */
  drive[0] = '\0';
  WinQueryDlgItemText(hwnd, DID_SET_DRIVE, sizeof(drive), drive);
  if (drive[0] != '\0')
    strcpy(settings.drive, drive);

  fGoOn = SettingsCheckPath(hwnd);

  DosSetDefaultDisk(savedDrive);
  DosSetCurrentDir("\\");
  DosSetCurrentDir((PCSZ)savedDir);
  if (!fGoOn)
    return;

  WinQueryDlgItemText(hwnd, DID_SET_EXTENSION, sizeof(settings.extension), settings.extension);
  iniPutDetails(hab, hwndFrame, profileName, &settings);
  WinDismissDlg(hwnd, DID_SET_OK);
}

static VOID SettingsDefaultKeys(HWND hwnd)
{
  HMODULE hmodKeys = NULLHANDLE;

  cryptDll_GrkInit(&defaultKeys, hab);
  if (DosQueryModuleHandle(keyLibraryName, &hmodKeys) != NO_ERROR)
    return;
  WinDlgBox(HWND_DESKTOP, hwnd, cryptGenRand_dllFunc, hmodKeys, DLG_GENKEYS, NULL);
}

MRESULT EXPENTRY SettingsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  LONG* option;

  switch (msg) {
    case WM_INITDLG:
      SettingsInitDlg(hwnd);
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
