// Frame windows: title, system menu, min/max, sizing border, icon, the action
// bar from a menu resource, the accelerator table, and the frame's default
// processing that hands commands to the client.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "widgets.h"
#include "window.h"

namespace os2pm {
namespace {

// The AF_ flags in fs decide how key is read, as a virtual key or as a character; cmd is the value
// posted with WM_COMMAND.
struct Accelerator {
  USHORT fs;
  USHORT key;
  USHORT cmd;
};

// Accelerator tables of frames, by frame handle.
std::map<HWND, std::vector<Accelerator>>& Accelerators() {
  static std::map<HWND, std::vector<Accelerator>> table;
  return table;
}

// The function keys are mapped by offset, so VK_F5 becomes Key_F1 + 4. VK_ENTER is Qt's keypad
// Enter and VK_NEWLINE its main Return key. Codes not listed give 0.
int QtKeyFromVk(USHORT vk) {
  if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
  switch (vk) {
    case VK_ESC: return Qt::Key_Escape;
    case VK_ENTER: return Qt::Key_Enter;
    case VK_NEWLINE: return Qt::Key_Return;
    case VK_TAB: return Qt::Key_Tab;
    case VK_SPACE: return Qt::Key_Space;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PAGEUP: return Qt::Key_PageUp;
    case VK_PAGEDOWN: return Qt::Key_PageDown;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_BACKSPACE: return Qt::Key_Backspace;
    default: return 0;
  }
}

// Alt and Ctrl must match exactly, so a plain F3 entry does not fire on Alt+F3. Shift is compared
// for virtual keys only; a character entry ignores it, as it ignores case.
bool AcceleratorMatches(const Accelerator& a, int key, Qt::KeyboardModifiers mods) {
  bool alt = mods & Qt::AltModifier, ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
  if (alt != bool(a.fs & AF_ALT) || ctrl != bool(a.fs & AF_CONTROL)) return false;
  if (a.fs & AF_VIRTUALKEY) return shift == bool(a.fs & AF_SHIFT) && key == QtKeyFromVk(a.key);
  if (a.fs & AF_CHAR) {
    // A character accelerator matches the letter in either case.
    QChar c = QChar(a.key).toUpper();
    return key == c.unicode();
  }
  return false;
}

// A frame counts as its own frame; the result is null when the parent chain ends without one.
Window* FrameOf(Window* win) {
  while (win && win->kind != Kind::Frame) win = Find(win->parent);
  return win;
}

// Presses F1 over a highlighted menu item.
class MenuHelpFilter : public QObject {
 public:
  // The filter keeps the frame's handle, not its pointer, and looks it up on each key press
  // because the frame may be gone by then. The QObject parent, here the menu, deletes the filter.
  MenuHelpFilter(HWND frame, QObject* parent) : QObject(parent), frame_(frame) {}
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1) return false;
    auto* menu = qobject_cast<QMenu*>(obj);
    Window* frame = Find(frame_);
    if (!menu || !frame || !menu->activeAction()) return false;
    // AddMenuItem stores this property on each action it creates; it is the link from a Qt action
    // back to the item id.
    ULONG id = menu->activeAction()->property("os2.id").toUInt();
    CallHelpHandler(frame->hwnd, frame->id, id, true);
    return true;
  }

 private:
  HWND frame_;
};

// Searches depth first, testing an item before its submenu, and the first match wins if an id is
// repeated. The pointer refers into the menu's item vector, so it must not be kept across
// additions to that menu.
MenuItem* FindItem(Window* menu, USHORT id, bool includeSubmenus, Window** owner) {
  for (MenuItem& item : menu->items) {
    if (item.id == id) {
      if (owner) *owner = menu;
      return &item;
    }
    if (includeSubmenus && item.submenu) {
      if (Window* sub = Find(item.submenu))
        if (MenuItem* found = FindItem(sub, id, true, owner)) return found;
    }
  }
  return nullptr;
}

void ApplyAttributes(MenuItem& item) {
  if (!item.action) return;
  item.action->setEnabled(!(item.attr & MIA_DISABLED));
  // Checkable has to be set first, because Qt ignores setChecked on an action that is not
  // checkable. An unchecked item is not checkable at all.
  item.action->setCheckable(item.attr & MIA_CHECKED);
  item.action->setChecked(item.attr & MIA_CHECKED);
}

