// User steps: mouse clicks through the window (so modality is honoured), keys to the focused widget.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <vector>

#include "driver.h"
#include <pmwin.h>
#include <os2test.h>

namespace os2test {
namespace {

bool ClickAt(QWidget* w, QPoint posInW) {
  if (!w || !w->isVisible()) return false;
  QWidget* top = w->window();
  QWindow* window = top->windowHandle();
  if (!window) return false;
  const QPoint pos = w->mapTo(top, posInW);
  QTest::mouseMove(window, pos);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pos);
  return true;
}

bool ClickWidget(QWidget* w) { return w && ClickAt(w, w->rect().center()); }

// Keys go to the open pull-down if there is one, else to the window (and there to its focus widget).
QWindow* KeyTarget(QWidget* w) {
  QWidget* popup = QApplication::activePopupWidget();
  QWidget* target = popup ? popup : w->window();
  return target->windowHandle();
}

void SendText(QWindow* window, const QString& codePoint) {
  const QChar c = codePoint.front();
  if (codePoint.size() == 1 && c.unicode() >= 0x20 && c.unicode() < 0x7f)
    QTest::keyClick(window, char(c.unicode()));
  else
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, codePoint, Qt::NoModifier);
}

// Menu items are QActions carrying the item id.
bool HasId(const QAction* a, ULONG id) {
  QVariant v = a->property("os2.id");
  if (!v.isValid()) v = a->data();
  bool ok = false;
  return v.toUInt(&ok) == id && ok;
}

bool FindPath(const QList<QAction*>& actions, ULONG id, std::vector<QAction*>& path) {
  for (QAction* a : actions) {
    path.push_back(a);
    if (!a->isSeparator() && HasId(a, id)) return true;
    if (a->menu() && FindPath(a->menu()->actions(), id, path)) return true;
    path.pop_back();
  }
  return false;
}

QMenuBar* MenuBarOf(HWND hwndFrame) {
  QWidget* frame = WidgetOf(hwndFrame);
  return frame ? frame->findChild<QMenuBar*>() : nullptr;
}

void CloseMenus() {
  for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
}

// Opens the pull-downs down to the item with that id; returns the menu showing it (nullptr: the item
// sits on the menu bar itself) with *item set, or nullptr with *item nullptr on failure.
QMenu* OpenMenusTo(HWND hwndFrame, ULONG idItem, QAction** item) {
  std::vector<QAction*> path;
  const bool found = OnGuiValue<bool>([&] {
    QMenuBar* bar = MenuBarOf(hwndFrame);
    return bar && FindPath(bar->actions(), idItem, path);
  });
  if (!found) return nullptr;
  *item = path.back();
  const auto fail = [item]() -> QMenu* {
    *item = nullptr;
    OnGui(CloseMenus);
    return nullptr;
  };
  if (!RunUserAction([&] {
        QMenuBar* bar = MenuBarOf(hwndFrame);
        return bar && ClickAt(bar, bar->actionGeometry(path.front()).center());
      }))
    return fail();
  QMenu* menu = nullptr;
  for (size_t i = 1; i < path.size(); ++i) {
    QMenu* wanted = path[i - 1]->menu();
    if (!WaitFor([&] { return wanted && wanted->isVisible(); }, 2000)) return fail();
    menu = wanted;
    if (i + 1 < path.size() &&
        !RunUserAction([&] { return ClickAt(menu, menu->actionGeometry(path[i]).center()); }))
      return fail();
  }
  return menu;
}

}  // namespace

bool Click(HWND hwndDlgOrFrame, ULONG idControl) {
  return RunUserAction([=] { return ClickWidget(ControlOf(hwndDlgOrFrame, idControl)); });
}

bool Type(HWND hwndDlg, ULONG idControl, const std::string& utf8) {
  const bool focused = OnGuiValue<bool>([&] {
    QWidget* c = ControlOf(hwndDlg, idControl);
    if (!c || !c->isVisible() || !c->isEnabled()) return false;
    Activate(c->window());
    c->setFocus(Qt::OtherFocusReason);
    QWidget* f = c->window()->focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(f ? f : c)) edit->selectAll();
    // A field drawn by the driver itself (a secret one) selects through the window services.
    else if (HWND h = HwndOf(c)) WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(0, 0x7fff), MPVOID);
    return true;
  });
  if (!focused) return false;
  const QString text = QString::fromStdString(utf8);
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString codePoint = text.mid(i, n);
    i += n;
    if (!RunUserAction([=] {
          QWidget* c = ControlOf(hwndDlg, idControl);
          if (!c || !c->window()->windowHandle()) return false;
          SendText(KeyTarget(c), codePoint);
          return true;
        }))
      return false;
  }
  return true;
}

