// The window table of the window services: one record per window, GUI thread only.
// Everything here is PM state in PM coordinates; the display driver keeps its native
// objects behind `native`.
#ifndef OS2PM_WINDOW_H
#define OS2PM_WINDOW_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <os2res.h>
#include <pmwin.h>

#include "listbox.h"
#include "scrollbar.h"
#include "winwords.h"

namespace os2pm {

enum class Kind { Frame, Client, Static, Button, Entry, Combo, ListBox, Menu, Object, ScrollBar };

struct MenuItem {
  USHORT id = 0;
  USHORT style = 0;
  USHORT attr = 0;
  HWND submenu = NULLHANDLE;
  std::string text;  // PM text, '~' marks the mnemonic
};

// A window's drawing surface: rows from the top down, 32-bit premultiplied ARGB.
struct Pixels {
  LONG cx = 0, cy = 0;
  std::vector<uint32_t> data;
  bool empty() const { return data.empty(); }
};

struct Window {
  HWND hwnd = NULLHANDLE;
  HWND parent = NULLHANDLE;  // HWND_DESKTOP or HWND_OBJECT for top-level windows
  HWND owner = NULLHANDLE;
  ULONG id = 0;
  ULONG style = 0;
  double order = 0;  // place among its siblings: template, tab and enumeration order
  ULONG classStyle = 0;
  Kind kind = Kind::Object;
  std::string className;  // "#1".."#9" for preregistered classes
  PFNWP proc = nullptr;   // the window (or dialog) procedure; nullptr: the class's own
  std::string text;       // PM text; entry fields and combination boxes: what they show
  HMODULE hmod = NULLHANDLE;  // resources of a dialog or frame
  ULONG frameFlags = 0;       // FCF_* of a frame
  ULONG resourceId = 0;       // a frame's menu, accelerator table and icon
  HPOINTER icon = NULLHANDLE; // a frame's icon (WM_SETICON)

  // The outer rectangle in the parent, PM coordinates. The core's: the program sets it, the
  // driver reports what the user or the window manager did (NativeWindowPos).
  RECTL rect{0, 0, 0, 0};
  // Frames: what the display's decorations (border, title bar) take of the rectangle; the
  // frame's controls and client lie in the rest, whose lower left is their origin.
  LONG cxDecor = 0, cyDecor = 0;
  bool positioning = false;  // inside the core's own change of its position
  bool destroying = false;   // WM_DESTROY has been sent: a second WinDestroyWindow does nothing

  Pixels backing;
  RECTL invalid{0, 0, 0, 0};  // bounding rectangle of what needs WM_PAINT, PM coordinates
  bool painting = false;          // inside the driver's paint of this window
  bool raisedForDrawing = false;  // a static drawn into is lifted above its siblings

  // Dialogs.
  bool isDialog = false;
  // A message box (msgbox.cpp): its style, help id, owner and text, for drivers to show it
  // as the desktop's message boxes are shown.
  struct MessageBoxInfo {
    ULONG style = 0;
    ULONG idWindow = 0;
    HWND owner = NULLHANDLE;
    std::string text;
  };
  std::shared_ptr<const MessageBoxInfo> messageBox;
  bool dismissed = false;
  ULONG result = DID_ERROR;
  std::string dialogFont;  // PP_FONTNAMESIZE of the template, "" for the default font

  // Controls.
  ULONG textLimit = 32;  // entry fields: bytes of UTF-8
  // Entry fields: the selection, in bytes on character boundaries; equal ends are the cursor.
  size_t selFirst = 0, selLast = 0;
  bool changed = false;  // entry fields: edited since EM_QUERYCHANGED
  bool readOnly = false;
  USHORT check = 0;      // buttons: 0, 1 or 2 (indeterminate)
  bool hilite = false;
  bool emphasis = false;  // push buttons: drawn as the default one
  std::vector<std::string> listItems;  // combination and list boxes
  ListBoxData list;
  ScrollBarData bar;  // WC_SCROLLBAR
  SHORT selection = LIT_NONE;

  // Menus: the items of an action bar or pull-down.
  std::vector<MenuItem> items;

