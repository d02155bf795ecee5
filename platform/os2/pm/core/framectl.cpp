// Frame controls the core keeps: the system menu (FID_SYSMENU) with the window commands,
// the frame's icon, and the item messages every menu window takes.
#include <cstring>

#include "driver.h"
#include "utf8cut.h"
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

// An item with this id in the menu, or with fDeep in its submenus too.
MenuItem* FindItem(Window* menu, USHORT id, bool deep, Window** holder) {
  for (MenuItem& item : menu->items) {
    if (item.id == id) {
      *holder = menu;
      return &item;
    }
    if (deep && item.submenu)
      if (Window* sub = Find(item.submenu))
        if (MenuItem* found = FindItem(sub, id, true, holder)) return found;
  }
  return nullptr;
}

void Describe(const Window* menu, const MenuItem& item, MENUITEM* out) {
  out->iPosition = SHORT(&item - menu->items.data());
  out->afStyle = item.style;
  out->afAttribute = item.attr;
  out->id = item.id;
  out->hwndSubMenu = item.submenu;
  out->hItem = 0;
}

MRESULT RemoveItem(Window* menu, USHORT id, bool deep, bool destroySubmenu) {
  Window* holder = nullptr;
  MenuItem* item = FindItem(menu, id, deep, &holder);
  if (!item) return MRFROMSHORT(menu->items.size());
  HWND submenu = item->submenu;
  holder->items.erase(holder->items.begin() + (item - holder->items.data()));
  if (submenu && destroySubmenu) WinDestroyWindow(submenu);
  return MRFROMSHORT(holder->items.size());
}

MRESULT InsertItem(Window* menu, const MENUITEM* mi, const char* text) {
  if (!mi) return MRFROMSHORT((USHORT)MIT_ERROR);
  MenuItem item;
  item.id = mi->id;
  item.style = mi->afStyle;
  item.attr = mi->afAttribute;
  item.submenu = (mi->afStyle & MIS_SUBMENU) && Find(mi->hwndSubMenu) ? mi->hwndSubMenu : NULLHANDLE;
  if ((mi->afStyle & MIS_TEXT) && text) item.text = text;
  size_t at = mi->iPosition < 0 || size_t(mi->iPosition) > menu->items.size() ? menu->items.size()
                                                                              : size_t(mi->iPosition);
  menu->items.insert(menu->items.begin() + at, item);
  if (Window* sub = Find(item.submenu)) sub->parent = menu->hwnd;
  return MRFROMSHORT(at);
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
  const ULONG fcf = frame->frameFlags;
  for (const SysItem& s : kSysItems) {
    if (!s.text) {
      pulldown->items.push_back(MenuItem{0, MIS_SEPARATOR, 0, NULLHANDLE, ""});
      continue;
    }
    // What the frame cannot do is there, disabled.
    bool off = (s.id == SC_RESTORE) || (s.id == SC_SIZE && !(fcf & FCF_SIZEBORDER)) ||
               (s.id == SC_MINIMIZE && !(fcf & FCF_MINBUTTON)) || (s.id == SC_MAXIMIZE && !(fcf & FCF_MAXBUTTON));
    pulldown->items.push_back(
        MenuItem{s.id, USHORT(MIS_TEXT | MIS_SYSCOMMAND), USHORT(off ? MIA_DISABLED : 0), NULLHANDLE, s.text});
  }
}

MRESULT MenuItemMsg(Window* menu, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const USHORT id = SHORT1FROMMP(mp1);
  const bool deep = SHORT2FROMMP(mp1);
  switch (msg) {
    case MM_QUERYITEM: {
      auto* out = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
      Window* holder = nullptr;
      MenuItem* item = FindItem(menu, id, deep, &holder);
      if (!item || !out) return (MRESULT)FALSE;
      Describe(holder, *item, out);
      return (MRESULT)TRUE;
    }
    case MM_QUERYITEMTEXTLENGTH: {
      Window* holder = nullptr;
      MenuItem* item = FindItem(menu, id, true, &holder);
      return MRFROMSHORT(item ? item->text.size() : 0);
    }
    case MM_DELETEITEM:
      return RemoveItem(menu, id, deep, true);
    case MM_REMOVEITEM:
      return RemoveItem(menu, id, deep, false);
    case MM_INSERTITEM:
      return InsertItem(menu, static_cast<const MENUITEM*>(PVOIDFROMMP(mp1)), static_cast<const char*>(PVOIDFROMMP(mp2)));
    default:
      return 0;
  }
}

bool SysCommandAvailable(Window* frame, USHORT cmd) {
  Window* menu = FindChild(frame->hwnd, FID_SYSMENU);
  if (!menu || menu->kind != Kind::Menu) return true;
  Window* holder = nullptr;
  const MenuItem* item = FindItem(menu, cmd, true, &holder);
  return item && !(item->attr & MIA_DISABLED);
}

MRESULT FrameIconMsg(Window* frame, ULONG msg, MPARAM mp1) {
  if (msg == WM_QUERYICON) return MRFROMLONG(frame->icon);
  frame->icon = HPOINTER(LONGFROMMP(mp1));
  Driver().SetIcon(frame, frame->icon);
  return (MRESULT)TRUE;
}

}  // namespace os2pm
