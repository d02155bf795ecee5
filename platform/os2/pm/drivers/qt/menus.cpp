// The action bar and its pull-downs as a QMenuBar and QMenus, the system menu as a popup and
// an entry field's context menu, all made from the core's items. What the user does with
// them goes to the core (MenuOpened, MenuHighlighted, MenuChosen, MenuEnded), which sends the
// PM messages; a menu whose items the program changes is made anew.
#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "qtdriver.h"

namespace os2pm::qt {
namespace {

// How the last item was chosen: a key in an open menu, else the pointer.
bool& ChosenByKey() {
  static bool byKey = false;
  return byKey;
}

// F1 over a highlighted item asks for its help; a key press or a click marks how an item is
// chosen.
class MenuFilter : public QObject {
 public:
  MenuFilter(HWND frame, QObject* parent) : QObject(parent), frame_(frame) {}
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) ChosenByKey() = false;
    if (e->type() != QEvent::KeyPress) return false;
    ChosenByKey() = true;
    auto* menu = qobject_cast<QMenu*>(obj);
    Window* frame = Find(frame_);
    if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1 || !menu || !frame || !menu->activeAction()) return false;
    ULONG id = menu->activeAction()->property("os2.id").toUInt();
    CallHelpHandler(frame->hwnd, frame->id, id, true);
    return true;
  }

 private:
  HWND frame_;
};

HWND MenuHwnd(const QObject* menu) { return HWND(menu->property("os2.hwnd").toUInt()); }

// A pull-down's end comes after the choice made in it: Qt hides a menu before it triggers the
// action, PM tells the owner of the choice first.
void EndLater(QMenu* menu) {
  const HWND hwnd = MenuHwnd(menu);
  menu->setProperty("os2.ending", true);
  QTimer::singleShot(0, menu, [menu, hwnd] {
    if (!menu->property("os2.ending").toBool()) return;
    menu->setProperty("os2.ending", false);
    MenuEnded(hwnd);
  });
}

void EndNow(QMenu* menu) {
  for (QObject* o = menu; o; o = o->parent()) {
    auto* m = qobject_cast<QMenu*>(o);
    if (!m || !m->property("os2.ending").toBool()) continue;
    m->setProperty("os2.ending", false);
    MenuEnded(MenuHwnd(m));
  }
}

void WatchMenu(QMenu* menu, HWND frameHwnd) {
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { MenuOpened(MenuHwnd(menu)); });
  QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { EndLater(menu); });
  QObject::connect(menu, &QMenu::hovered, menu, [menu](QAction* action) {
    if (action->menu() || action->isSeparator()) return;
    MenuHighlighted(MenuHwnd(menu), USHORT(action->property("os2.id").toUInt()));
  });
  menu->installEventFilter(new MenuFilter(frameHwnd, menu));
}

// The checkable flag must be set before the check, because Qt ignores setChecked(true) on an
// action that is not checkable.
void ApplyAttributes(QAction* action, const MenuItem& item) {
  action->setEnabled(!(item.attr & MIA_DISABLED));
  action->setCheckable(item.attr & MIA_CHECKED);
  action->setChecked(item.attr & MIA_CHECKED);
}

// The QMenu of a submenu window: made once, kept while the window and the menu it is in live
// (a popup's go with it).
QMenu* SubmenuOf(HWND frameHwnd, Window* subWin, QWidget* parent) {
  QtWindow* q = QtOf(subWin);
  if (q && q->widget) return q->menu;
  auto* sub = new QMenu(parent);
  if (q) {
    q->widget = sub;
    sub->setProperty("os2.hwnd", (uint)subWin->hwnd);
  } else {
    Attach(subWin, sub);
    q = QtOf(subWin);
  }
  q->menu = sub;
  WatchMenu(sub, frameHwnd);
  return sub;
}

// Adds the items of a menu window to its bar or pull-down, after what was there.
void AddItems(HWND frameHwnd, Window* menuWin, QMenuBar* bar, QMenu* menu) {
  QtWindow* q = QtOf(menuWin);
  const HWND menuHwnd = menuWin->hwnd;
  for (const MenuItem& item : menuWin->items) {
    QAction* action;
    Window* subWin = (item.style & MIS_SUBMENU) ? Find(item.submenu) : nullptr;
    if (item.style & MIS_SEPARATOR) {
      action = menu ? menu->addSeparator() : bar->addSeparator();
    } else if (subWin) {
      QMenu* sub = SubmenuOf(frameHwnd, subWin, bar ? static_cast<QWidget*>(bar) : menu);
      sub->setTitle(DisplayText(item.text, true));
      sub->clear();
      QtOf(subWin)->actions.clear();
      action = menu ? menu->addMenu(sub) : bar->addMenu(sub);
      AddItems(frameHwnd, subWin, nullptr, sub);
    } else {
      QString text = DisplayText(item.text, true);
      action = menu ? menu->addAction(text) : bar->addAction(text);
      const USHORT id = item.id;
      QObject::connect(action, &QAction::triggered, action, [menuHwnd, id, action] {
        QPointer<QMenu> m = qobject_cast<QMenu*>(action->parent());
        MenuChosen(menuHwnd, id, !ChosenByKey());
        if (m) EndNow(m);
      });
    }
    action->setProperty("os2.id", (uint)item.id);
    ApplyAttributes(action, item);
    if (q) q->actions.push_back(action);
  }
}

}  // namespace