  // Presentation parameters the window holds itself, by id (colors.h: what it inherits).
  std::map<ULONG, std::string> presParams;

  WindowWords words;  // QWL_USER, or the class's cbWindowData bytes

  HWND focusSave = NULLHANDLE;  // top-level windows: where the focus was when last active

  void* native = nullptr;  // the driver's record
};

Window* Find(HWND hwnd);  // nullptr if gone
// The window a call was given: nullptr, with PMERR_INVALID_HWND for WinGetLastError, if gone.
Window* FindOrFail(HWND hwnd);
// A call fails: WinGetLastError tells this PMERR_* code, at error severity.
void FailWith(USHORT error);
// Creates the record and its handle; the caller asks the driver for the native window.
Window* NewWindow(Kind kind, HWND parent, HWND owner, ULONG id, ULONG style);
// Children in sibling order (template, tab and enumeration order).
std::vector<Window*> Children(HWND parent);
// Puts a new window among its siblings: HWND_TOP first, HWND_BOTTOM (or nothing) last,
// a sibling's handle right after that sibling.
void PlaceAmongSiblings(Window* win, HWND hwndInsertBehind);
Window* FindChild(HWND parent, ULONG id);  // the first child with that id
Window* FrameOf(Window* win);              // the frame a window sits in (itself for a frame)
bool IsTopLevel(const Window* win);
// WS_VISIBLE on the window and all its parents.
bool IsShowing(const Window* win);
void DestroyAll();
void DestroyWindowTree(HWND hwnd);  // WM_DESTROY, children and owned windows, then the record
bool OnGuiThread();

// Focus and activation (focus.cpp), as the core keeps them; the driver reports what the user
// changes. ChangeFocus moves the keyboard and, with it, the active frame, with PM's messages;
// tellDriver: the display is told too (not when it reported the change).
HWND FocusWindow();
HWND ActiveWindow();
// suppress (FC_NOSETFOCUS, FC_NOLOSEFOCUS, FC_NOSETACTIVE, FC_NOLOSEACTIVE) leaves those messages out.
void ChangeFocus(HWND hwnd, bool tellDriver, ULONG suppress = 0);
// A frame becomes active: the keyboard goes back where it was in it.
void ActivateFrame(Window* frame, bool tellDriver);
bool HoldsActivation(const Window* top);  // it is active or holds the focus
void ActivateNext(HWND leaving, HWND owner);
// A modal window ended: the owner's frame is active again with its focus, on the display too.
void RestoreFocusAfterModal(HWND owner);
// A disabled window, or one below it, that has the focus loses it: no window has it then.
void LoseFocusWithin(Window* win);
void ForgetWindow(HWND hwnd);  // the window goes: neither focus nor active any longer

// Mouse routing (capture.cpp). A mouse message over `under` (the point in its coordinates) is
// posted to the capture window while one holds it, else where the hit test of the window under
// the pointer sends it, with the hit-test result and fsKeys (KC_SHIFT, KC_CTRL, KC_ALT) in mp2.
void RouteMouse(HWND under, ULONG msg, POINTL at, USHORT fsKeys);
// The buttons and shift keys a pointer message leaves down, for WinGetKeyState (keystate.cpp).
void NotePointerState(ULONG msg, USHORT fsKeys);
void ForgetCapture(HWND hwnd);  // the window goes: it holds the capture no longer

// Geometry (geometry.cpp). The size children are placed in: a frame's rectangle without its
// decorations, any other window's whole rectangle.
LONG InnerWidth(const Window* win);
LONG InnerHeight(const Window* win);
// The one way a window's position, size, visibility and min/max state change: the record is
// updated, the driver told (unless it reported the change), a frame's controls laid out, and
// WM_ADJUSTWINDOWPOS, WM_SIZE, WM_MOVE (CS_MOVENOTIFY) and WM_SHOW sent, in that order.
BOOL ChangeWindowPos(Window* win, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl,
                     bool fromDriver);
// After WM_CREATE: WM_SIZE for a window made with a size, WM_MOVE with CS_MOVENOTIFY.
void AnnounceCreated(Window* win);
// A frame's controls: the action bar at the top, the scroll bars along the client's right and
// bottom, the client in the rest.
void LayoutFrame(Window* frame);
// The width of a vertical (SV_CXVSCROLL) or the height of a horizontal (SV_CYHSCROLL) frame
// scroll bar: the display's, else 16.
LONG ScrollBarThickness(LONG sv);

// Controls (controls.cpp). The button kinds by their primary style.
bool IsPushButton(const Window* w);
bool IsRadio(const Window* w);  // auto or not
bool IsCheck(const Window* w);  // check boxes, two- or three-state
Window* CreateControl(Window* parentWin, PCSZ pszClass, PCSZ pszText, ULONG style, const RECTL& rect, HWND owner,
                      ULONG id, HMODULE hmod);
MRESULT EXPENTRY ControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// List boxes (listbox.cpp). InitListBox measures an owner-drawn one's items (WM_MEASUREITEM).
void InitListBox(Window* win);
MRESULT ListBoxProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2);
void InitScrollBar(Window* win);
MRESULT ScrollBarProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2);
const std::string& ControlText(const Window* win);
void SetControlText(Window* win, std::string_view text);
// Entry fields whose text is secret (ES_UNREADABLE, ES_LXSECRET): every buffer of the core that
// held their text is wiped before it is given back.
bool IsSecret(const Window* win);
void WipeString(std::string& s);
// A window's text changes; a secret one leaves no copy of the old text behind.
void ReplaceText(Window* win, std::string_view text);
// The one rule for what the user gives an entry field: whole or not at all (with the alarm). A
// text past the field's limit in bytes of UTF-8, or with a control character, is refused.
bool EntryAccepts(const Window* win, std::string_view text);
// Typing: erase bytes at `at` and insert there; the field is marked changed and its owner hears
// EN_CHANGE. Refused (false) as EntryAccepts says.
bool EditEntryText(Window* win, size_t at, size_t erase, std::string_view insert);
void Notify(HWND hwnd, USHORT code);
// The entry field's EM_CUT, EM_COPY, EM_PASTE and EM_CLEAR through the clipboard
// (clipboard.cpp), and which of them a WM_CHAR asks for (Ctrl+X/C/V, Shift+Del, Ctrl+Ins,
// Shift+Ins), 0 for none.
MRESULT EntryClipboardMsg(Window* win, ULONG msg);
ULONG EntryClipboardKey(MPARAM mp1, MPARAM mp2);
// Arrow keys on an auto radio button move to the next one of its group and check it.
bool MoveInRadioGroup(Window* radio, bool forward);
bool CanTakeFocus(const Window* win);
// The default emphasis of a dialog's push buttons follows a focused push button and goes back
// to the BS_DEFAULT one when the focus leaves push buttons; Enter presses the button drawn so.
void UpdateDefaultEmphasis(Window* dlg);

