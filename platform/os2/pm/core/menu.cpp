// Menu windows (WC_MENU): the items an action bar, pull-down or system menu holds, the MM_*
// messages on them, and what a user's opening, highlighting and choosing sends their owner.
// The items are the core's; the driver is told each change so the native menu follows.
#include <vector>

#include "driver.h"
#include "threads.h"
#include "utf8cut.h"
#include "window.h"

namespace os2pm {
namespace {

// An item with this id in the menu, or with deep in its submenus too; holder gets the menu
// window the item is in.
MenuItem* FindItem(Window* menu, USHORT id, bool deep, Window** holder) {
  for (MenuItem& item : menu->items) {
    if (item.id == id) {
      if (holder) *holder = menu;
      return &item;
    }
    if (deep && item.submenu)
      if (Window* sub = Find(item.submenu))
        if (MenuItem* found = FindItem(sub, id, true, holder)) return found;
  }
  return nullptr;
}

size_t IndexOf(const Window* menu, const MenuItem* item) { return size_t(item - menu->items.data()); }

void ItemChanged(Window* menu, const MenuItem* item) { Driver().SetMenuItem(menu, IndexOf(menu, item)); }

// The menu's items were inserted, deleted or replaced. An action bar may need another height.
void ItemsChanged(Window* menu) {
  const HWND hwnd = menu->hwnd;
  Driver().MenuChanged(menu);
  if (!(menu = Find(hwnd)) || menu->id != FID_MENU) return;
  if (Window* frame = Find(menu->parent); frame && frame->kind == Kind::Frame) LayoutFrame(frame);
}

void Describe(const Window* menu, const MenuItem& item, MENUITEM* out) {
  out->iPosition = SHORT(IndexOf(menu, &item));
  out->afStyle = item.style;
  out->afAttribute = item.attr;
  out->id = item.id;
  out->hwndSubMenu = item.submenu;
  out->hItem = 0;
}

// MM_DELETEITEM destroys the item's submenu, MM_REMOVEITEM leaves it to the caller. Both
// answer the count of items left in the menu the item was in.
MRESULT RemoveItem(Window* menu, USHORT id, bool deep, bool destroySubmenu) {
  Window* holder = nullptr;
  MenuItem* item = FindItem(menu, id, deep, &holder);
  if (!item) return MRFROMSHORT(menu->items.size());
  const HWND submenu = item->submenu, holderHwnd = holder->hwnd;
  holder->items.erase(holder->items.begin() + IndexOf(holder, item));
  if (submenu && destroySubmenu) WinDestroyWindow(submenu);
  if (!(holder = Find(holderHwnd))) return MRFROMSHORT(0);
  ItemsChanged(holder);
  return MRFROMSHORT(holder->items.size());
}

// A submenu is a menu window; inserting it makes this menu its parent.
HWND SubmenuOf(const MENUITEM* mi) {
  Window* sub = (mi->afStyle & MIS_SUBMENU) ? Find(mi->hwndSubMenu) : nullptr;
  return sub && sub->kind == Kind::Menu ? sub->hwnd : NULLHANDLE;
}

MRESULT InsertItem(Window* menu, const MENUITEM* mi, const char* text) {
  if (!mi) return MRFROMSHORT(MIT_ERROR);
  if ((mi->afStyle & MIS_SUBMENU) && !SubmenuOf(mi)) return MRFROMSHORT(MIT_ERROR);
  MenuItem item;
  item.id = mi->id;
  item.style = mi->afStyle;
  item.attr = mi->afAttribute;
  item.submenu = SubmenuOf(mi);
  if ((mi->afStyle & MIS_TEXT) && text) item.text = text;
  const size_t at = mi->iPosition < 0 || size_t(mi->iPosition) > menu->items.size() ? menu->items.size()
                                                                                    : size_t(mi->iPosition);
  menu->items.insert(menu->items.begin() + at, item);
  if (Window* sub = Find(item.submenu)) {
    sub->parent = menu->hwnd;
    sub->owner = menu->owner;
  }
  ItemsChanged(menu);
  return MRFROMSHORT(at);
}

// MM_SETITEM: the item with the MENUITEM's id takes its style, attributes and submenu.
MRESULT SetItem(Window* menu, bool deep, const MENUITEM* mi) {
  Window* holder = nullptr;
  MenuItem* item = mi ? FindItem(menu, mi->id, deep, &holder) : nullptr;
  if (!item || ((mi->afStyle & MIS_SUBMENU) && !SubmenuOf(mi))) return (MRESULT)FALSE;
  item->style = mi->afStyle;
  item->attr = mi->afAttribute;
  item->submenu = SubmenuOf(mi);
  if (!(item->style & MIS_TEXT)) item->text.clear();
  if (Window* sub = Find(item->submenu)) {
    sub->parent = holder->hwnd;
    sub->owner = holder->owner;
  }
  ItemsChanged(holder);
  return (MRESULT)TRUE;
}

// An item the user may choose: there, enabled, and in a chain of enabled submenus.
bool ItemValid(Window* menu, USHORT id, bool deep) {
  for (MenuItem& item : menu->items) {
    if (item.id == id) return !(item.attr & MIA_DISABLED);
    if (deep && item.submenu && !(item.attr & MIA_DISABLED))
      if (Window* sub = Find(item.submenu))
        if (FindItem(sub, id, true, nullptr)) return ItemValid(sub, id, true);
  }
  return false;
}

// No item on the way to this submenu is disabled.
bool ReachableSubmenu(const Window* menu) {
  for (Window* up = Find(menu->parent); up && up->kind == Kind::Menu; menu = up, up = Find(up->parent)) {
    bool found = false;
    for (const MenuItem& item : up->items)
      if (item.submenu == menu->hwnd) {
        if (item.attr & MIA_DISABLED) return false;
        found = true;
      }
    if (!found) return true;
  }
  return true;
}

// Where a menu's messages go: its owner (the frame, which hands them to its client).
HWND OwnerOf(const Window* menu) { return menu->owner ? menu->owner : menu->parent; }

}  // namespace

Window* BuildMenu(HWND parent, HWND owner, ULONG id, ULONG style, const MENUDEF* def) {
  Window* top = NewWindow(Kind::Menu, parent, owner, id, style);
  top->className = "#4";
  // Walk the items with a stack of open pull-downs, one per nesting level.
  std::vector<Window*> stack{top};
  for (ULONG i = 0; i < def->cItems; ++i) {
    const MENUITEMDEF& d = def->aItems[i];
    size_t level = d.level;
    if (level + 1 > stack.size()) continue;  // malformed nesting: skip the item
    stack.resize(level + 1);
    Window* holder = stack.back();
    MenuItem item;
    item.id = d.id;
    item.style = d.afStyle;
    item.attr = d.afAttribute;
    item.text = d.pszText ? d.pszText : "";
    if (d.afStyle & MIS_SUBMENU) {
      Window* sub = NewWindow(Kind::Menu, holder->hwnd, owner, d.id, 0);
      sub->className = "#4";
      item.submenu = sub->hwnd;
      stack.push_back(sub);
    }
    holder->items.push_back(item);
  }
  return top;
}

Window* CreateMenuWindow(HWND parent, HWND owner, ULONG id, ULONG style) {
  Window* menu = NewWindow(Kind::Menu, parent, owner, id, style);
  menu->className = "#4";
  Driver().CreateWindow(menu);
  return menu;
}

const MenuItem* FindMenuItem(Window* menu, USHORT id, bool deep, Window** holder) {
  return FindItem(menu, id, deep, holder);
}

MRESULT EXPENTRY MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* win = Find(hwnd);
  if (!win) return 0;
  const USHORT id = SHORT1FROMMP(mp1);
  const bool deep = SHORT2FROMMP(mp1);
  switch (msg) {
    case MM_SETITEMATTR: {
      Window* holder = nullptr;
      MenuItem* item = FindItem(win, id, deep, &holder);
      if (!item) return (MRESULT)FALSE;
      const USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
      item->attr = USHORT((item->attr & ~mask) | (data & mask));
      ItemChanged(holder, item);
      return (MRESULT)TRUE;
    }
    case MM_QUERYITEMATTR: {
      MenuItem* item = FindItem(win, id, deep, nullptr);
      return item ? MRFROMSHORT(item->attr & SHORT1FROMMP(mp2)) : 0;
    }
    case MM_QUERYITEMCOUNT:
      return MRFROMSHORT(win->items.size());
    case MM_ITEMIDFROMPOSITION: {
      const SHORT pos = SHORT(SHORT1FROMMP(mp1));
      return pos >= 0 && size_t(pos) < win->items.size() ? MRFROMSHORT(win->items[pos].id) : MRFROMSHORT(MIT_ERROR);
    }
    case MM_ITEMPOSITIONFROMID: {
      Window* holder = nullptr;
      MenuItem* item = FindItem(win, id, deep, &holder);
      return item ? MRFROMSHORT(IndexOf(holder, item)) : MRFROMSHORT(MIT_NONE);
    }
    case MM_ISITEMVALID:
      return (MRESULT)(uintptr_t)ItemValid(win, id, deep);
    case MM_QUERYITEM: {
      auto* out = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
      Window* holder = nullptr;
      MenuItem* item = FindItem(win, id, deep, &holder);
      if (!item || !out) return (MRESULT)FALSE;
      Describe(holder, *item, out);
      return (MRESULT)TRUE;
    }
    case MM_SETITEM:
      return SetItem(win, deep, static_cast<const MENUITEM*>(PVOIDFROMMP(mp2)));
    // The text messages look in the submenus too; the length leaves out the null.
    case MM_QUERYITEMTEXT: {
      MenuItem* item = FindItem(win, id, true, nullptr);
      char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
      const size_t cch = SHORT2FROMMP(mp1);
      if (!item || !buf || !cch) return 0;
      return MRFROMLONG(os2text::CopyUtf8Cut(item->text, buf, cch));
    }
    case MM_QUERYITEMTEXTLENGTH: {
      MenuItem* item = FindItem(win, id, true, nullptr);
      return MRFROMSHORT(item ? item->text.size() : 0);
    }
    case MM_SETITEMTEXT: {
      Window* holder = nullptr;
      MenuItem* item = FindItem(win, id, true, &holder);
      if (!item) return (MRESULT)FALSE;
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      item->text = text ? text : "";
      ItemChanged(holder, item);
      return (MRESULT)TRUE;
    }
    case MM_DELETEITEM:
      return RemoveItem(win, id, deep, true);
    case MM_REMOVEITEM:
      return RemoveItem(win, id, deep, false);
    case MM_INSERTITEM:
      return InsertItem(win, static_cast<const MENUITEM*>(PVOIDFROMMP(mp1)), static_cast<const char*>(PVOIDFROMMP(mp2)));
    case MM_SELECTITEM: {
      // The program's choice, as the user's: highlighted, and with fDismissed chosen and ended.
      Window* holder = nullptr;
      if (SHORT(id) == MIT_NONE || !FindItem(win, id, deep, &holder)) return (MRESULT)FALSE;
      const HWND holderHwnd = holder->hwnd;
      MenuHighlighted(holderHwnd, id);
      if (!SHORT2FROMMP(mp2)) return (MRESULT)TRUE;
      const bool chosen = MenuChosen(holderHwnd, id, false);
      MenuEnded(holderHwnd);
      return (MRESULT)(uintptr_t)chosen;
    }
    case MM_QUERYSELITEMID:
      return MRFROMSHORT(MIT_NONE);
    case MM_STARTMENUMODE:
      // An action bar takes the keyboard, as with F10.
      if (Window* frame = Find(win->parent); frame && frame->kind == Kind::Frame && win->id == FID_MENU) {
        Driver().EnterMenuBar(frame);
        return (MRESULT)TRUE;
      }
      return (MRESULT)FALSE;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

void MenuOpened(HWND hwndMenu) {
  Window* menu = Find(hwndMenu);
  if (!menu || menu->kind != Kind::Menu) return;
  if (Window* holder = Find(menu->parent); holder && holder->id == FID_SYSMENU)
    if (Window* frame = Find(holder->parent); frame && frame->kind == Kind::Frame) SyncSystemMenu(frame, menu);
  WinSendMsg(OwnerOf(menu), WM_INITMENU, MPFROMSHORT(menu->id), MPFROMHWND(hwndMenu));
}

void MenuHighlighted(HWND hwndMenu, USHORT id) {
  Window* menu = Find(hwndMenu);
  if (!menu || menu->kind != Kind::Menu || !FindItem(menu, id, false, nullptr)) return;
  WinSendMsg(OwnerOf(menu), WM_MENUSELECT, MPFROM2SHORT(id, FALSE), MPFROMHWND(hwndMenu));
}

bool MenuChosen(HWND hwndMenu, USHORT id, bool byPointer) {
  Window* menu = Find(hwndMenu);
  const MenuItem* item = menu && menu->kind == Kind::Menu ? FindItem(menu, id, false, nullptr) : nullptr;
  if (!item || (item->attr & MIA_DISABLED) || (item->style & (MIS_SUBMENU | MIS_SEPARATOR | MIS_STATIC)) ||
      !ReachableSubmenu(menu))
    return false;
  const USHORT style = item->style;
  const HWND owner = OwnerOf(menu);
  // The owner may refuse the choice: nothing is posted then.
  if (!WinSendMsg(owner, WM_MENUSELECT, MPFROM2SHORT(id, TRUE), MPFROMHWND(hwndMenu))) return false;
  const ULONG msg = (style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : (style & MIS_HELP) ? WM_HELP : WM_COMMAND;
  WinPostMsg(owner, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, byPointer));
  return true;
}

void MenuEnded(HWND hwndMenu) {
  Window* menu = Find(hwndMenu);
  if (!menu || menu->kind != Kind::Menu) return;
  WinSendMsg(OwnerOf(menu), WM_MENUEND, MPFROMSHORT(menu->id), MPFROMHWND(hwndMenu));
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  Window* owner = Find(hwndFrame);
  auto* def = static_cast<const MENUDEF*>(QueryResource(hmod, RT_MENU, idMenu));
  if (!owner || !def) {
    SetLastError(owner ? PMERR_RESOURCE_NOT_FOUND : PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  // A frame's becomes its action bar; any other window's is a menu to pop up, kept hidden.
  Window* menu = owner->kind == Kind::Frame && !FindChild(hwndFrame, FID_MENU)
                     ? BuildMenu(hwndFrame, hwndFrame, FID_MENU, WS_VISIBLE, def)
                     : BuildMenu(HWND_OBJECT, hwndFrame, idMenu, 0, def);
  const HWND hwnd = menu->hwnd;
  Driver().CreateWindow(menu);
  if (Find(hwnd) && menu->parent == hwndFrame) LayoutFrame(owner);
  return Find(hwnd) ? hwnd : NULLHANDLE;
}

BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs) {
  if (RefusedOffWindowThread()) return FALSE;
  Window* menu = Find(hwndMenu);
  Window* over = Find(hwndParent);
  if (!menu || menu->kind != Kind::Menu || (!over && hwndParent != HWND_DESKTOP)) {
    SetLastError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // The owner hears the menu's messages from now on.
  if (Find(hwndOwner)) menu->owner = hwndOwner;
  const bool onItem = (fs & (PU_POSITIONONITEM | PU_SELECTITEM)) && FindItem(menu, USHORT(idItem), false, nullptr);
  Driver().PopupMenu(menu, over, POINTL{x, y}, onItem ? USHORT(idItem) : 0);
  return TRUE;
}

}  // extern "C"
