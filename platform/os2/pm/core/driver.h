// The display driver: the one table through which the core reaches native windows.
//
// The core owns every PM state (windows, relations, order, focus, text, check states, list
// items, menus, accelerators, invalid areas, backing pixels) in PM coordinates. A driver only
// creates, places, shows, paints and destroys native windows, and turns native input into PM
// messages (WM_CHAR, the mouse messages) and into the core's report functions below. Every
// entry may be left null: the null driver's behaviour (no display) is used then.
#ifndef OS2PM_DRIVER_H
#define OS2PM_DRIVER_H

#include <functional>

#include <pmstddlg.h>
#include "window.h"

namespace os2pm {

// The system pointer SPTR_x has the handle kSysPointerBase + x, in the core and every driver.
inline constexpr HPOINTER kSysPointerBase = 0x100;

struct TextExtent {
  LONG cx = 0, cy = 0;
};

// The font a window draws with, in pixels.
struct FontInfo {
  std::string face;
  LONG ascent = 0, descent = 0;  // above and below the base line
  LONG internalLeading = 0, externalLeading = 0;
  LONG averageWidth = 0, maxWidth = 0;
  LONG pointSize = 0;  // in tenths of a point
  USHORT selection = 0;  // FM_SEL_x: bold, italic, underscore, strikeout, outline
  bool outline = false;  // scalable to any size
};

// A logical font a space selected (GpiCreateLogFont): a face at a size with attributes.
struct FontRequest {
  std::string face;  // empty: the display's default face
  // Pixels: the maximum base-line extent and average width of an image font, the character
  // box of an outline font; 0 for the face's own size.
  LONG cy = 0, cx = 0;
  USHORT selection = 0;  // FATTR_SEL_x
  bool outline = false;
};

struct DriverFuncs {
  // Start-up and the event loop. Init answers whether a display is there.
  bool (*Init)() = nullptr;
  void (*Terminate)() = nullptr;
  bool (*IsGuiThread)() = nullptr;
  // True: WinGetMsg and WinPeekMsg make WM_PAINT for invalid windows; false: the driver's own
  // paint events send it (BeginNativePaint).
  bool (*PaintsFromQueue)() = nullptr;
  // Handles native events; with wait, sleeps until one comes or Wake is called.
  void (*ProcessEvents)(bool wait) = nullptr;
  void (*Wake)() = nullptr;  // any thread
  // The core took a batch of posts and will look again soon: the driver may hold the queue's
  // wake-ups meanwhile (os2pmq::HoldWakes) and must release them (os2pmq::ReleaseWakes).
  void (*Linger)() = nullptr;
  // The program's own loop asks for a message: nothing of the program's is on the stack, so
  // what destroyed windows left for later can go now.
  void (*Collect)() = nullptr;
  // Runs fn on the GUI thread and waits for it (a send from another thread).
  void (*RunOnGuiThread)(const std::function<void()>& fn) = nullptr;

  // Native windows. Create is called once the record is complete (kind, style, text, rect);
  // menus are created with their frame, from its items.
  void (*CreateWindow)(Window* win) = nullptr;
  void (*DestroyWindow)(Window* win) = nullptr;  // the record goes right after
  // Places the native window as win->rect and win->style say. A display that cannot have it
  // so (a window kept reachable on the screen) reports what it did with NativeWindowPos.
  void (*SetWindowPos)(Window* win, HWND hwndInsertBehind, ULONG fl) = nullptr;
  // What a new frame's decorations (border, title bar) take of its width and height, until the
  // display reports them with NativeWindowPos.
  void (*FrameDecorations)(const Window* frame, LONG* cx, LONG* cy) = nullptr;
  LONG (*MenuBarHeight)(Window* bar, LONG cx) = nullptr;  // an action bar that wide
  void (*EnableWindow)(Window* win, bool enable) = nullptr;
  void (*SetFocus)(Window* win) = nullptr;  // the keyboard and the activation follow the core's
  void (*SetText)(Window* win) = nullptr;   // title, label or field text from win->text
  void (*SyncState)(Window* win) = nullptr;  // check, default, hilite, read-only, list items, selection
  // A window's own presentation parameters; none (nullptr): back to the colours it inherits.
  void (*SetPresParams)(Window* win, const PRESPARAMDEF* params, ULONG count) = nullptr;
  void (*EnterMenuBar)(Window* frame) = nullptr;  // F10: the keyboard goes to the action bar
  void (*SetMenuItem)(Window* menu, size_t index) = nullptr;  // text or attributes changed
  // Entry fields: the selection the core keeps (Window::selFirst, selLast) is shown.
  void (*SetSelection)(Window* win) = nullptr;
  // The control's native handling of a key it takes (WM_CHAR reaching its class procedure);
  // true when the native control used it.
  bool (*DefaultKey)(Window* win, MPARAM mp1, MPARAM mp2) = nullptr;
  // The lower-case letter a key (WM_CHAR's scan code) bears in the first Latin layout, 0 if
  // none: mnemonics and accelerators match it too, so they work under any layout.
  char32_t (*LatinLetter)(UCHAR scanCode) = nullptr;
  void (*Alarm)(ULONG type) = nullptr;

