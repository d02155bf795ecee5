// Qt's event loop under the PM queue: Qt's event queue carries at most one wake-up event
// at a time; after a drain the driver holds the queue's wake-ups and looks again every
// 10 ms for as long as messages keep coming.
#include <QApplication>
#include <QBasicTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QThread>
#include <QTimerEvent>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "accessible.h"
#include "widgets.h"
#include "pmqueue.h"
#include "qtdriver.h"

namespace os2pm::qt {
namespace {

constexpr int kLingerMs = 10;
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x2a1);

class Pump : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kWakeEvent) return QObject::event(e);
    wakePosted.store(false);
    DispatchPosted();
    return true;
  }

  void StartLinger() {
    if (linger_.isActive()) return;
    os2pmq::HoldWakes();
    linger_.start(kLingerMs, this);
  }

  std::atomic<bool> wakePosted{false};

 protected:
  void timerEvent(QTimerEvent* e) override {
    if (e->timerId() != linger_.timerId()) return QObject::timerEvent(e);
    if (os2pmq::ReleaseWakes())
      linger_.stop();
    else
      Wake();
  }

 private:
  QBasicTimer linger_;
};

Pump*& ThePump() {
  static Pump* pump = nullptr;
  return pump;
}

// Qt aborts when its platform cannot start; find out first whether it can.
bool DisplayReachable() {
  QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  int sep = platform.indexOf(':');
  if (sep >= 0) platform.truncate(sep);
  sep = platform.indexOf(';');
  if (sep >= 0) platform.truncate(sep);
  if (platform == "offscreen" || platform == "minimal" || platform == "vnc" || platform == "eglfs" ||
      platform == "linuxfb")
    return true;
  if (platform == "wayland") return !qgetenv("WAYLAND_DISPLAY").isEmpty();
  QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty()) {
    // Without X, Qt would pick Wayland only if its plugin is there.
    if (platform.isEmpty() && !qgetenv("WAYLAND_DISPLAY").isEmpty())
      return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/libqwayland-generic.so");
    return false;
  }
  if (!display.startsWith(':')) return true;  // a remote display: let Qt try
  int number = atoi(display.constData() + 1);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%d", number);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (!ok) {
    // The abstract socket of the same display.
    sockaddr_un abstractAddr{};
    abstractAddr.sun_family = AF_UNIX;
    int len = snprintf(abstractAddr.sun_path + 1, sizeof abstractAddr.sun_path - 1, "/tmp/.X11-unix/X%d", number);
    ok = ::connect(fd, reinterpret_cast<sockaddr*>(&abstractAddr), offsetof(sockaddr_un, sun_path) + 1 + len) == 0;
  }
  close(fd);
  return ok;
}

}  // namespace

size_t& WidgetsToDelete() {
  static size_t count = 0;
  return count;
}

bool Init() {
  if (!qApp) {
    if (!DisplayReachable()) return false;
    static int argc = 1;
    static char name[64];
    snprintf(name, sizeof name, "%s", program_invocation_short_name);
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  InstallAccessibility();
  WatchForeignDestroy();
  if (!ThePump()) {
    ThePump() = new Pump;
    // The keyboard focus the user moves is the core's focus window; a window of the driver's
    // own (a message box, the help window) taking the keyboard leaves it where it was.
    QObject::connect(qApp, &QApplication::focusChanged, ThePump(), [](QWidget*, QWidget* now) {
      HWND hwnd = NULLHANDLE;
      for (QWidget* w = now; w && !hwnd; w = w->isWindow() ? nullptr : w->parentWidget()) hwnd = HwndFromWidget(w);
      if (hwnd) NativeFocusChanged(hwnd);
    });
  }
  return true;
}

// Widgets of destroyed windows are deleted later (a window may go from inside one of its own
// widget's signals). Qt deletes such widgets only when an event loop it runs returns, and this
// layer runs none: they go here, when the program's loop waits, or they would stay for good.
void Collect() {
  if (WidgetsToDelete() == 0) return;
  WidgetsToDelete() = 0;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Terminate() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

bool IsGuiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

void ProcessEvents(bool wait) {
  // The widgets of destroyed windows go through deleteLater. Qt deletes them once the event
  // loop or event handler that was running when they were destroyed has returned; a window
  // destroyed outside any (a dialog of WinDlgBox called from WinDispatchMsg) would wait for a
  // return that never comes and keep its widgets and their backing store for good. Called
  // from no event processing of ours, no Qt handler is running: they can all go now.
  static int depth = 0;
  if (depth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  struct Nesting {
    Nesting() { ++depth; }
    ~Nesting() { --depth; }
  } nesting;
  QCoreApplication::processEvents(wait ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                       : QEventLoop::AllEvents);
}

void Wake() {
  Pump* pump = ThePump();
  if (!pump) return;
  if (!pump->wakePosted.exchange(true)) QCoreApplication::postEvent(pump, new QEvent(kWakeEvent));
}

void Linger() {
  if (Pump* pump = ThePump()) pump->StartLinger();
}

void RunOnGuiThread(const std::function<void()>& fn) {
  if (Pump* pump = ThePump()) QMetaObject::invokeMethod(pump, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

}  // namespace os2pm::qt
