// The window table of the window services: one record per window, GUI thread only.
#ifndef OS2PM_WINDOW_H
#define OS2PM_WINDOW_H

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "os2res.h"
#include "pmwin.h"

class QMenu;
class QAction;

namespace os2pm {

enum class Kind { Frame, Client, Static, Button, Entry, Combo, Menu, Object };

struct MenuItem {
  USHORT id = 0;
  USHORT style = 0;
  USHORT attr = 0;
  QAction* action = nullptr;
  HWND submenu = NULLHANDLE;
  QString text;  // PM text
};

struct Window {
  HWND hwnd = NULLHANDLE;
  HWND parent = NULLHANDLE;  // HWND_DESKTOP or HWND_OBJECT for top-level windows
  HWND owner = NULLHANDLE;
  ULONG id = 0;
  ULONG style = 0;
  ULONG classStyle = 0;
  Kind kind = Kind::Object;
  QString className;  // "#1".."#9" for preregistered classes
  PFNWP proc = nullptr;  // the window (or dialog) procedure
  QPointer<QWidget> widget;
  std::string text;  // PM text (with '~' mnemonics) of windows whose widget does not hold it
  HMODULE hmod = NULLHANDLE;  // resources of a dialog or frame

  // Drawing: a backing image in PM orientation handled by the presentation space code.
  QImage backing;
  QRegion invalid;

  // Dialogs.
  bool isDialog = false;
  bool dismissed = false;
  ULONG result = DID_ERROR;
  QFont dialogFont;

  // Entry fields: byte limit of the UTF-8 text.
  ULONG textLimit = 32;

  // Menus: the pull-down's QMenu (or nullptr for the action bar) and its items.
  QMenu* menu = nullptr;
  std::vector<MenuItem> items;

  bool painting = false;         // inside the widget's paint event
  bool raisedForDrawing = false;  // a static drawn into is lifted above its siblings

  // The outer rectangle last asked for (Qt screen coordinates) and the frame margins used then:
  // a window manager frames a window only once it is shown.
  QRect requestedOuter;
  QMargins usedMargins;

  // Presentation parameters.
  bool hasForeground = false;
  ULONG foreground = 0;
};

Window* Find(HWND hwnd);  // nullptr if gone
Window* FindByWidget(const QWidget* w);
// Creates the record and its handle; the caller attaches the widget.
Window* NewWindow(Kind kind, HWND parent, HWND owner, ULONG id, ULONG style);
void AttachWidget(Window* win, QWidget* widget);
// Children in creation (Z and tab) order.
std::vector<Window*> Children(HWND parent);
Window* FindChild(HWND parent, ULONG id);  // the first child with that id
// Arrow keys on an auto radio button move to the next one of its group and check it.
bool MoveInRadioGroup(Window* radio, bool forward);
void DestroyAll();
void DestroyWindowTree(HWND hwnd);  // WM_DESTROY, children and owned windows, then the record
bool OnGuiThread();
// Raises a widget among its siblings (top-level ones only where the platform can).
void RaiseWidget(QWidget* w);

// Geometry between PM (origin lower left, y up) and Qt.
int ParentHeight(const Window* win);
QRect QtRectFromPm(const Window* win, LONG x, LONG y, LONG cx, LONG cy);

// The widget's display text for a PM text: '~' marks the mnemonic.
QString DisplayText(const QString& pmText, bool qtMnemonic);

// Presentation parameters (PRESPARAMDEF list) applied to a widget.
QFont FontFromPresParam(const char* nameSize);
void ApplyPresParams(Window* win, const PRESPARAMDEF* params, ULONG count);

// Controls (controls.cpp).
Window* CreateControl(Window* parentWin, PCSZ pszClass, PCSZ pszText, ULONG style, const QRect& qtRect, HWND owner,
                      ULONG id, HMODULE hmod);
MRESULT ControlProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2);
QString ControlText(Window* win);
void SetControlText(Window* win, const QString& text);

// Frames and menus (frame.cpp).
Window* CreateFrame(HWND parent, PCSZ pszName, ULONG style, const QRect& qtRect, HWND owner, ULONG id,
                    const FRAMECDATA* fcd);
MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MenuProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2);
void LayoutFrame(Window* frame);
// Places a top-level window so that its outer (framed) rectangle is requestedOuter.
void ApplyOuterGeometry(Window* win);
bool FrameKeyPress(Window* frame, int key, Qt::KeyboardModifiers mods);
void ForgetFrame(HWND hwnd);  // drops the frame's accelerator table

// Help hook.
BOOL CallHelpHandler(HWND hwndActive, ULONG idWindow, ULONG idItem, bool fMenu);

// Painting (gpi.cpp).
void EnsureBacking(Window* win);
void PaintWindow(Window* win, QWidget* widget, const QRect& exposed);
QColor ColorFromPm(LONG color, const QWidget* widget);

// Resources (resources.cpp).
const void* QueryResource(HMODULE hmod, ULONG type, ULONG id);
QIcon IconFromResource(HMODULE hmod, ULONG id);
BOOL FaultHit(const char* service);

// Dialog units of a dialog font.
QSize DialogUnits(const QFont& font);  // pixels per 4 x-units and per 8 y-units

}  // namespace os2pm

#endif
