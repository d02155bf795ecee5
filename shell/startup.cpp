/* Start-up, the message loop and shut-down. */
#include <stdio.h>
#include <string.h>

#include <hardening.h>

#include "shell.h"
#include "startup.h"
#include "main_res.h"
#include "crypt.h"
#include "tarnvel.h"
#include "settingsdlg.h"
#include "jobdlg.h"

HMQ hmq;
HWND hwndClient;
CHAR windowTitle[50];

static const CHAR clientClass[] = "TARNVEL";

/* No key may reach a core file, swap, or another process of the user. Both
 * are best effort: the program runs without them. */
static VOID ProtectKeys(VOID)
{
  hardening::DisableCoreDumps();
  hardening::GuardSecretPages(&keySetPage, sizeof(keySetPage));
}

static VOID ClearKeySets(VOID)
{
  clrKeys(&selectedKeys);
  clrKeys(&workingKeys);
  clrKeys(&defaultKeys);
}

/* What the probe found: LXFILE_USABLE or LXFILE_ABSENT, else why the profile
 * is not used; profileError when the probe itself failed. */
static ULONG profileUse;
static APIRET profileError;

/* The profile is looked for in the directory the program starts in. Its full
 * name is fixed here, once, so that no later change of the current directory
 * moves it. Only a regular file is read; without one, the defaults are written
 * to a new profile at once. Anything else in its place is left alone and the
 * program runs on the defaults. */
static VOID LoadSettings(VOID)
{
  CHAR name[CCHMAXPROFILE];

  profileProblemTold = FALSE;
  strcpy(name, profileName);
  profileError = LxQueryFullNativeName(name, profileName, sizeof(profileName));
  if (profileError == NO_ERROR)
    profileError = LxQueryFileUse(profileName, &profileUse);
  if (profileError != NO_ERROR)
    profileName[0] = '\0';

  switch (profileError == NO_ERROR ? profileUse : LXFILE_NOACCESS) {
  case LXFILE_USABLE:
    iniGetDetails(hab, profileName, &settings);
    break;
  case LXFILE_ABSENT:
    iniSetDefaults(&settings);
    iniPutDetails(hab, NULLHANDLE, profileName, &settings);
    break;
  default:
    iniSetDefaults(&settings);
    break;
  }
}

/* Once, when the main window is up: why the profile is not used. */
static VOID TellProfileUnusable(VOID)
{
  static CHAR text[CCHMAXPROFILE + 256];
  CHAR reason[128];

  if (profileError == NO_ERROR && (profileUse == LXFILE_USABLE || profileUse == LXFILE_ABSENT))
    return;
  switch (profileError == NO_ERROR ? profileUse : 0) {
  case LXFILE_NOTFILE:
    strcpy(reason, "it is not a regular file.");
    break;
  case LXFILE_NOACCESS:
    strcpy(reason, "its permissions do not let you read and write it.");
    break;
  case LXFILE_FOREIGNLINK:
    strcpy(reason, "it is a symbolic link that does not lead to a file of yours.");
    break;
  default:
    DosQueryErrorText(profileError, NULL, reason, sizeof(reason));
    break;
  }
  snprintf(text, sizeof(text),
           "The settings file %s%scannot be used: %s\n\n"
           "Tarnvel runs with the default settings and leaves the file as it is.",
           profileName, profileName[0] != '\0' ? " " : "", reason);
  WinMessageBox(HWND_DESKTOP, hwndFrame, text, windowTitle, 0, MB_OK | MB_WARNING);
  profileProblemTold = TRUE;
}

/* The smallest main window in which the menu bar and the client are usable. */
#define MIN_FRAME_CX 240
#define MIN_FRAME_CY 160

static LONG Clamp(LONG value, LONG low, LONG high)
{
  if (value > high)
    value = high;
  return value < low ? low : value;
}

/* A position read from a damaged or foreign profile is brought to a usable size and wholly
 * onto the screen; one that is already so stays exactly as stored. */
static VOID FitFrameToScreen(VOID)
{
  LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);

  if (screenCx <= 0 || screenCy <= 0)
    return;
  settings.cx = Clamp(settings.cx, MIN_FRAME_CX < screenCx ? MIN_FRAME_CX : screenCx, screenCx);
  settings.cy = Clamp(settings.cy, MIN_FRAME_CY < screenCy ? MIN_FRAME_CY : screenCy, screenCy);
  settings.x = Clamp(settings.x, 0, screenCx - settings.cx);
  settings.y = Clamp(settings.y, 0, screenCy - settings.cy);
}

