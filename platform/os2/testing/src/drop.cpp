// Files dropped as a file manager drops them: text/uri-list with file:// URLs, entering,
// moving over and dropped on the widget.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "driver.h"
#include <os2test.h>

namespace os2test {

bool Drop(HWND hwnd, ULONG idControl, const std::vector<std::string>& nativePaths) {
  return OnGuiValue<bool>([&] {
    QWidget* widget = idControl ? ControlOf(hwnd, idControl) : WidgetOf(hwnd);
    if (!widget) return false;
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : nativePaths) urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    const QPoint at = widget->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
  });
}

}  // namespace os2test