  // Painting into win->backing (PM coordinates, right and top exclusive) and showing it.
  void (*Invalidate)(Window* win, const RECTL& r) = nullptr;  // the native window shows that area anew
  void (*Update)(Window* win) = nullptr;                        // repaint now
  void (*Raise)(Window* win) = nullptr;
  void (*FillRect)(Window* win, Pixels& px, const RECTL& r, LONG color) = nullptr;
  void (*DrawBorder)(Window* win, Pixels& px, const RECTL& r, LONG cx, LONG cy, LONG fore, LONG back,
                     ULONG fl) = nullptr;
  void (*DrawText)(Window* win, Pixels& px, const RECTL& r, const std::string& text, LONG fore, LONG back,
                   ULONG fl) = nullptr;
  bool (*TextBox)(Window* win, const RECTL& r, const std::string& text, ULONG fl, RECTL* box) = nullptr;
  // Draws at a base-line point; returns the advance and the box drawn in.
  LONG (*CharString)(Window* win, Pixels& px, POINTL at, const std::string& text, LONG color, LONG back,
                     bool overpaint, RECTL* box) = nullptr;

  // The GPI draws into backing pixels itself, in the core's colours; it asks for the window's font.
  bool (*FontMetrics)(Window* win, FontInfo* info) = nullptr;
  LONG (*TextWidth)(Window* win, const std::string& text) = nullptr;

  // The pointer on the screen, PM coordinates.
  bool (*QueryPointerPos)(POINTL* at) = nullptr;
  bool (*SetPointerPos)(POINTL at) = nullptr;
  // A frame's icon (WM_SETICON): a handle of LoadPointer or of the system pointers.
  void (*SetIcon)(Window* frame, HPOINTER icon) = nullptr;

  // Metrics: the screen, the dialog font's units (average character width, line height).
  LONG (*SysValue)(LONG index) = nullptr;
  bool (*WorkArea)(RECTL* area) = nullptr;  // the screen minus panels, PM coordinates
  bool (*FontUnits)(const std::string& fontNameSize, LONG* cxChar, LONG* cyLine) = nullptr;

  // Pointers: a loaded pointer's handle is the driver's.
  bool (*SetPointer)(HPOINTER hptr) = nullptr;
  HPOINTER (*LoadPointer)(HMODULE hmod, ULONG id) = nullptr;

  // Modal native windows.
  HWND (*FileDialog)(HWND hwndOwner, PFILEDLG pfild) = nullptr;

