// Shared pieces of the window-service tests: the anchor block, a pump with a
// time-out, a message recorder and the test module's resources.
#ifndef TESTS_PM_SUPPORT_H
#define TESTS_PM_SUPPORT_H

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <os2.h>
#include "pmcore.h"
#include "pmqt.h"

namespace pmtest {

HMODULE Module();  // the test module that holds the templates below
HAB Anchor();      // WinInitialize once per process

// Runs the PM queue and Qt until cond() holds or msTimeout passes.
inline bool PumpUntil(const std::function<bool()>& cond, int msTimeout = 5000) {
  QElapsedTimer timer;
  timer.start();
  QTimer tick;
  tick.start(5);
  bool ok = false;
  os2pm::RunModalLoop([&] {
    ok = cond();
    return ok || timer.elapsed() > msTimeout;
  });
  return ok;
}

inline void Pump(int ms) {
  PumpUntil([] { return false; }, ms);
}

struct Msg {
  HWND hwnd;
  ULONG msg;
  ULONG mp1;
  ULONG mp2;
};

// Messages a test procedure saw, in order.
std::vector<Msg>& Log();
std::vector<Msg> LogOf(ULONG msg);

inline QWidget* Widget(HWND hwnd) { return os2pm::WidgetFromHwnd(hwnd); }
inline QWidget* Item(HWND dlg, ULONG id) { return os2pm::WidgetFromHwnd(WinWindowFromID(dlg, id)); }

std::string ScreenshotPath(const std::string& name);

// Template ids of the test module.
constexpr ULONG kDlgControls = 900;
constexpr ULONG kDlgPlain = 950;
constexpr ULONG kFrameRes = 1;

// Control ids of dialog 900.
enum : USHORT {
  ID_LABEL = 901,
  ID_ENTRY = 902,
  ID_GROUP = 903,
  ID_RADIO1 = 904,
  ID_RADIO2 = 905,
  ID_RADIO3 = 906,
  ID_CHECK = 907,
  ID_COMBO = 908,
  ID_OK = 909,
  ID_HELP = 910,
  ID_DISABLED = 911,
  ID_RECT = 912,
  ID_BIGTEXT = 913,
  ID_BAR = 914,
  ID_SECRET = 915,
  ID_ICON = 916,
};

// Menu ids of frame resource 1.
enum : USHORT {
  IDM_FILE = 10,
  IDM_OPEN = 11,
  IDM_EXIT = 49,
  IDM_TOOLS = 50,
  IDM_GENERATE = 51,
  IDM_HELP = 110,
  IDM_HELPINDEX = 111,
};

}  // namespace pmtest

#endif
