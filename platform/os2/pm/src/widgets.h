// The widget behind every window the services draw themselves (frames, client
// windows of registered classes, static controls): it shows the backing image and
// turns Qt's events into PM messages.
#ifndef OS2PM_WIDGETS_H
#define OS2PM_WIDGETS_H

#include <QWidget>

#include "window.h"

namespace os2pm {

class PmWidget : public QWidget {
 public:
  PmWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags = {});
  HWND hwnd() const { return hwnd_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  HWND hwnd_;
};

}  // namespace os2pm

#endif
