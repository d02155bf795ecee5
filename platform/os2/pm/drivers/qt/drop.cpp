// Files and folders dropped from a file manager: a drag of local files is taken by any PM
// window (an entry field too, which would otherwise paste the names as text), and once the
// native drop is over the dialog or frame it landed on gets WM_DROPFILES. What the window
// does with it is its own affair; a single name that has no drive-letter form is refused here,
// as the file dialog refuses it.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <cstring>

#include <bseerr.h>
#include "qtdriver.h"
#include <pmwin.h>

namespace os2pm::qt {
namespace {

// The native names of a drag that carries local files only; empty for any other drag.
QStringList LocalFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    files.append(url.toLocalFile());
  }
  return files;
}

// The PM window a widget belongs to: its own, or that of the nearest widget above it that has one.
HWND PmWindowOf(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (Window* win = FindByWidget(w)) return win->hwnd;
  return NULLHANDLE;
}

void SendDrop(HWND hwndWindow, HWND hwndTarget, const QStringList& files) {
  if (!WinIsWindow(NULLHANDLE, hwndWindow)) return;
  DROPFILES drop{};
  drop.cb = sizeof drop;
  drop.hwndTarget = WinIsWindow(NULLHANDLE, hwndTarget) ? hwndTarget : hwndWindow;
  for (const QString& file : files) ++(QFileInfo(file).isDir() ? drop.cDirectories : drop.cFiles);
  if (files.size() == 1) {
    const APIRET rc = DriveLetterName(QFileInfo(files.first()).absoluteFilePath(), drop.szFullFile, sizeof drop.szFullFile);
    if (rc != NO_ERROR) {
      CHAR title[256] = "";
      WinQueryWindowText(hwndWindow, sizeof title, title);
      WinMessageBox(HWND_DESKTOP, hwndWindow, RefusedNameText(rc), title, 0, MB_OK | MB_ERROR);
      return;
    }
  }
  WinSendMsg(hwndWindow, WM_DROPFILES, MPFROMP(&drop), MPVOID);
}

class DropFilter final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (LocalFiles(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = LocalFiles(drop->mimeData());
        auto* widget = qobject_cast<QWidget*>(watched);
        if (files.isEmpty() || !widget) return false;
        drop->acceptProposedAction();
        // The window may ask the user something: not while the file manager waits for the drop.
        const HWND hwndWindow = PmWindowOf(widget->window());
        const HWND hwndTarget = PmWindowOf(widget);
        QMetaObject::invokeMethod(
            qApp, [=] { SendDrop(hwndWindow, hwndTarget, files); }, Qt::QueuedConnection);
        return true;
      }
      default:
        return false;
    }
  }
};

}  // namespace

void WatchDrops(QWidget* widget) {
  static DropFilter filter;
  widget->setAcceptDrops(true);
  widget->installEventFilter(&filter);
}

}  // namespace os2pm::qt
