// A small dialog of the tests' own, and the process's window-services session.
#pragma once

#include <string>
#include <vector>

#include <os2.h>

namespace testdlg {

constexpr ULONG kDialog = 900;
constexpr ULONG kEntry = 901, kCheck = 902, kAlpha = 903, kBeta = 904, kCombo = 905, kLabel = 906,
                kPress = 907, kHidden = 908, kDisabled = 909;
constexpr ULONG WM_TEST_COUNT = WM_USER + 7;

// What the dialog procedure saw.
struct Record {
  std::vector<ULONG> commands;  // WM_COMMAND ids that did not dismiss
  int entryChanges = 0;         // EN_CHANGE from the entry field
  ULONG posted = 0;             // WM_TEST_COUNT messages, in order
  bool postedInOrder = true;
  bool nestOnPress = false;     // Press asks a box and, on Yes, opens the dialog again, nested
  std::vector<ULONG> nestedResults;
};

// WinInitialize and a message queue, once per process; the template is registered.
HAB Session();

// The dialog procedure; pCreateParams of WinDlgBox/WinLoadDlg is a Record*.
MRESULT EXPENTRY TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace testdlg
