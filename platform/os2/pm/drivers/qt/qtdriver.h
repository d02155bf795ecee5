// The Qt 6 Widgets driver's own record per window and the pieces its files share.
#ifndef OS2PM_QTDRIVER_H
#define OS2PM_QTDRIVER_H

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

#include "driver.h"
#include "pmqt.h"
#include "window.h"

class QAction;
class QLineEdit;
class QMenu;

namespace os2pm::qt {

struct QtWindow {
  QPointer<QWidget> widget;
  QMenu* menu = nullptr;           // a pull-down's menu
  std::vector<QAction*> actions;   // a menu window's items, by index
  // The outer rectangle last asked for (Qt screen coordinates) and the frame margins used then:
  // a window manager frames a window only once it is shown.
  QRect requestedOuter;
  QMargins usedMargins;
  // The backing pixels as an image, kept while the pixels stay where they are: an image keeps
  // its paint engine, which costs more to make than most drawing.
  QImage backing;
  // Text drawn into the window's pixels, where it was drawn, for assistive technology.
  std::vector<std::pair<QRect, QString>> drawnText;
  // A static's whole area is due to be painted: texts set before the paint need no update of
  // their own, since the paint shows the last one.
  bool textUpdatePending = false;
};

inline QtWindow* QtOf(const Window* win) { return win ? static_cast<QtWindow*>(win->native) : nullptr; }
inline QWidget* WidgetOf(const Window* win) {
  QtWindow* q = QtOf(win);
  return q ? q->widget.data() : nullptr;
}
Window* FindByWidget(const QWidget* w);

// The one conversion between PM (origin lower left, y up, right and top exclusive) and Qt
// (origin upper left, y down), within a parent of the given height.
QRect QtRect(const RECTL& pm, int parentHeight);
RECTL PmRect(const QRect& qt, int parentHeight);
QPoint QtPoint(const POINTL& pm, int parentHeight);
POINTL PmPoint(const QPoint& qt, int parentHeight);
// The height PM coordinates of a window are measured in: its parent's, or the screen's.
int ParentHeight(const Window* win);

// The widget's display text for a PM text: '~' marks the mnemonic.
QString DisplayText(const std::string& pmText, bool qtMnemonic);
QFont FontFromPresParam(const char* nameSize);
QColor ColorFromPm(LONG color, const QWidget* widget);
QIcon IconFromResource(HMODULE hmod, ULONG id);
void RaiseWidget(QWidget* w);

// Native windows (windows.cpp, controls.cpp, menus.cpp). Attach gives a window its widget.
void Attach(Window* win, QWidget* widget);
void CreateNative(Window* win);
QWidget* CreateControlWidget(Window* win, QWidget* parent);
void SyncControl(Window* win);
void SetControlWidgetText(Window* win);
void SetSelection(Window* win);
void BuildMenuBar(Window* frame, Window* bar);
void SetMenuItem(Window* menu, size_t index);
void MenuChanged(Window* menu);
void PopupMenu(Window* menu, Window* over, POINTL at, USHORT idItem);
void WatchEditMenu(HWND hwnd, QLineEdit* edit);  // its context menu through the core
void EnterMenuBar(Window* frame);
void ApplyOuterGeometry(Window* win);
// A top-level window's place and size as the display has them, to the core.
void ReportGeometry(Window* win);

// Input (input.cpp): key events become WM_CHAR for the PM window that has them.
void WatchInput(QWidget* widget);
// The capture window grabs the pointer (nullptr: the grab ends).
void SetCapture(Window* win);
bool DefaultKey(Window* win, MPARAM mp1, MPARAM mp2);
// WM_CHAR parameters for a key event; false for keys PM does not see.
bool CharParams(const QKeyEvent* e, MPARAM* mp1, MPARAM* mp2);
char32_t LatinLetter(UCHAR scanCode);  // keyletter.cpp

// Painting (paint.cpp). A static's single line of text in the font it is drawn in, and where
// its characters are drawn (widget coordinates).
QFont StaticTextFont(const Window* win, const QWidget* widget);
QColor StaticTextColor(const Window* win, const QWidget* widget);
// The text drawn into a window's pixels, line by line from the top.
QString DrawnText(const Window* win);
QRect StaticCharacterRect(const Window* win, const QWidget* widget, int index);
QImage& ImageOf(Window* win, Pixels& px);  // shares the pixels
void PaintNative(Window* win, QWidget* widget, const QRect& exposed);
void FillRect(Window* win, Pixels& px, const RECTL& r, LONG color);
void DrawBorder(Window* win, Pixels& px, const RECTL& r, LONG cx, LONG cy, LONG fore, LONG back, ULONG fl);
void DrawText(Window* win, Pixels& px, const RECTL& r, const std::string& text, LONG fore, LONG back, ULONG fl);
bool TextBox(Window* win, const RECTL& r, const std::string& text, ULONG fl, RECTL* box);
LONG CharString(Window* win, Pixels& px, POINTL at, const std::string& text, LONG color, LONG back, bool overpaint,
                RECTL* box);
// CharString in a font of its own (a logical font).
LONG CharStringIn(Window* win, Pixels& px, const QFont& font, POINTL at, const std::string& text, LONG color,
                  LONG back, bool overpaint, RECTL* box);

// The event loop (loop.cpp).
bool Init();
void Terminate();
bool IsGuiThread();
void ProcessEvents(bool wait);
void Wake();
void Linger();
void Collect();
size_t& WidgetsToDelete();  // deleted later since the last Collect
void RunOnGuiThread(const std::function<void()>& fn);

// Pointers (misc.cpp), modal native windows (msgbox.cpp, filedlg.cpp).
bool SetPointer(HPOINTER hptr);
HPOINTER LoadPointer(HMODULE hmod, ULONG id);
QIcon IconOfPointer(HPOINTER hptr);  // a null icon for a handle LoadPointer did not give
bool DestroyPointer(HPOINTER hptr);
// The system clipboard (misc.cpp).
void SetClipboardText(const std::string* text);
bool QueryClipboardText(std::string* text);

// What the core's GPI asks (gpi.cpp).
bool FontMetrics(Window* win, FontInfo* info);
LONG TextWidth(Window* win, const std::string& text);
bool MatchFont(const FontRequest& req, FontInfo* info);
LONG FontTextWidth(const FontRequest& req, const std::string& text);
LONG FontCharString(Window* win, Pixels& px, const FontRequest& req, POINTL at, const std::string& text, LONG color,
                    LONG back, bool overpaint, RECTL* box);
bool QueryPointerPos(POINTL* at);
bool SetPointerPos(POINTL at);
void SetIcon(Window* frame, HPOINTER icon);
bool PointerPixels(HPOINTER hptr, LONG cx, LONG cy, Pixels* out);
HWND FileDialog(HWND hwndOwner, PFILEDLG pfild);
// The drive-letter form of a native name (filedlg.cpp); ERROR_FILENAME_EXCED_RANGE when it does
// not fit cbOut, and what the user is told for a name refused so.
APIRET DriveLetterName(const QString& native, char* out, ULONG cbOut);
const char* RefusedNameText(APIRET rc);

// Files dropped from a file manager become WM_DROPFILES (drop.cpp).
void WatchDrops(QWidget* widget);

}  // namespace os2pm::qt

#endif
