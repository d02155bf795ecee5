// The action bar and its pull-downs as a QMenuBar and QMenus, built from the core's items.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "qtdriver.h"

namespace os2pm::qt {
namespace {

// Presses F1 over a highlighted menu item.
class MenuHelpFilter : public QObject {
 public:
  MenuHelpFilter(HWND frame, QObject* parent) : QObject(parent), frame_(frame) {}
  // Returning false hands the key on to the menu; true consumes it. The frame is looked up from
  // its handle at each F1, so a filter that outlives its frame finds nothing and lets the key
  // through.
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1) return false;
    auto* menu = qobject_cast<QMenu*>(obj);
    Window* frame = Find(frame_);
    if (!menu || !frame || !menu->activeAction()) return false;
    ULONG id = menu->activeAction()->property("os2.id").toUInt();
    CallHelpHandler(frame->hwnd, frame->id, id, true);
    return true;
  }

 private:
  HWND frame_;
};

// The checkable flag must be set before the check, because Qt ignores setChecked(true) on an
// action that is not checkable.
void ApplyAttributes(QAction* action, const MenuItem& item) {
  action->setEnabled(!(item.attr & MIA_DISABLED));
  action->setCheckable(item.attr & MIA_CHECKED);
  action->setChecked(item.attr & MIA_CHECKED);
}

// Adds the items of a menu window to its bar or pull-down.
void AddItems(HWND frameHwnd, Window* menuWin, QMenuBar* bar, QMenu* menu) {
  // The menu window must already be attached, since its actions are appended here. Exactly one of
  // bar and menu is non-null.
  QtWindow* q = QtOf(menuWin);
  for (const MenuItem& item : menuWin->items) {
    QAction* action;
    if (item.style & MIS_SEPARATOR) {
      action = menu ? menu->addSeparator() : bar->addSeparator();
    } else if ((item.style & MIS_SUBMENU) && Find(item.submenu)) {
      Window* subWin = Find(item.submenu);
      auto* sub = new QMenu(DisplayText(item.text, true), bar ? static_cast<QWidget*>(bar) : menu);
      // Attaching comes before the recursive AddItems call, which fetches the submenu's own
      // QtWindow to store its actions.
      Attach(subWin, sub);
      QtOf(subWin)->menu = sub;
      HWND subHwnd = subWin->hwnd;
      USHORT id = item.id;
      // Sent, not posted, so the program can change the items before the pull-down shows. The
      // closure keeps handles, not Window pointers.
      QObject::connect(sub, &QMenu::aboutToShow, sub, [frameHwnd, subHwnd, id] {
        WinSendMsg(frameHwnd, WM_INITMENU, MPFROMSHORT(id), MPFROMHWND(subHwnd));
      });
      sub->installEventFilter(new MenuHelpFilter(frameHwnd, sub));
      action = menu ? menu->addMenu(sub) : bar->addMenu(sub);
      AddItems(frameHwnd, subWin, nullptr, sub);
    } else {
      QString text = DisplayText(item.text, true);
      action = menu ? menu->addAction(text) : bar->addAction(text);
      USHORT id = item.id;
      QObject::connect(action, &QAction::triggered, action, [frameHwnd, id] {
        // Posted, so the command runs from the message queue after Qt's triggered signal has
        // returned.
        WinPostMsg(frameHwnd, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
      });
    }
    action->setProperty("os2.id", (uint)item.id);
    ApplyAttributes(action, item);
    // Separators are stored too, which keeps actions[i] matched to items[i] as SetMenuItem
    // expects.
    q->actions.push_back(action);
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

// Refreshes one action after its item changed; an index outside either list is ignored.
void SetMenuItem(Window* menu, size_t index) {
  QtWindow* q = QtOf(menu);
  if (!q || index >= q->actions.size() || index >= menu->items.size()) return;
  const MenuItem& item = menu->items[index];
  QAction* action = q->actions[index];
  ApplyAttributes(action, item);
  if (!(item.style & MIS_SEPARATOR)) action->setText(DisplayText(item.text, true));
}

}  // namespace os2pm::qt
