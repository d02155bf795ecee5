// Finding the window services' widgets and reading their state.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPixmap>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <vector>

#include "driver.h"
#include <os2test.h>
#include "pmcore.h"
#include "pmqt.h"
#include <pmwin.h>

namespace os2test {

HWND HwndOf(const QWidget* w) { return w ? HWND(w->property("os2.hwnd").toUInt()) : NULLHANDLE; }

QWidget* WidgetOf(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (HwndOf(w) == hwnd) return w;
  return os2pm::WidgetFromHwnd(hwnd);
}

QWidget* ControlOf(HWND hwndDlg, ULONG id) {
  QWidget* root = WidgetOf(hwndDlg);
  if (!root) return nullptr;
  // Breadth first, so that a direct child wins over a deeper window with the same id.
  std::deque<QWidget*> pending{root};
  while (!pending.empty()) {
    QWidget* w = pending.front();
    pending.pop_front();
    for (QObject* child : w->children()) {
      auto* cw = qobject_cast<QWidget*>(child);
      if (!cw || cw->isWindow()) continue;
      if (HwndOf(cw) && cw->property("os2.id").toUInt() == id) return cw;
      pending.push_back(cw);
    }
  }
  return nullptr;
}

QWidget* KeyWindow(HWND hwnd) {
  if (hwnd) return WidgetOf(hwnd);
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

void Activate(QWidget* window) {
  if (!window || QApplication::activeWindow() == window) return;
  window->activateWindow();
  for (int i = 0; i < 100 && QApplication::activeWindow() != window; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    QThread::msleep(1);
  }
}

namespace {

bool IsDialog(const QWidget* w) { return w->property("os2.dialog").toBool(); }

// Among several matching windows the one on top of the modal stack, else the newest handle.
QWidget* Pick(const std::vector<QWidget*>& found) {
  if (found.empty()) return nullptr;
  QWidget* modal = QApplication::activeModalWidget();
  if (std::find(found.begin(), found.end(), modal) != found.end()) return modal;
  return *std::max_element(found.begin(), found.end(),
                           [](const QWidget* a, const QWidget* b) { return HwndOf(a) < HwndOf(b); });
}

QWidget* FindMessageBox() {
  std::vector<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("os2.messagebox") && w->isVisible()) found.push_back(w);
  QWidget* modal = QApplication::activeModalWidget();
  if (std::find(found.begin(), found.end(), modal) != found.end()) return modal;
  return found.empty() ? nullptr : found.back();
}

}  // namespace

QWidget* OpenMessageBox() { return FindMessageBox(); }

QFileDialog* OpenFileDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("os2.filedlg") && w->isVisible()) return qobject_cast<QFileDialog*>(w);
  return nullptr;
}

HWND WaitForDialog(ULONG dlgId, int msTimeout) {
  HWND hwnd = NULLHANDLE;
  WaitFor(
      [&] {
        std::vector<QWidget*> found;
        for (QWidget* w : QApplication::allWidgets())
          if (IsDialog(w) && w->property("os2.id").toUInt() == dlgId && w->isVisible()) found.push_back(w);
        hwnd = HwndOf(Pick(found));
        return hwnd != NULLHANDLE;
      },
      msTimeout);
  return hwnd;
}

bool WaitForDialogGone(HWND hwndDlg, int msTimeout) {
  return WaitFor(
      [&] {
        QWidget* w = WidgetOf(hwndDlg);
        return !w || !w->isVisible();
      },
      msTimeout);
}

HWND WaitForFrame(int msTimeout) {
  HWND hwnd = NULLHANDLE;
  WaitFor(
      [&] {
        hwnd = NULLHANDLE;
        for (QWidget* w : QApplication::allWidgets()) {
          const HWND h = HwndOf(w);
          if (h && w->property("os2.class").toString() == QLatin1String("#1") && !IsDialog(w) && w->isVisible() &&
              (!hwnd || h < hwnd))
            hwnd = h;
        }
        return hwnd != NULLHANDLE;
      },
      msTimeout);
  return hwnd;
}

std::string Text(HWND hwndDlg, ULONG idControl) {
  return OnGuiValue<std::string>([&] {
    const HWND hwnd = HwndOf(ControlOf(hwndDlg, idControl));
    if (!hwnd) return std::string();
    std::string text(size_t(std::max<LONG>(WinQueryWindowTextLength(hwnd), 0)) + 1, '\0');
    const LONG length = WinQueryWindowText(hwnd, LONG(text.size()), text.data());
    text.resize(size_t(std::max<LONG>(length, 0)));
    return text;
  });
}

bool IsChecked(HWND hwndDlg, ULONG id) {
  return OnGuiValue<bool>([&] {
    QWidget* c = ControlOf(hwndDlg, id);
    if (auto* button = qobject_cast<QAbstractButton*>(c)) return button->isChecked();
    return c && WinSendMsg(HwndOf(c), BM_QUERYCHECK, MPARAM(0), MPARAM(0)) != MPARAM(0);
  });
}

bool IsEnabled(HWND hwndDlg, ULONG id) {
  return OnGuiValue<bool>([&] {
    QWidget* c = ControlOf(hwndDlg, id);
    return c && c->isEnabledTo(c->window());
  });
}

bool IsVisible(HWND hwndDlg, ULONG id) {
  return OnGuiValue<bool>([&] {
    QWidget* c = ControlOf(hwndDlg, id);
    return c && c->isVisible();
  });
}

ULONG FocusedId(HWND hwndDlg) {
  return OnGuiValue<ULONG>([&] {
    QWidget* root = WidgetOf(hwndDlg);
    if (!root) return ULONG(0);
    for (QWidget* w = root->window()->focusWidget(); w && w != root; w = w->parentWidget())
      if (HwndOf(w)) return ULONG(w->property("os2.id").toUInt());
    return ULONG(0);
  });
}

bool WaitForMessageBox(MessageBoxInfo* info, int msTimeout) {
  return WaitFor(
      [&] {
        QWidget* box = FindMessageBox();
        if (!box) return false;
        if (info) {
          info->text = box->property("os2.text").toString().toStdString();
          info->title = box->property("os2.title").toString().toStdString();
          info->style = box->property("os2.style").toUInt();
          info->owner = HWND(box->property("os2.owner").toUInt());
        }
        return true;
      },
      msTimeout);
}

bool WaitForFileDialog(int msTimeout) {
  return WaitFor([] { return OpenFileDialog() != nullptr; }, msTimeout);
}

bool Screenshot(HWND hwnd, const std::string& name) {
  return OnGuiValue<bool>([&] {
    QWidget* w = KeyWindow(hwnd);
    if (!w || !w->isVisible()) return false;
    const char* env = std::getenv("TARNVEL_SCREENSHOTS");
    const QString dir = env && *env ? QString::fromLocal8Bit(env) : QStringLiteral("screenshots");
    if (!QDir().mkpath(dir)) return false;
    return w->grab().save(QDir(dir).filePath(QString::fromStdString(name) + QStringLiteral(".png")), "PNG");
  });
}

}  // namespace os2test