void BuildMenuBar(Window* frame, Window* barWin) {
  auto* bar = new QMenuBar(WidgetOf(frame));
  bar->setNativeMenuBar(false);
  Attach(barWin, bar);
  AddItems(frame->hwnd, barWin, bar, nullptr);
  bar->show();
}

void SetMenuItem(Window* menu, size_t index) {
  QtWindow* q = QtOf(menu);
  if (!q || !q->widget || index >= q->actions.size() || index >= menu->items.size()) return;
  const MenuItem& item = menu->items[index];
  QAction* action = q->actions[index];
  ApplyAttributes(action, item);
  if (!(item.style & MIS_SEPARATOR)) action->setText(DisplayText(item.text, true));
}

void MenuChanged(Window* menuWin) {
  QtWindow* q = QtOf(menuWin);
  if (!q || !q->widget) return;  // a menu no native menu shows (yet)
  Window* frame = menuWin;
  while (frame && frame->kind != Kind::Frame) frame = Find(frame->parent);
  const HWND frameHwnd = frame ? frame->hwnd : menuWin->owner;
  q->actions.clear();
  if (auto* bar = qobject_cast<QMenuBar*>(q->widget.data())) {
    bar->clear();
    AddItems(frameHwnd, menuWin, bar, nullptr);
  } else if (q->menu) {
    q->menu->clear();
    AddItems(frameHwnd, menuWin, nullptr, q->menu);
  }
}

void PopupMenu(Window* menuWin, Window* over, POINTL at, USHORT idItem) {
  QWidget* w = WidgetOf(over);
  if (over && !w) return;
  Window* frame = over ? FrameOf(over) : nullptr;
  const HWND frameHwnd = frame ? frame->hwnd : menuWin->owner;
  // Made for this showing from the core's items, which the program may have changed; while it
  // shows it is the menu window's, so what WM_INITMENU changes shows in it.
  auto* menu = new QMenu(w);
  menu->setObjectName(menuWin->id == SC_SYSMENU ? "os2.sysmenu" : "os2.popup");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QtWindow* q = QtOf(menuWin);
  if (q && q->widget) q->widget->close();
  if (q) {
    q->widget = menu;
    menu->setProperty("os2.hwnd", (uint)menuWin->hwnd);
  } else {
    Attach(menuWin, menu);
    q = QtOf(menuWin);
  }
  q->menu = menu;
  q->actions.clear();
  WatchMenu(menu, frameHwnd);
  AddItems(frameHwnd, menuWin, nullptr, menu);
  QAction* active = nullptr;
  for (QAction* a : menu->actions())
    if (idItem && a->property("os2.id").toUInt() == idItem && !a->isSeparator()) active = a;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint global = w ? w->mapToGlobal(QtPoint(at, w->height())) : QtPoint(at, screen ? screen->geometry().height() : 0);
  menu->popup(global, active);
  // Highlighting a submenu's item in Qt opens the submenu: PM only highlights it.
  if (active && !active->menu()) menu->setActiveAction(active);
}

void WatchEditMenu(HWND hwnd, QLineEdit* edit) {
  // The context menu's clipboard commands are the core's, as the keys are.
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [hwnd, edit](const QPoint& at) {
    Window* win = Find(hwnd);
    if (!win) return;
    const bool selected = win->selFirst < win->selLast, editable = !win->readOnly;
    auto* menu = new QMenu(edit);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    struct Command {
      const char* text;
      ULONG msg;
      bool enabled;
    };
    const Command commands[] = {{"Cu&t", EM_CUT, selected && editable},
                                {"&Copy", EM_COPY, selected},
                                {"&Paste", EM_PASTE, editable},
                                {"&Delete", EM_CLEAR, selected && editable}};
    for (const Command& c : commands) {
      QAction* action = menu->addAction(QObject::tr(c.text));
      action->setEnabled(c.enabled);
      const ULONG msg = c.msg;
      QObject::connect(action, &QAction::triggered, edit, [hwnd, msg] { WinSendMsg(hwnd, msg, MPVOID, MPVOID); });
    }
    menu->addSeparator();
    QAction* all = menu->addAction(QObject::tr("Select &All"));
    QObject::connect(all, &QAction::triggered, edit,
                     [hwnd] { WinSendMsg(hwnd, EM_SETSEL, MPFROM2SHORT(0, 0x7fff), MPVOID); });
    menu->popup(edit->mapToGlobal(at));
  });
}

}  // namespace os2pm::qt
