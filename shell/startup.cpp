/* Start-up, the message loop and shut-down. */
#include <stdio.h>

#include <hardening.h>

#include "shell.h"
#include "startup.h"
#include "../resources/main_res.h"
#include "../contracts/crypt.h"
#include "../contracts/tarnvel.h"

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

/* The profile is probed in the current directory; without one, the defaults
 * are written to a new profile at once. */
static VOID LoadSettings(VOID)
{
  FILE* profile;

  profile = fopen(profileName, "r");
  if (profile != NULL) {
    fclose(profile);
    iniGetDetails(hab, profileName, &settings);
  } else {
    iniSetDefaults(&settings);
    iniPutDetails(hab, NULLHANDLE, profileName, &settings);
  }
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
  WinSetWindowPos(hwndFrame, HWND_TOP, settings.x, settings.y, settings.cx, settings.cy,
                  SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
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
  iniPutDetails(hab, hwndFrame, profileName, &settings);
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