static VOID CreateMainWindow(VOID)
{
  FRAMECDATA fcdata;

  fcdata.cb = sizeof(FRAMECDATA);
  fcdata.flCreateFlags = FCF_STANDARD | FCF_NOBYTEALIGN;
  fcdata.hmodResources = 0;
  fcdata.idResources = ID_MAINFRAME;

  hwndFrame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, windowTitle, 0, 0, 0, 0, 0, HWND_DESKTOP, HWND_TOP,
                              ID_MAINFRAME, &fcdata, NULL);
  hwndClient = WinCreateWindow(hwndFrame, clientClass, clientClass, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                               hwndFrame, HWND_TOP, FID_CLIENT, NULL, NULL);
  FitFrameToScreen();
  WinSetWindowPos(hwndFrame, HWND_TOP, settings.x, settings.y, settings.cx, settings.cy,
                  SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
}

/* Posted by the layer when a signal asks the program to end. */
static HEV hevEnd;

/* Waits for a request to end and hands it to the main thread, which may be in any dialog. */
static VOID APIENTRY EndRequestThread(ULONG arg)
{
  (void)arg;
  DosWaitEventSem(hevEnd, SEM_INDEFINITE_WAIT);
  WinPostMsg(hwndClient, WM_END_REQUEST, MPVOID, MPVOID);
  DosExit(EXIT_THREAD, 0);
}

/* SIGTERM, SIGINT and SIGHUP end the program as Exit does; a second one ends it at once. */
static VOID WatchEndRequests(VOID)
{
  TID tid = 0;

  if (DosCreateEventSem(NULL, &hevEnd, 0, FALSE) != NO_ERROR)
    return;
  if (LxWatchEndSignals(hevEnd) == NO_ERROR)
    DosCreateThread(&tid, EndRequestThread, 0, CREATE_READY | STACK_SPARSE, 4096);
}

static VOID StoreWindowPosition(VOID)
{
  SWP swp;

  if (settings.saveWindowPosition == 0)
    return;
  WinQueryWindowPos(hwndFrame, &swp);
  settings.x = swp.x;
  settings.y = swp.y;
  settings.cx = swp.cx;
  settings.cy = swp.cy;
  StoreSettings(hwndFrame, hwndFrame, FALSE);
}

/* Dialogs may be open, their loops nested on this thread, so the program does not go back
 * to them: what Exit keeps (the window position, when asked) is stored, no key outlives the
 * run, and the process ends here. */
VOID EndProgram(VOID)
{
  EndRunningJob();
  StoreWindowPosition();
  ClearKeySets();
  DosExit(EXIT_PROCESS, 0);
}

LONG TarnvelMain(VOID)
{
  QMSG qmsg;

  ProtectKeys();
  kboxinit();
  ClearKeySets();

  hab = WinInitialize(0);
  if (hab == NULLHANDLE) {
    fputs("tarnvel: cannot open a display; set DISPLAY or WAYLAND_DISPLAY to a running desktop session\n", stderr);
    return 1;
  }
  hmq = WinCreateMsgQueue(hab, 0);

  WinLoadString(hab, NULLHANDLE, STR_TITLE, sizeof(windowTitle), windowTitle);
  WinLoadString(hab, NULLHANDLE, STR_PROFILE, sizeof(profileName), profileName);
  WinLoadString(hab, NULLHANDLE, STR_KEYLIBRARY, sizeof(keyLibraryName), keyLibraryName);

  if (!WinRegisterClass(hab, clientClass, ClientWndProc, CS_SIZEREDRAW, 0))
    return 1;

  LoadSettings();
  CreateMainWindow();
  HelpInit();
  /* Only now is there a window to hand a request to. */
  WatchEndRequests();
  TellProfileUnusable();

  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
    WinDispatchMsg(hab, &qmsg);

  StoreWindowPosition();
  HelpDestroy();
  WinDestroyWindow(hwndClient);
  WinDestroyWindow(hwndFrame);
  /* No key outlives the run. */
  ClearKeySets();
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
