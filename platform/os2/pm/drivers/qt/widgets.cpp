#include "widgets.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QTimer>

#include <pmwin.h>
#include <xcb/xcb.h>

#include "qtdriver.h"

namespace os2pm::qt {

// WM_MOUSEMOVE comes whether a button is held or not.
PmWidget::PmWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd) {
  setMouseTracking(true);
}

void PmWidget::paintEvent(QPaintEvent* event) {
  if (Window* win = Find(hwnd_)) PaintNative(win, this, event->rect());
}

// Children are placed by the core; a top-level window the user or the window manager moved,
// sized or framed is reported.
void PmWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isWindow()) ReportGeometry(Find(hwnd_));
}

void PmWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (isWindow()) ReportGeometry(Find(hwnd_));
}

void PmWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (!isWindow()) return;
  if (event->type() == QEvent::WindowStateChange)
    NativeWindowState(hwnd_, isMinimized() ? SWP_MINIMIZE : isMaximized() ? SWP_MAXIMIZE : SWP_RESTORE);
  else if (event->type() == QEvent::ActivationChange && isActiveWindow())
    NativeActivated(hwnd_);
}

void PmWidget::closeEvent(QCloseEvent* event) {
  // The system menu's Close: the frame decides what closing means.
  event->ignore();
  Window* win = Find(hwnd_);
  if (win && win->kind == Kind::Frame && SysCommandAvailable(win, SC_CLOSE))
    WinPostMsg(hwnd_, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
}

namespace {

void PostClose(HWND hwnd) {
  Window* win = Find(hwnd);
  if (win && win->kind == Kind::Frame)
    WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

class ForeignDestroyFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
    // A widget that still has this native window did not destroy it itself.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* pm = dynamic_cast<PmWidget*>(w);
      if (pm && pm->testAttribute(Qt::WA_WState_Created) && pm->internalWinId() == gone) PostClose(pm->hwnd());
    }
    return false;
  }
};

}  // namespace

void WatchForeignDestroy() {
  static ForeignDestroyFilter* filter = nullptr;
  if (filter || QGuiApplication::platformName() != "xcb") return;
  filter = new ForeignDestroyFilter;
  qApp->installNativeEventFilter(filter);
}

void PmWidget::Mouse(ULONG msg, QMouseEvent* event) {
  Window* win = Find(hwnd_);
  if (!win || !PaintsItself(win)) {
    event->ignore();
    return;
  }
  // The pixel under the pointer, counted from the lower left.
  POINTL at = PmPoint(event->position().toPoint() + QPoint(0, 1), height());
  USHORT fs = 0;
  if (event->modifiers() & Qt::ShiftModifier) fs |= KC_SHIFT;
  if (event->modifiers() & Qt::ControlModifier) fs |= KC_CTRL;
  if (event->modifiers() & Qt::AltModifier) fs |= KC_ALT;
  RouteMouse(hwnd_, msg, at, fs);
}

namespace {

// Button 1 is the left button, 2 the right one, 3 the middle one; first the down message.
ULONG ButtonMessage(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return WM_BUTTON1DOWN;
    case Qt::RightButton: return WM_BUTTON2DOWN;
    case Qt::MiddleButton: return WM_BUTTON3DOWN;
    default: return 0;
  }
}

}  // namespace

void PmWidget::mousePressEvent(QMouseEvent* event) {
  if (ULONG down = ButtonMessage(event->button())) Mouse(down, event);
}

void PmWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (ULONG down = ButtonMessage(event->button())) Mouse(down + 1, event);
}

void PmWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (ULONG down = ButtonMessage(event->button())) Mouse(down + 2, event);
}

void PmWidget::mouseMoveEvent(QMouseEvent* event) { Mouse(WM_MOUSEMOVE, event); }

// Qt drops the pointer's events to a disabled widget; a window disabled itself (not by a
// disabled parent) leaves them to the core's hit test, which refuses them unless the window's
// own WM_HITTEST takes them.
bool PmWidget::event(QEvent* event) {
  const bool disabledItself = !isEnabled() && (isWindow() || !parentWidget() || parentWidget()->isEnabled());
  if (disabledItself) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: mousePressEvent(static_cast<QMouseEvent*>(event)); return true;
      case QEvent::MouseButtonRelease: mouseReleaseEvent(static_cast<QMouseEvent*>(event)); return true;
      case QEvent::MouseButtonDblClick: mouseDoubleClickEvent(static_cast<QMouseEvent*>(event)); return true;
      case QEvent::MouseMove: mouseMoveEvent(static_cast<QMouseEvent*>(event)); return true;
      default: break;
    }
  }
  return QWidget::event(event);
}

// The wheel scrolls a list box a line a step, as its scroll bar's arrows do; a sideways wheel
// scrolls it left and right.
void PmWidget::wheelEvent(QWheelEvent* event) {
  Window* win = Find(hwnd_);
  const int steps = event->angleDelta().y() / 40;  // three lines a notch of 120
  const int sideways = event->angleDelta().x() / 40;
  if (!win || win->kind != Kind::ListBox || (steps == 0 && sideways == 0)) {
    event->ignore();
    return;
  }
  const USHORT cmd = steps > 0 ? SB_LINEUP : SB_LINEDOWN;
  for (int i = 0; i < std::abs(steps); ++i) WinSendMsg(hwnd_, WM_VSCROLL, MPFROMSHORT(win->id), MPFROM2SHORT(0, cmd));
  const USHORT across = sideways > 0 ? SB_LINELEFT : SB_LINERIGHT;
  for (int i = 0; i < std::abs(sideways); ++i)
    WinSendMsg(hwnd_, WM_HSCROLL, MPFROMSHORT(win->id), MPFROM2SHORT(0, across));
}

void PmWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!isWindow()) return;
  // The window manager frames the window after it is mapped; then the outer rectangle
  // asked for is applied again with the real frame.
  HWND hwnd = hwnd_;
  auto reapply = [hwnd] {
    Window* win = Find(hwnd);
    QtWindow* q = QtOf(win);
    if (!q || !q->widget || !q->requestedOuter.isValid()) return;
    QWidget* w = q->widget;
    QRect outer = w->frameGeometry(), inner = w->geometry();
    QMargins now(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                 outer.bottom() - inner.bottom());
    if (now != q->usedMargins || outer != q->requestedOuter) ApplyOuterGeometry(win);
    ReportGeometry(win);
  };
  QTimer::singleShot(0, this, reapply);
  QTimer::singleShot(250, this, reapply);
}

}  // namespace os2pm::qt