// Exactly one of bar and menu is set: bar for top-level items, menu for those in a pull-down. The
// signal handlers capture handles and ids rather than Window pointers.
QAction* AddMenuItem(Window* frame, Window* menuWin, QMenuBar* bar, QMenu* menu, const MENUITEMDEF& def) {
  MenuItem item;
  item.id = def.id;
  item.style = def.afStyle;
  item.attr = def.afAttribute;
  item.text = QString::fromUtf8(def.pszText ? def.pszText : "");
  HWND frameHwnd = frame->hwnd;
  if (def.afStyle & MIS_SEPARATOR) {
    item.action = menu ? menu->addSeparator() : bar->addSeparator();
  } else if (def.afStyle & MIS_SUBMENU) {
    auto* sub = new QMenu(DisplayText(item.text, true), bar ? static_cast<QWidget*>(bar) : menu);
    // A pull-down is a window of its own, a child of the menu holding it, so it has a handle that
    // WM_INITMENU can pass and FindItem can follow.
    Window* subWin = NewWindow(Kind::Menu, menuWin->hwnd, frameHwnd, def.id, 0);
    subWin->className = "#4";
    subWin->menu = sub;
    AttachWidget(subWin, sub);
    item.submenu = subWin->hwnd;
    HWND subHwnd = subWin->hwnd;
    USHORT id = def.id;
    QObject::connect(sub, &QMenu::aboutToShow, sub, [frameHwnd, subHwnd, id] {
      // Sent, not posted: the program has to finish updating checks and enabled states before the
      // pull-down appears.
      WinSendMsg(frameHwnd, WM_INITMENU, MPFROMSHORT(id), MPFROMHWND(subHwnd));
    });
    sub->installEventFilter(new MenuHelpFilter(frameHwnd, sub));
    item.action = menu ? menu->addMenu(sub) : bar->addMenu(sub);
  } else {
    QString text = DisplayText(item.text, true);
    item.action = menu ? menu->addAction(text) : bar->addAction(text);
    USHORT id = def.id;
    QObject::connect(item.action, &QAction::triggered, item.action, [frameHwnd, id] {
      // Posted, so the command runs from the message queue and not inside Qt's menu handling.
      WinPostMsg(frameHwnd, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    });
  }
  item.action->setProperty("os2.id", (uint)def.id);
  ApplyAttributes(item);
  menuWin->items.push_back(item);
  return item.action;
}

void BuildMenu(Window* frame, const MENUDEF* def) {
  auto* bar = new QMenuBar(frame->widget);
  // A native menu bar could be moved out of the window by the desktop; LayoutFrame needs it to be
  // a child widget that it can place.
  bar->setNativeMenuBar(false);
  Window* barWin = NewWindow(Kind::Menu, frame->hwnd, frame->hwnd, FID_MENU, WS_VISIBLE);
  barWin->className = "#4";
  AttachWidget(barWin, bar);
  // Walk the items with a stack of open pull-downs, one per nesting level.
  std::vector<std::pair<Window*, QMenu*>> stack{{barWin, nullptr}};
  for (ULONG i = 0; i < def->cItems; ++i) {
    const MENUITEMDEF& item = def->aItems[i];
    size_t level = item.level;
    if (level + 1 > stack.size()) continue;  // malformed nesting: skip the item
    stack.resize(level + 1);
    auto [owner, menu] = stack.back();
    AddMenuItem(frame, owner, menu ? nullptr : bar, menu, item);
    if (item.afStyle & MIS_SUBMENU) {
      // AddMenuItem has just appended this item, so back() is the one whose submenu was created.
      Window* sub = Find(owner->items.back().submenu);
      stack.emplace_back(sub, sub->menu);
    }
  }
  bar->show();
}

// The dialog's mnemonics: "~x" in a button's text, or in a DT_MNEMONIC label (which passes the
// focus on to the next control that takes it).
bool PressMnemonic(Window* dlg, QChar letter) {
  letter = letter.toLower();
  // Child order matters twice here: the first control with the letter wins, and a label hands the
  // focus to the first suitable control after it.
  std::vector<Window*> children = Children(dlg->hwnd);
  for (size_t i = 0; i < children.size(); ++i) {
    Window* c = children[i];
    bool label = c->kind == Kind::Static && (c->style & DT_MNEMONIC);
    if (c->kind != Kind::Button && !label) continue;
    if (!c->widget || !c->widget->isVisible() || !c->widget->isEnabled()) continue;
    QString text = QString::fromUtf8(c->text.c_str());
    int tilde = text.indexOf('~');
    // Only the first tilde counts, and one at the end of the text marks no letter.
    if (tilde < 0 || tilde + 1 >= text.size() || text[tilde + 1].toLower() != letter) continue;
    if (label) {
      for (size_t j = i + 1; j < children.size(); ++j) {
        QWidget* w = children[j]->widget;
        if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
          w->setFocus(Qt::ShortcutFocusReason);
          return true;
        }
      }
      // A label with no focusable control after it ends the search; later children with the same
      // letter are not tried.
      return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(c->widget.data());
    if (!button) return false;
    // A push button is clicked without taking the focus from the current control; other button
    // styles take it, as they hold a state the user may go on to change.
    if ((c->style & BS_PRIMARYSTYLES) != BS_PUSHBUTTON) button->setFocus(Qt::ShortcutFocusReason);
    button->click();
    return true;
  }
  return false;
}

}  // namespace

