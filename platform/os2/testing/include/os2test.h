// Test driver for the window services: a test reads as straight-line user steps.
//
// The test body runs on a script thread while the GUI thread runs the system's code (any nesting of
// modal loops). Every call below marshals to the GUI thread as a blocking queued invocation and waits,
// so it works whatever modal loop the GUI thread is in. The driver works on the real widgets (QTest
// mouse clicks through the window, so modality is honoured; keys go to the focused widget). A user
// step that opens a modal loop of its own (a click that shows a box) returns once that loop runs.
//
//   ULONG result = 0;
//   os2test::RunScript(
//       [] {
//         HWND dlg = os2test::WaitForDialog(100);
//         ASSERT_NE(dlg, NULLHANDLE);
//         os2test::Type(dlg, 103, "C:\\data\\file.txt");
//         os2test::Click(dlg, DID_OK);
//         os2test::MessageBoxInfo box;
//         if (os2test::WaitForMessageBox(&box, 1000)) os2test::AnswerMessageBox(MBID_YES);
//         EXPECT_TRUE(os2test::WaitForDialogGone(dlg));
//       },
//       [&] { result = WinDlgBox(HWND_DESKTOP, hwndFrame, DlgProc, NULLHANDLE, 100, nullptr); });
//
// A script that ends while gui() is still in a modal loop gets 10 s (OS2TEST_GRACE_MS) before the
// driver closes the open windows one by one (boxes answer MBID_ERROR, dialogs DID_ERROR), so a
// failed test ends instead of hanging.
#pragma once

#include <Qt>
#include <functional>
#include <string>
#include <vector>

#include <os2def.h>

namespace os2test {

// Runs script() on a separate thread. The calling thread (the GUI thread) runs gui() if given (e.g. the
// program's own start-up and message loop), otherwise it pumps Qt events and the PM queue; returns when
// script() has returned and gui() (if any) has returned. gtest EXPECT_* work inside the script.
void RunScript(std::function<void()> script, std::function<void()> gui = {});

// Runs fn on the GUI thread and waits for it (runs fn at once when called on the GUI thread).
void OnGui(std::function<void()> fn);
template <class T>
T OnGuiValue(std::function<T()> fn) {
  T value{};
  OnGui([&] { value = fn(); });
  return value;
}
// Runs fn later on the GUI thread without waiting (e.g. a WinDlgBox call that opens a modal loop).
void PostToGui(std::function<void()> fn);

// Polls condOnGui on the GUI thread every few milliseconds until it holds or msTimeout passes.
bool WaitFor(std::function<bool()> condOnGui, int msTimeout = 5000);
HWND WaitForDialog(ULONG dlgId, int msTimeout = 5000);  // a visible dialog with that id
bool WaitForDialogGone(HWND hwndDlg, int msTimeout = 5000);
HWND WaitForFrame(int msTimeout = 5000);  // the first visible frame window

bool Click(HWND hwndDlgOrFrame, ULONG idControl);                   // real mouse click (QWindow overload)
bool Type(HWND hwndDlg, ULONG idControl, const std::string& utf8);  // focus, select all, key by key
// NULLHANDLE presses the key in the window that has the keyboard (e.g. an open message box).
bool PressKey(HWND hwndDlgOrFrame, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
bool SelectMenuItem(HWND hwndFrame, ULONG idItem);  // opens the pull-down (WM_INITMENU) and picks it
bool HighlightMenuItemAndPressF1(HWND hwndFrame, ULONG idItem);

std::string Text(HWND hwndDlg, ULONG idControl);  // control text (combo: the selected item)
bool IsChecked(HWND hwndDlg, ULONG id);
bool IsEnabled(HWND hwndDlg, ULONG id);
bool IsVisible(HWND hwndDlg, ULONG id);
ULONG FocusedId(HWND hwndDlg);

struct MessageBoxInfo {
  std::string text, title;
  ULONG style = 0;
  HWND owner = NULLHANDLE;
};
bool WaitForMessageBox(MessageBoxInfo* info, int msTimeout = 5000);
bool AnswerMessageBox(ULONG mbid);  // clicks that button of the open box

// Drops files as a file manager does (file:// URLs) on a control, or with idControl 0 on the window
// itself; true when the window services took the drop. What the window does with it follows later.
bool Drop(HWND hwndDlgOrFrame, ULONG idControl, const std::vector<std::string>& nativePaths);

bool WaitForFileDialog(int msTimeout = 5000);
bool AnswerFileDialog(const std::string& nativePath);  // empty = Cancel

// $TARNVEL_SCREENSHOTS/<name>.png (the directory is created); NULLHANDLE: the window the keyboard is
// in (e.g. an open message box).
bool Screenshot(HWND hwnd, const std::string& name);

}  // namespace os2test
