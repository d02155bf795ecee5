// Frame windows: the action bar from a menu resource, the accelerator table, and the
// frame's default processing that hands commands and keys on to the client.
#include <map>

#include "driver.h"
#include "window.h"

namespace os2pm {
namespace {

bool AcceleratorMatches(const ACCEL& a, USHORT fs, USHORT ch, USHORT vk) {
  if (bool(fs & KC_ALT) != bool(a.fs & AF_ALT) || bool(fs & KC_CTRL) != bool(a.fs & AF_CONTROL)) return false;
  if (a.fs & AF_VIRTUALKEY) return (fs & KC_VIRTUALKEY) && vk == a.key && bool(fs & KC_SHIFT) == bool(a.fs & AF_SHIFT);
  // A character accelerator matches the letter in either case.
  if (a.fs & AF_CHAR) return (fs & KC_CHAR) && AsciiLower(ch) == AsciiLower(a.key);
  return false;
}

// The window commands of the system menu: Close asks the client, the size states change the
// frame. Moving and sizing by the keyboard are the window manager's.
MRESULT SysCommand(HWND hwnd, HWND client, USHORT cmd) {
  switch (cmd) {
    case SC_CLOSE:
      if (client) return WinSendMsg(client, WM_CLOSE, MPVOID, MPVOID);
      return WinDefWindowProc(hwnd, WM_CLOSE, MPVOID, MPVOID);
    case SC_MINIMIZE:
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
      return 0;
    case SC_RESTORE:
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

Window* NewFrame(HWND parent, PCSZ pszName, ULONG style, const RECTL& rect, HWND owner, ULONG id,
                 const FRAMECDATA* fcd) {
  ULONG fcf = fcd ? fcd->flCreateFlags : 0;
  HMODULE hmod = fcd ? fcd->hmodResources : NULLHANDLE;
  ULONG idRes = fcd ? fcd->idResources : 0;
  Window* win = NewWindow(Kind::Frame, parent, owner, id, style);
  win->className = "#1";
  win->hmod = hmod;
  win->text = pszName ? pszName : "";
  win->frameFlags = fcf;
  win->resourceId = idRes;
  win->rect = rect;
  if (fcf & FCF_SYSMENU) BuildSystemMenu(win);
  if (fcf & FCF_ICON) win->icon = LoadFrameIcon(win->hwnd, hmod, idRes);
  if (fcf & FCF_MENU)
    if (auto* menu = static_cast<const MENUDEF*>(QueryResource(hmod, RT_MENU, idRes)))
      BuildMenu(win->hwnd, win->hwnd, FID_MENU, WS_VISIBLE, menu);
  if (fcf & FCF_ACCELTABLE) {
    if (QueryResource(hmod, RT_ACCELTABLE, idRes))
      WinSetAccelTable(0, WinLoadAccelTable(0, hmod, idRes), win->hwnd);
  }
  return win;
}

Window* CreateFrame(HWND parent, PCSZ pszName, ULONG style, const RECTL& rect, HWND owner, ULONG id,
                    const FRAMECDATA* fcd) {
  Window* win = NewFrame(parent, pszName, style, rect, owner, id, fcd);
  RECTL area;
  // The shell's place for a frame made without a size: half the work area, an eighth in.
  if ((win->frameFlags & FCF_SHELLPOSITION) && IsEmpty(rect) && parent == HWND_DESKTOP && Driver().WorkArea(&area)) {
    const LONG cx = (area.xRight - area.xLeft) / 2, cy = (area.yTop - area.yBottom) / 2;
    const LONG x = area.xLeft + (area.xRight - area.xLeft) / 8, top = area.yTop - (area.yTop - area.yBottom) / 8;
    win->rect = RECTL{x, top - cy, x + cx, top};
  }
  Driver().CreateWindow(win);
  SetDecorations(win);
  const HWND hwnd = win->hwnd;
  if (win->frameFlags & FCF_VERTSCROLL)
    CreateControl(win, WC_SCROLLBAR, "", SBS_VERT | WS_VISIBLE, RECTL{}, hwnd, FID_VERTSCROLL, win->hmod);
  if ((win = Find(hwnd)) && (win->frameFlags & FCF_HORZSCROLL))
    CreateControl(win, WC_SCROLLBAR, "", SBS_HORZ | WS_VISIBLE, RECTL{}, hwnd, FID_HORZSCROLL, win->hmod);
  if (!(win = Find(hwnd))) return nullptr;
  AnnounceCreated(win);
  if ((win = Find(hwnd))) LayoutFrame(win);
  return Find(hwnd);
}

void SetDecorations(Window* frame) {
  frame->cxDecor = frame->cyDecor = 0;
  if (IsTopLevel(frame)) Driver().FrameDecorations(frame, &frame->cxDecor, &frame->cyDecor);
}

void ForgetFrame(HWND hwnd) {
  ForgetAccelTable(hwnd);
  FreeFrameIcon(hwnd);
}

bool TranslateAccelerator(Window* frame, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if (fs & KC_KEYUP) return false;
  // The character, then the key's Latin letter under another layout; the frame's table, then
  // the queue's.
  const USHORT chars[] = {SHORT1FROMMP(mp2), USHORT(LatinLetterOfKey(mp1, mp2))};
  for (const std::vector<ACCEL>* table : {FrameAccelTable(frame->hwnd), QueueAccelTable()}) {
    if (!table) continue;
    for (size_t i = 0; i < 2 && (i == 0 || chars[i]); ++i) {
      for (const ACCEL& a : *table) {
        if (!AcceleratorMatches(a, fs, chars[i], SHORT2FROMMP(mp2))) continue;
        const ULONG msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
        WinPostMsg(frame->hwnd, msg, MPFROMSHORT(a.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
      }
    }
  }
  return false;
}

bool HelpKey(Window* frame) {
  HWND hwnd = frame->hwnd;
  ULONG item = 0;
  if (Window* focus = Find(FocusWindow()))
    if (FrameOf(focus) == frame && focus != frame) item = focus->id;
  // A dialog nobody's help answers hears WM_HELP itself.
  if (!CallHelpHandler(hwnd, frame->id, item, false) && frame->isDialog)
    WinPostMsg(hwnd, WM_HELP, MPFROMSHORT(item), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  return true;
}

MRESULT EXPENTRY FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND client = WinWindowFromID(hwnd, FID_CLIENT);
  switch (msg) {
    case WM_SYSCOMMAND:
      return SysCommand(hwnd, client, SHORT1FROMMP(mp1));
    case WM_CHAR: {
      Window* frame = Find(hwnd);
      if (!frame) return 0;
      USHORT fs = SHORT1FROMMP(mp1);
      if (TranslateAccelerator(frame, mp1, mp2)) return (MRESULT)TRUE;
      if (SystemMenuKey(frame, mp1, mp2)) return (MRESULT)TRUE;
      const bool plain = !(fs & KC_KEYUP) && (fs & KC_VIRTUALKEY) && !(fs & (KC_ALT | KC_CTRL | KC_SHIFT));
      if (plain && SHORT2FROMMP(mp2) == VK_F1) return (MRESULT)(uintptr_t)HelpKey(frame);
      if (plain && SHORT2FROMMP(mp2) == VK_F10 && FindChild(hwnd, FID_MENU)) {
        Driver().EnterMenuBar(frame);
        return (MRESULT)TRUE;
      }
      return (MRESULT)FALSE;
    }
    case WM_SETICON:
    case WM_QUERYICON:
      if (Window* frame = Find(hwnd)) return FrameIconMsg(frame, msg, mp1);
      return 0;
    case WM_SETFOCUS:
      // The frame hands the keyboard to its client.
      if (SHORT1FROMMP(mp2) && client && !Find(hwnd)->isDialog) WinSetFocus(HWND_DESKTOP, client);
      return 0;
    case WM_ACTIVATE:
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_HELP:
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (client) return WinSendMsg(client, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2pm
