// Internals of the test driver shared by its files.
#pragma once

#include <functional>

#include <os2def.h>

class QWidget;
class QFileDialog;

namespace os2test {

bool OnGuiThread();

// Runs a user step on the GUI thread. Returns its result, or true once the step is seen running a
// modal loop of its own (a click that opened a box), so the script can go on and answer it.
bool RunUserAction(std::function<bool()> action);

// Lookups by the "os2.*" properties of the window services' widgets. GUI thread only.
HWND HwndOf(const QWidget* w);               // "os2.hwnd", NULLHANDLE if none
QWidget* WidgetOf(HWND hwnd);                // the widget with that handle, nullptr if none
QWidget* ControlOf(HWND hwndDlg, ULONG id);  // a PM window below hwndDlg with that id

QWidget* KeyWindow(HWND hwnd);  // hwnd's widget; NULLHANDLE: the window the keyboard is in
QWidget* OpenMessageBox();     // the visible message box on top, nullptr if none
QFileDialog* OpenFileDialog();  // the visible file dialog, nullptr if none

// Makes the widget's window the active one, so that window shortcuts (mnemonics, accelerators) apply.
void Activate(QWidget* window);

}  // namespace os2test