  // The pointer is captured by win (nullptr: released): moves anywhere on the screen reach it.
  void (*SetCapture)(Window* win) = nullptr;
  // A menu window's items were inserted, deleted or replaced: its native menu is made anew
  // from Window::items (SetMenuItem is enough for one item's text or attributes).
  void (*MenuChanged)(Window* menu) = nullptr;
  // A menu window pops up over a window, at a point of its own (PM coordinates), the item
  // idItem highlighted (0: none). The system menu is its frame's pull-down at the top left.
  void (*PopupMenu)(Window* menu, Window* over, POINTL at, USHORT idItem) = nullptr;
  // The system clipboard's text (UTF-8, lines ending in LF): set (nullptr empties it) and read
  // (false when it holds no text).
  void (*SetClipboardText)(const std::string* text) = nullptr;
  bool (*QueryClipboardText)(std::string* text) = nullptr;
  // A pointer of LoadPointer is no longer used; false for a handle LoadPointer did not give.
  bool (*DestroyPointer)(HPOINTER hptr) = nullptr;

  // Brings the core's system colours up to the desktop's (SetSysColor in colors.h) when they
  // changed since last asked; called before a system colour is looked up, so it must be cheap.
  void (*SyncSysColors)() = nullptr;
  // A pointer's picture at cx by cy pels (premultiplied ARGB, rows from the top); false for a
  // handle the display has no picture of.
  bool (*PointerPixels)(HPOINTER hptr, LONG cx, LONG cy, Pixels* out) = nullptr;

  // win->parent changed (WinSetParent): the native window goes under the new parent's, or
  // becomes a top-level one, at the place win->rect says; shown as win->style says.
  void (*SetParent)(Window* win) = nullptr;

  // Logical fonts: the metrics of the display's font for a request (false when it has no face
  // of that name: the default face answers then), and text measured and drawn in it, as
  // TextWidth and CharString do in a window's font.
  bool (*MatchFont)(const FontRequest& req, FontInfo* info) = nullptr;
  LONG (*FontTextWidth)(const FontRequest& req, const std::string& text) = nullptr;
  LONG (*FontCharString)(Window* win, Pixels& px, const FontRequest& req, POINTL at, const std::string& text,
                         LONG color, LONG back, bool overpaint, RECTL* box) = nullptr;

  // WinShowPointer's count went below 0 (false) or back to 0 (true): the pointer hides or shows.
  void (*ShowPointer)(bool show) = nullptr;
};

// What a driver reports (GUI thread). Everything else it turns into PM messages.
void DispatchPosted();  // its wake-up arrived: a batch of posted messages
void ButtonClicked(HWND hwnd);
void NativeTextChanged(HWND hwnd, std::string_view text, bool byUser);
void NativeListSelect(HWND hwnd, SHORT index);
void NativeSelectionChanged(HWND hwnd, size_t first, size_t last);  // bytes of the entry field's text
void NativeKey(MPARAM mp1, MPARAM mp2);  // a key went down or up (WM_CHAR's parameters)
// A top-level window was moved, sized or framed by the user or the window manager: its outer
// rectangle (PM coordinates) and the size of what lies inside its decorations.
void NativeWindowPos(HWND hwnd, const RECTL& outer, LONG innerCx, LONG innerCy);
void NativeWindowState(HWND hwnd, ULONG fl);  // SWP_MINIMIZE, SWP_MAXIMIZE or SWP_RESTORE
// The user moved the keyboard to a window; a window manager activated a frame.
void NativeFocusChanged(HWND hwnd);
void NativeActivated(HWND hwnd);
// Before the native window shows its backing: a client with an invalid area gets WM_PAINT.
// nullptr when the window went meanwhile; otherwise painting is set until EndNativePaint.
Window* BeginNativePaint(HWND hwnd);
void EndNativePaint(Window* win);
// The user opened a menu window, highlighted one of its items, chose one (by the pointer or
// the keyboard), and the menu closed: WM_INITMENU, WM_MENUSELECT, the command, WM_MENUEND to
// the menu's owner. MenuChosen is false when the item cannot be chosen or the owner refused.
void MenuOpened(HWND hwndMenu);
void MenuHighlighted(HWND hwndMenu, USHORT id);
bool MenuChosen(HWND hwndMenu, USHORT id, bool byPointer);
void MenuEnded(HWND hwndMenu);

// The driver in use (the null driver until one is installed).
const DriverFuncs& Driver();
// A driver installs itself when its library is loaded; null entries keep the null driver's.
void InstallDriver(const DriverFuncs& funcs);

}  // namespace os2pm

#endif