// Dialogs (dialog.cpp): a dialog from a template, registered or made in memory.
HWND CreateDialog(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                  const DLGTEMPLATEDEF* tpl, PVOID pCreateParams,
                  std::shared_ptr<const Window::MessageBoxInfo> messageBox = nullptr);
// WinMessageBox (msgbox.cpp).
ULONG MessageBox(HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle);

// Frames and menus (frame.cpp). NewFrame makes the record with its menu and accelerators;
// CreateFrame also asks the driver for the native window.
Window* NewFrame(HWND parent, PCSZ pszName, ULONG style, const RECTL& rect, HWND owner, ULONG id,
                 const FRAMECDATA* fcd);
Window* CreateFrame(HWND parent, PCSZ pszName, ULONG style, const RECTL& rect, HWND owner, ULONG id,
                    const FRAMECDATA* fcd);
// What the display's decorations take of a new top-level frame (Window::cxDecor, cyDecor).
void SetDecorations(Window* frame);
MRESULT EXPENTRY FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void ForgetFrame(HWND hwnd);  // drops the frame's accelerator table
// Menu windows (menu.cpp): the action bar of a menu resource, the MM_* messages, and the item
// with an id (deep: in submenus too) with the menu window holding it.
Window* BuildMenu(HWND parent, HWND owner, ULONG id, ULONG style, const MENUDEF* def);
Window* CreateMenuWindow(HWND parent, HWND owner, ULONG id, ULONG style);  // WC_MENU, empty
MRESULT EXPENTRY MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
const MenuItem* FindMenuItem(Window* menu, USHORT id, bool deep, Window** holder);
// Frame controls (framectl.cpp): the system menu of FCF_SYSMENU, WM_SETICON and WM_QUERYICON.
// The icon a frame loads for FCF_ICON is the frame's: freed when the frame goes, not when a
// program's WM_SETICON replaces it (the program owns the icons it gives).
void BuildSystemMenu(Window* frame);
MRESULT FrameIconMsg(Window* frame, ULONG msg, MPARAM mp1);
HPOINTER LoadFrameIcon(HWND frame, HMODULE hmod, ULONG id);
void FreeFrameIcon(HWND frame);
// The system menu's window commands enabled as the frame's state allows, when it opens.
void SyncSystemMenu(Window* frame, Window* pulldown);
// Shift+Esc, and Alt+Space where the window manager leaves it: the frame's system menu.
bool SystemMenuKey(Window* frame, MPARAM mp1, MPARAM mp2);
// Whether the user may give the frame this window command: a frame with a system menu only
// while the menu holds it enabled.
bool SysCommandAvailable(Window* frame, USHORT cmd);
// The text cursor (cursor.cpp): taken away while its window paints, flashed by its timer,
// and gone with its window.
void CursorPaintBegins(HWND hwnd);
void CursorPaintEnded(HWND hwnd);
void CursorFlash(HWND hwnd);
void ForgetCursor(HWND hwnd);
// Accelerator tables (accel.cpp): the one set into a frame, the queue's (nullptr: none), and
// a frame that goes takes its table with it.
const std::vector<ACCEL>* FrameAccelTable(HWND frame);
const std::vector<ACCEL>* QueueAccelTable();
void ForgetAccelTable(HWND frame);
// A frame's accelerator for a WM_CHAR, posted as WM_COMMAND; true when one matched.
bool TranslateAccelerator(Window* frame, MPARAM mp1, MPARAM mp2);
// F1 in a frame or dialog: help for the focused control, through the help hook.
bool HelpKey(Window* frame);