// Creates the window record first, because the widget needs its handle, then adds what the FCF_
// flags ask for and sets the geometry last. The rectangle is in Qt coordinates, and the widget is
// not shown here. Without fcd there are no decorations and no resources are loaded.
Window* CreateFrame(HWND parent, PCSZ pszName, ULONG style, const QRect& qtRect, HWND owner, ULONG id,
                    const FRAMECDATA* fcd) {
  ULONG fcf = fcd ? fcd->flCreateFlags : 0;
  HMODULE hmod = fcd ? fcd->hmodResources : NULLHANDLE;
  ULONG idRes = fcd ? fcd->idResources : 0;
  Window* win = NewWindow(Kind::Frame, parent, owner, id, style);
  win->className = "#1";
  win->hmod = hmod;
  win->text = pszName ? pszName : "";

  QWidget* parentWidget = nullptr;
  Qt::WindowFlags flags;
  if (parent == HWND_DESKTOP) {
    bool dialog = (style & FS_DLGBORDER) || (fcf & FCF_DLGBORDER);
    // CustomizeWindowHint switches off Qt's default decorations, so the title and buttons appear
    // only where a flag below adds them.
    flags = (dialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if (fcf & FCF_TITLEBAR) flags |= Qt::WindowTitleHint;
    if (fcf & FCF_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (fcf & FCF_MINBUTTON) flags |= Qt::WindowMinimizeButtonHint;
    if (fcf & FCF_MAXBUTTON) flags |= Qt::WindowMaximizeButtonHint;
  } else if (Window* p = Find(parent)) {
    parentWidget = p->widget;
  }
  auto* widget = new PmWidget(win->hwnd, parentWidget, flags);
  AttachWidget(win, widget);
  widget->setAutoFillBackground(true);
  widget->setWindowTitle(DisplayText(QString::fromUtf8(win->text.c_str()), false));
  widget->setFocusPolicy(Qt::NoFocus);

  if (parent == HWND_DESKTOP) {
    if (Window* ownerWin = Find(owner)) {
      if (ownerWin->widget) {
        // winId forces Qt to create the native window; before that, windowHandle on the next lines
        // would be null. The transient parent tells the window manager to keep this window with
        // its owner.
        widget->winId();
        if (QWindow* ownerWindow = ownerWin->widget->window()->windowHandle())
          widget->windowHandle()->setTransientParent(ownerWindow);
      }
    }
  }
  if (fcf & FCF_ICON) {
    QIcon icon = IconFromResource(hmod, idRes);
    if (!icon.isNull()) {
      widget->setWindowIcon(icon);
      // The program's icon, also for its dialogs and the desktop's task list.
      if (parent == HWND_DESKTOP && QApplication::windowIcon().isNull()) QApplication::setWindowIcon(icon);
    }
  }
  if (fcf & FCF_MENU) {
    if (auto* menu = static_cast<const MENUDEF*>(QueryResource(hmod, RT_MENU, idRes))) BuildMenu(win, menu);
  }
  if (fcf & FCF_ACCELTABLE) {
    if (auto* table = static_cast<const ACCELTABLEDEF*>(QueryResource(hmod, RT_ACCELTABLE, idRes))) {
      auto& list = Accelerators()[win->hwnd];
      for (ULONG i = 0; i < table->cAccel; ++i)
        list.push_back({table->aaccel[i].fs, table->aaccel[i].key, table->aaccel[i].cmd});
    }
  }
  QRect rect = qtRect;
  // Applies only when the caller gave no size. The frame gets half the work area, offset by an
  // eighth: on 1920 by 1080 at the origin that is 960 by 540 at (240, 135).
  if ((fcf & FCF_SHELLPOSITION) && rect.isEmpty() && parent == HWND_DESKTOP) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    rect = QRect(avail.x() + avail.width() / 8, avail.y() + avail.height() / 8, avail.width() / 2,
                 avail.height() / 2);
  }
  widget->setGeometry(rect);
  // A desktop frame without a sizing border is fixed at its size; an empty rectangle is left
  // alone, as it would fix the window at nothing.
  if (!(fcf & FCF_SIZEBORDER) && parent == HWND_DESKTOP && !rect.isEmpty()) widget->setFixedSize(rect.size());
  widget->setProperty("os2.fcf", (uint)fcf);
  return win;
}

// Has to run when a frame goes away, or its table would remain under the dead handle. A frame
// without a table is fine, since erasing a missing key does nothing.
void ForgetFrame(HWND hwnd) { Accelerators().erase(hwnd); }

// Needs to run again whenever the frame's size or menu changes. The menu takes its preferred
// height at the top and the client the rest: a frame 300 high with a menu of 24 leaves 276. The
// client height stops at 0 when the frame is shorter than its menu.
void LayoutFrame(Window* frame) {
  if (!frame->widget) return;
  int top = 0;
  QSize size = frame->widget->size();
  if (Window* bar = Find(WinWindowFromID(frame->hwnd, FID_MENU))) {
    if (bar->widget) {
      int h = bar->widget->sizeHint().height();
      bar->widget->setGeometry(0, 0, size.width(), h);
      top = h;
    }
  }
  if (Window* client = Find(WinWindowFromID(frame->hwnd, FID_CLIENT))) {
    if (client->widget) client->widget->setGeometry(0, top, size.width(), std::max(0, size.height() - top));
  }
}

// Returns true when the key is used up. The order sets the priority: accelerators, then F1, and
// for dialogs mnemonics, Escape and Enter. An accelerator can therefore take over any of the later
// keys.
bool FrameKeyPress(Window* frame, int key, Qt::KeyboardModifiers mods) {
  HWND hwnd = frame->hwnd;
  auto acc = Accelerators().find(hwnd);
  if (acc != Accelerators().end()) {
    for (const Accelerator& a : acc->second) {
      if (AcceleratorMatches(a, key, mods)) {
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(a.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
      }
    }
  }
  if (key == Qt::Key_F1 && !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
    ULONG item = 0;
    // The item stays 0 when nothing has the focus, when the frame itself has it, or when the focus
    // lies in a nested frame.
    if (Window* focus = FindByWidget(frame->widget->focusWidget()))
      if (FrameOf(focus) == frame && focus != frame) item = focus->id;
    if (frame->isDialog) {
      // A dialog falls back to WM_HELP when the help handler declines, giving its procedure a
      // chance to answer. Other frames stop there, and F1 counts as used either way.
      if (!CallHelpHandler(hwnd, frame->id, item, false)) WinPostMsg(hwnd, WM_HELP, MPFROMSHORT(item), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    } else {
      CallHelpHandler(hwnd, frame->id, item, false);
    }
    return true;
  }
  if (!frame->isDialog) return false;
  // A letter alone (outside text fields, which keep their letters) or with Alt.
  if (((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) &&
      (mods == Qt::NoModifier || mods == Qt::AltModifier || mods == Qt::ShiftModifier))
    return PressMnemonic(frame, QChar(key));
  // Any modifier stops Escape from cancelling. The cancel is posted as a command, so the dialog
  // procedure sees it like a click on a cancel button.
  if (key == Qt::Key_Escape && !mods) {
    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    return true;
  }
  // Just Alt and Ctrl are ruled out, because the keypad's Enter arrives with Qt's keypad modifier
  // set and still has to work.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
    // The focused push button, else the default one.
    if (auto* focused = qobject_cast<QPushButton*>(frame->widget->focusWidget())) {
      if (focused->window() == frame->widget) {
        focused->click();
        return true;
      }
    }
    // The first push button with BS_DEFAULT takes the key, even if its widget is disabled, in
    // which case click does nothing.
    for (Window* child : Children(hwnd)) {
      if (child->kind == Kind::Button && (child->style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON &&
          (child->style & BS_DEFAULT)) {
        if (auto* button = qobject_cast<QPushButton*>(child->widget.data())) button->click();
        return true;
      }
    }
    // Enter is used up in a dialog even without a default button.
    return true;
  }
  return false;
}

// Menu and accelerator commands are posted to the frame, and this passes them on to the client
// synchronously, returning its answer. A frame without a client gets the default processing.
MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND client = WinWindowFromID(hwnd, FID_CLIENT);
  switch (msg) {
    case WM_SYSCOMMAND:
      if (SHORT1FROMMP(mp1) == SC_CLOSE) {
        // The client is asked first through WM_CLOSE, so it can refuse or save its data. System
        // commands other than close are answered with 0.
        if (client) return WinSendMsg(client, WM_CLOSE, MPVOID, MPVOID);
        return WinDefWindowProc(hwnd, WM_CLOSE, MPVOID, MPVOID);
      }
      return 0;
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_HELP:
      if (client) return WinSendMsg(client, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT MenuProc(Window* win, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case MM_SETITEMATTR: {
      MenuItem* item = FindItem(win, SHORT1FROMMP(mp1), true, nullptr);
      if (!item) return (MRESULT)FALSE;
      // The low word selects which attribute bits may change and the high word holds their new
      // values. With attributes 5, mask 4 and data 0, the result is 1: bit 4 is cleared and the
      // rest stay.
      USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
      item->attr = (item->attr & ~mask) | (data & mask);
      // The stored attributes are the record that queries read, so the Qt action has to be brought
      // in line after each change.
      ApplyAttributes(*item);
      return (MRESULT)TRUE;
    }
    case MM_QUERYITEMATTR: {
      MenuItem* item = FindItem(win, SHORT1FROMMP(mp1), true, nullptr);
      return item ? MRFROMSHORT(item->attr & SHORT1FROMMP(mp2)) : 0;
    }
    case MM_QUERYITEMCOUNT:
      // Counts and positions refer to this menu level alone, separators included, while the
      // attribute and text messages also search the submenus.
      return MRFROMSHORT(win->items.size());
    case MM_ITEMIDFROMPOSITION: {
      size_t pos = SHORT1FROMMP(mp1);
      return pos < win->items.size() ? MRFROMSHORT(win->items[pos].id) : MRFROMSHORT(MIT_ERROR);
    }
    case MM_ITEMPOSITIONFROMID:
      for (size_t i = 0; i < win->items.size(); ++i)
        if (win->items[i].id == SHORT1FROMMP(mp1)) return MRFROMSHORT(i);
      return MRFROMSHORT(MIT_NONE);
    case MM_QUERYITEMTEXT: {
      MenuItem* item = FindItem(win, SHORT1FROMMP(mp1), true, nullptr);
      char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
      // The buffer size travels in the high word beside the item id and includes the terminating
      // zero; with size 0 nothing is written, not even the zero.
      size_t cch = SHORT2FROMMP(mp1);
      if (!item || !buf || !cch) return 0;
      QByteArray utf8 = item->text.toUtf8();
      // A cut must not split a UTF-8 character, so the end moves back past continuation bytes. For
      // "Né" (4E C3 A9) and a buffer of 3, n starts at 2, finds A9 there and drops to 1, giving
      // "N".
      size_t n = std::min<size_t>(utf8.size(), cch - 1);
      while (n > 0 && n < (size_t)utf8.size() && (utf8[n] & 0xC0) == 0x80) --n;
      memcpy(buf, utf8.constData(), n);
      buf[n] = 0;
      return MRFROMLONG(n);
    }
    case MM_SETITEMTEXT: {
      MenuItem* item = FindItem(win, SHORT1FROMMP(mp1), true, nullptr);
      if (!item) return (MRESULT)FALSE;
      // The text is stored with its mnemonic tilde, so MM_QUERYITEMTEXT returns what was set;
      // DisplayText converts it just for the Qt action.
      item->text = QString::fromUtf8(static_cast<const char*>(PVOIDFROMMP(mp2)));
      if (item->action) item->action->setText(DisplayText(item->text, true));
      return (MRESULT)TRUE;
    }
    default:
      return WinDefWindowProc(win->hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2pm