bool PressKey(HWND hwndDlgOrFrame, int qtKey, Qt::KeyboardModifiers mods) {
  const bool ready = OnGuiValue<bool>([&] {
    QWidget* w = KeyWindow(hwndDlgOrFrame);
    if (!w || !w->isVisible()) return false;
    if (!QApplication::activePopupWidget()) Activate(w->window());
    return true;
  });
  return ready && RunUserAction([=] {
           QWidget* w = KeyWindow(hwndDlgOrFrame);
           QWindow* window = w ? KeyTarget(w) : nullptr;
           if (!window) return false;
           QTest::keyClick(window, Qt::Key(qtKey), mods);
           return true;
         });
}

bool SelectMenuItem(HWND hwndFrame, ULONG idItem) {
  QAction* item = nullptr;
  QMenu* menu = OpenMenusTo(hwndFrame, idItem, &item);
  if (!item) return false;
  if (!menu) return true;  // an item of the bar itself: the click chose it
  return RunUserAction([=] {
    if (!item->isEnabled() || !item->isVisible()) {
      CloseMenus();
      return false;
    }
    return ClickAt(menu, menu->actionGeometry(item).center());
  });
}

bool HighlightMenuItemAndPressF1(HWND hwndFrame, ULONG idItem) {
  QAction* item = nullptr;
  QMenu* menu = OpenMenusTo(hwndFrame, idItem, &item);
  if (!menu) return false;
  return RunUserAction([=] {
    menu->setActiveAction(item);
    QTest::mouseMove(menu->windowHandle(), menu->actionGeometry(item).center());
    QTest::keyClick(menu->windowHandle(), Qt::Key_F1);
    CloseMenus();
    return true;
  });
}

bool AnswerMessageBox(ULONG mbid) {
  return RunUserAction([=] {
    QWidget* box = OpenMessageBox();
    return box && ClickWidget(box->findChild<QPushButton*>(QStringLiteral("mbid.%1").arg(mbid)));
  });
}

bool AnswerFileDialog(const std::string& nativePath) {
  const auto button = [](QDialogButtonBox::ButtonRole role) -> QPushButton* {
    QFileDialog* dialog = OpenFileDialog();
    auto* box = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    if (!box) return nullptr;
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == role) return qobject_cast<QPushButton*>(b);
    return nullptr;
  };
  if (nativePath.empty()) return RunUserAction([=] { return ClickWidget(button(QDialogButtonBox::RejectRole)); });

  const bool named = OnGuiValue<bool>([&] {
    // As a user picking the file in the list: its directory is shown, the name is put in the name
    // field and an earlier selection is dropped (it would win over the name).
    QFileDialog* dialog = OpenFileDialog();
    if (!dialog) return false;
    if (QWidget* focus = dialog->focusWidget()) focus->clearFocus();
    dialog->selectFile(QString::fromStdString(nativePath));
    return true;
  });
  // Open stays disabled for a name that does not exist.
  if (!named || !WaitFor([&] {
        QPushButton* accept = button(QDialogButtonBox::AcceptRole);
        return accept && accept->isEnabled();
      }, 3000))
    return false;
  if (!RunUserAction([=] { return ClickWidget(button(QDialogButtonBox::AcceptRole)); })) return false;

  // Accepted, or refused with a message: Qt's own (a missing file) is dismissed, the layer's is left
  // for the script to read.
  const auto qtWarning = [] {
    QFileDialog* dialog = OpenFileDialog();
    for (QMessageBox* box : dialog ? dialog->findChildren<QMessageBox*>() : QList<QMessageBox*>())
      if (box->isVisible()) return box;
    return static_cast<QMessageBox*>(nullptr);
  };
  WaitFor([&] { return !OpenFileDialog() || OpenMessageBox() || qtWarning(); });
  return OnGuiValue<bool>([&] {
    if (QMessageBox* box = qtWarning()) box->done(QMessageBox::Ok);
    return OpenFileDialog() == nullptr;
  });
}

}  // namespace os2test
