// Shows the layer's test frame and test dialog in a real display for a look or a
// screenshot (see platform/os2/pm/README.md). Argument: seconds to stay up (0: until closed).
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "pmtest_support.h"

using namespace pmtest;

// Puts up a frame window with a painted client and a separate dialog, then feeds both from one
// message loop until a WM_QUIT arrives. The exit command and the optional timer both end the run
// by posting that message to the client, so they leave through the same cleanup. The anchor, the
// queue and the window class must exist before the first window is created.
static MRESULT EXPENTRY DemoClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      RECTL rcl;
      WinQueryWindowRect(hwnd, &rcl);
      WinFillRect(hps, &rcl, CLR_BACKGROUND);
      GpiSetColor(hps, CLR_BLACK);
      // The origin is the lower left corner and y grows upwards, so this text stands above the one
      // at y 5. The number passed with each string is its length without the terminator and must
      // change with the text.
      POINTL at{5, 25};
      GpiCharStringAt(hps, &at, 15, "Window services");
      at = {5, 5};
      GpiCharStringAt(hps, &at, 20, "lower left corner ok");
      WinEndPaint(hps);
      return 0;
    }
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == IDM_EXIT) WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

static MRESULT EXPENTRY DemoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    HWND combo = WinWindowFromID(hwnd, ID_COMBO);
    for (const char* d : {"C", "D", "H"}) WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(d));
    WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    (void)WinCheckButton(hwnd, ID_RADIO1, 1);
    HWND bar = WinWindowFromID(hwnd, ID_BAR);
    RECTL rcl;
    WinQueryWindowRect(bar, &rcl);
    HPS hps = WinGetPS(bar);
    WinDrawBorder(hps, &rcl, 1, 1, SYSCLR_BUTTONDARK, SYSCLR_BUTTONMIDDLE, DB_RAISED);
    WinInflateRect(0, &rcl, -1, -1);
    WinFillRect(hps, &rcl, CLR_PALEGRAY);
    // Multiplying before dividing keeps the integer result close: a width of 148 gives 888 / 10 =
    // 88, while 148 / 10 * 6 would give 84.
    rcl.xRight = rcl.xLeft + (rcl.xRight - rcl.xLeft) * 6 / 10;
    WinFillRect(hps, &rcl, SYSCLR_ACTIVETITLE);
    WinReleasePS(hps);
    return (MRESULT)FALSE;
  }
  // The default procedure would dismiss the dialog on a command, so the buttons are swallowed here
  // to keep it up.
  if (msg == WM_COMMAND) return 0;
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

int main(int argc, char** argv) {
  HAB hab = Anchor();
  if (!hab) {
    fprintf(stderr, "pm_demo: no display can be opened\n");
    return 1;
  }
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "PMDEMO", DemoClientProc, CS_SIZEREDRAW, 0);
  FRAMECDATA fcd{sizeof(FRAMECDATA), 0xDC3F, (USHORT)Module(), kFrameRes};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Layer demo", 0, 0, 0, 0, 0, HWND_DESKTOP, HWND_TOP, 1, &fcd,
                               nullptr);
  HWND client = WinCreateWindow(frame, "PMDEMO", "PMDEMO", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                                nullptr, nullptr);
  WinSetWindowPos(frame, HWND_TOP, 480, 300, 420, 260, SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
  HWND dlg = WinLoadDlg(HWND_DESKTOP, client, DemoDlgProc, Module(), kDlgControls, nullptr);
  int seconds = argc > 1 ? atoi(argv[1]) : 0;
  if (seconds > 0) QTimer::singleShot(seconds * 1000, [client] { WinPostMsg(client, WM_QUIT, MPVOID, MPVOID); });
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  // The dialog is owned by the client and the client is a child of the frame, so they go from the
  // inside out.
  WinDestroyWindow(dlg);
  WinDestroyWindow(client);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
