// The widget behind every window the services draw themselves (frames, client windows of
// registered classes, static controls): it shows the backing pixels and turns Qt's events
// into PM messages.
#ifndef OS2PM_WIDGETS_H
#define OS2PM_WIDGETS_H

#include <QWidget>

#include <os2def.h>

namespace os2pm::qt {

class PmWidget : public QWidget {
 public:
  PmWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags = {});
  HWND hwnd() const { return hwnd_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Mouse(ULONG msg, QMouseEvent* event);
  HWND hwnd_;
};

// A frame's native window destroyed by another program is taken as a request to close the
// frame, as the window manager's Close is: the program goes on without a window otherwise.
void WatchForeignDestroy();

}  // namespace os2pm::qt

#endif
