#include "widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include "pmwin.h"

namespace os2pm {

PmWidget::PmWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd) {}

void PmWidget::paintEvent(QPaintEvent* event) {
  if (Window* win = Find(hwnd_)) PaintWindow(win, this, event->rect());
}

void PmWidget::resizeEvent(QResizeEvent* event) {
  Window* win = Find(hwnd_);
  if (!win) return;
  EnsureBacking(win);
  if (win->kind == Kind::Frame) LayoutFrame(win);
  if (win->kind == Kind::Client) {
    QSize old = event->oldSize().isValid() ? event->oldSize() : QSize(0, 0);
    if (win->classStyle & CS_SIZEREDRAW)
      win->invalid = QRegion(rect());
    else
      win->invalid += QRegion(rect()) - QRegion(0, height() - old.height(), old.width(), old.height());
    WinSendMsg(hwnd_, WM_SIZE, MPFROM2SHORT(old.width(), old.height()), MPFROM2SHORT(width(), height()));
  }
}

void PmWidget::closeEvent(QCloseEvent* event) {
  // The system menu's Close: the frame decides what closing means.
  event->ignore();
  Window* win = Find(hwnd_);
  if (win && win->kind == Kind::Frame) WinPostMsg(hwnd_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
}

void PmWidget::keyPressEvent(QKeyEvent* event) {
  Window* win = Find(hwnd_);
  if (win && win->kind == Kind::Frame && FrameKeyPress(win, event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PmWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!isWindow()) return;
  // The window manager frames the window after it is mapped; then the outer rectangle
  // asked for is applied again with the real frame.
  HWND hwnd = hwnd_;
  auto reapply = [hwnd] {
    Window* win = Find(hwnd);
    if (!win || !win->widget || !win->requestedOuter.isValid()) return;
    QWidget* w = win->widget;
    QRect outer = w->frameGeometry(), inner = w->geometry();
    QMargins now(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                 outer.bottom() - inner.bottom());
    if (now != win->usedMargins || outer != win->requestedOuter) ApplyOuterGeometry(win);
  };
  QTimer::singleShot(0, this, reapply);
  QTimer::singleShot(250, this, reapply);
}

}  // namespace os2pm