// Keyboard (keys.cpp): the dialog manager's keys, and focus moved by a key (an entry field
// then shows its text selected).
bool DialogKey(Window* dlg, MPARAM mp1, MPARAM mp2);
void FocusByKey(Window* win);
// Mnemonics and character accelerators match a letter in either case.
inline char32_t AsciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
// A WM_CHAR's key as a Latin letter when its character is none (a Cyrillic layout's key), so
// mnemonics and accelerators match it as well; 0 otherwise.
char32_t LatinLetterOfKey(MPARAM mp1, MPARAM mp2);

// Help hook.
BOOL CallHelpHandler(HWND hwndActive, ULONG idWindow, ULONG idItem, bool fMenu);

// Painting (gpi.cpp).
void EnsureBacking(Window* win, LONG cx, LONG cy);
// Windows whose procedure paints them (clients, list boxes): WM_PAINT for an invalid area.
bool PaintsItself(const Window* win);
// WM_PAINT now to the window and its descendants that have something to paint.
void PaintTree(HWND hwnd);

// A static of SS_BITMAP draws its bitmap into its backing (bitmaps.cpp).
void DrawStaticBitmap(Window* win);

// Resources (resources.cpp).
const void* QueryResource(HMODULE hmod, ULONG type, ULONG id);
BOOL FaultHit(const char* service);

// WC_* names are numbers in the high range, not texts.
inline bool IsPreregisteredClass(PCSZ cls) {
  return (reinterpret_cast<uintptr_t>(cls) & 0xffff0000u) == 0xffff0000u;
}

// The procedure a window's messages go to when it has none of its own.
PFNWP ClassProc(const Window* win);

// RECTL helpers.
inline bool IsEmpty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }
RECTL Union(const RECTL& a, const RECTL& b);

}  // namespace os2pm

#endif
