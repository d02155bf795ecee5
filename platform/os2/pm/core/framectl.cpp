// Frame controls the core keeps: the system menu (FID_SYSMENU) with the window commands,
// the frame's icon.
#include <map>

#include "driver.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

struct SysItem {
  USHORT id;
  const char* text;
};

const SysItem kSysItems[] = {
    {SC_RESTORE, "~Restore\tAlt+F5"}, {SC_MOVE, "~Move\tAlt+F7"},          {SC_SIZE, "~Size\tAlt+F8"},
    {SC_MINIMIZE, "Mi~nimize\tAlt+F9"}, {SC_MAXIMIZE, "Ma~ximize\tAlt+F10"}, {0, nullptr},
    {SC_CLOSE, "~Close\tAlt+F4"},      {0, nullptr},                          {SC_TASKMANAGER, "Window li~st\tCtrl+Esc"},
};

// The icons frames loaded for FCF_ICON, by frame.
std::map<HWND, HPOINTER>& FrameIcons() {
  static std::map<HWND, HPOINTER> icons;
  return icons;
}

// What the frame cannot do now is there, disabled: the size commands by its frame flags and
// its state (a minimized or maximized frame can be restored, not sized).
bool SysCommandOff(const Window* frame, USHORT cmd) {
  const ULONG fcf = frame->frameFlags;
  const bool minimized = frame->style & WS_MINIMIZED, maximized = frame->style & WS_MAXIMIZED;
  switch (cmd) {
    case SC_RESTORE: return !minimized && !maximized;
    case SC_MOVE: return maximized;
    case SC_SIZE: return !(fcf & FCF_SIZEBORDER) || minimized || maximized;
    case SC_MINIMIZE: return !(fcf & FCF_MINBUTTON) || minimized;
    case SC_MAXIMIZE: return !(fcf & FCF_MAXBUTTON) || maximized;
    default: return false;
  }
}

}  // namespace

void BuildSystemMenu(Window* frame) {
  Window* menu = NewWindow(Kind::Menu, frame->hwnd, frame->hwnd, FID_SYSMENU, WS_VISIBLE);
  menu->className = "#4";
  // Below the frame's other children: a dialog's first child stays its first template item.
  menu->order += 1e15;
  Window* pulldown = NewWindow(Kind::Menu, menu->hwnd, frame->hwnd, SC_SYSMENU, 0);
  pulldown->className = "#4";
  menu->items.push_back(MenuItem{SC_SYSMENU, MIS_SYSCOMMAND | MIS_SUBMENU, 0, pulldown->hwnd, ""});
  for (const SysItem& s : kSysItems) {
    if (!s.text) {
      pulldown->items.push_back(MenuItem{0, MIS_SEPARATOR, 0, NULLHANDLE, ""});
      continue;
    }
    pulldown->items.push_back(
        MenuItem{s.id, USHORT(MIS_TEXT | MIS_SYSCOMMAND), USHORT(SysCommandOff(frame, s.id) ? MIA_DISABLED : 0),
                 NULLHANDLE, s.text});
  }
}

void SyncSystemMenu(Window* frame, Window* pulldown) {
  for (size_t i = 0; i < pulldown->items.size(); ++i) {
    MenuItem& item = pulldown->items[i];
    if (item.id != SC_RESTORE && item.id != SC_MOVE && item.id != SC_SIZE && item.id != SC_MINIMIZE &&
        item.id != SC_MAXIMIZE)
      continue;
    const USHORT attr = USHORT((item.attr & ~MIA_DISABLED) | (SysCommandOff(frame, item.id) ? MIA_DISABLED : 0));
    if (attr == item.attr) continue;
    item.attr = attr;
    Driver().SetMenuItem(pulldown, i);
  }
}

bool SysCommandAvailable(Window* frame, USHORT cmd) {
  Window* menu = FindChild(frame->hwnd, FID_SYSMENU);
  if (!menu || menu->kind != Kind::Menu) return true;
  const MenuItem* item = FindMenuItem(menu, cmd, true, nullptr);
  return item && !(item->attr & MIA_DISABLED);
}

HPOINTER LoadFrameIcon(HWND frame, HMODULE hmod, ULONG id) {
  const HPOINTER icon = Driver().LoadPointer(hmod, id);
  if (icon) FrameIcons()[frame] = icon;
  return icon;
}

void FreeFrameIcon(HWND frame) {
  auto it = FrameIcons().find(frame);
  if (it == FrameIcons().end()) return;
  Driver().DestroyPointer(it->second);
  FrameIcons().erase(it);
}

bool SystemMenuKey(Window* frame, MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2), ch = SHORT1FROMMP(mp2);
  if ((fs & KC_KEYUP) || !FindChild(frame->hwnd, FID_SYSMENU)) return false;
  const USHORT mods = fs & (KC_ALT | KC_CTRL | KC_SHIFT);
  const bool shiftEsc = (fs & KC_VIRTUALKEY) && vk == VK_ESC && mods == KC_SHIFT;
  const bool altSpace = mods == KC_ALT && (((fs & KC_VIRTUALKEY) && vk == VK_SPACE) || ((fs & KC_CHAR) && ch == ' '));
  if (!shiftEsc && !altSpace) return false;
  Window* sysmenu = FindChild(frame->hwnd, FID_SYSMENU);
  Window* pulldown = sysmenu->items.empty() ? nullptr : Find(sysmenu->items.front().submenu);
  if (!pulldown) return false;
  SyncSystemMenu(frame, pulldown);
  // By the frame's top left corner, inside its decorations.
  const LONG cy = frame->rect.yTop - frame->rect.yBottom - frame->cyDecor;
  Driver().PopupMenu(pulldown, frame, POINTL{0, cy}, 0);
  return true;
}

MRESULT FrameIconMsg(Window* frame, ULONG msg, MPARAM mp1) {
  if (msg == WM_QUERYICON) return MRFROMLONG(frame->icon);
  frame->icon = HPOINTER(LONGFROMMP(mp1));
  Driver().SetIcon(frame, frame->icon);
  return (MRESULT)TRUE;
}

}  // namespace os2pm

extern "C" BOOL APIENTRY WinDestroyPointer(HPOINTER hptr) {
  if (os2pm::RefusedOffWindowThread()) return FALSE;
  // A system pointer is no one's to destroy.
  if (hptr >= os2pm::kSysPointerBase && hptr < os2pm::kSysPointerBase + 64) return FALSE;
  for (auto it = os2pm::FrameIcons().begin(); it != os2pm::FrameIcons().end(); ++it)
    if (it->second == hptr) {
      os2pm::FrameIcons().erase(it);
      break;
    }
  return os2pm::Driver().DestroyPointer(hptr) ? TRUE : FALSE;
}
