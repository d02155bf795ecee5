// Anchor block, the message loop and the modal loops. The PM queue (os2pmq) is
// the queue: Qt's event queue carries only one wake-up event at a time, and the
// GUI thread drains PM messages in time-capped batches so repaints still happen.
#include <QApplication>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QGuiApplication>
#include <QThread>
#include <QTimerEvent>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "helphook.h"
#include "pmcore.h"
#include "pmqueue.h"
#include "window.h"

namespace os2pm {
namespace {

constexpr size_t kTakeCount = 512;
constexpr qint64 kBatchMs = 15;
// After a drain the GUI thread looks at the queue again this often, for as long as
// messages keep coming, so a steady stream from another thread needs no wake-ups.
constexpr int kLingerMs = 10;
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x2a1);

class Pump;

struct LoopState {
  std::deque<QMSG> ready;  // taken from the PM queue, not yet handed out
  bool getMsgWaiting = false;  // WinGetMsg is inside Qt's event processing
  bool quitPending = false;
  QMSG quitMsg{};
  Pump* pump = nullptr;
  std::atomic<bool> wakePosted{false};
  bool ownApp = false;
  HelpHandler helpHandler = nullptr;
};

LoopState& State() {
  static LoopState state;
  return state;
}

void ScheduleWake();
void Linger();

// Takes the next message for a live window, oldest first.
bool NextMessage(QMSG* out) {
  LoopState& s = State();
  for (;;) {
    if (s.ready.empty()) {
      os2pmq::TakeBatch(s.ready, kTakeCount);
      if (!s.ready.empty()) Linger();
    }
    if (s.ready.empty()) return false;
    QMSG m = s.ready.front();
    s.ready.pop_front();
    if (m.msg == WM_QUIT || Find(m.hwnd)) {
      *out = m;
      return true;
    }
  }
}

bool HasMessages() { return !State().ready.empty() || os2pmq::HasPending(); }

MRESULT Dispatch(const QMSG& m) { return WinSendMsg(m.hwnd, m.msg, m.mp1, m.mp2); }

// Dispatches queued messages for up to kBatchMs; WM_QUIT is kept for WinGetMsg.
void DispatchBatch() {
  LoopState& s = State();
  QElapsedTimer timer;
  timer.start();
  QMSG m;
  while (timer.elapsed() < kBatchMs && NextMessage(&m)) {
    if (m.msg == WM_QUIT) {
      if (!s.quitPending) {
        s.quitPending = true;
        s.quitMsg = m;
      }
      continue;
    }
    Dispatch(m);
  }
  if (HasMessages()) ScheduleWake();
}

class Pump : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kWakeEvent) return QObject::event(e);
    State().wakePosted.store(false);
    // WinGetMsg hands the messages out itself when it is the one waiting.
    if (State().getMsgWaiting) return true;
    DispatchBatch();
    return true;
  }

  void Linger() {
    if (linger_.isActive()) return;
    os2pmq::HoldWakes();
    linger_.start(kLingerMs, this);
  }

 protected:
  void timerEvent(QTimerEvent* e) override {
    if (e->timerId() != linger_.timerId()) return QObject::timerEvent(e);
    if (os2pmq::ReleaseWakes())
      linger_.stop();
    else
      ScheduleWake();
  }

 private:
  QBasicTimer linger_;
};

void Linger() {
  if (State().pump) State().pump->Linger();
}

void ScheduleWake() {
  LoopState& s = State();
  if (!s.pump) return;
  if (!s.wakePosted.exchange(true)) QCoreApplication::postEvent(s.pump, new QEvent(kWakeEvent));
}

void WakeFromQueue() { ScheduleWake(); }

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

bool EnsureApplication() {
  LoopState& s = State();
  if (!qApp) {
    if (!DisplayReachable()) return false;
    static int argc = 1;
    static char name[64];
    snprintf(name, sizeof name, "%s", program_invocation_short_name);
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    s.ownApp = true;
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  if (!s.pump) {
    s.pump = new Pump;
    os2pmq::SetWakeHook(WakeFromQueue);
    if (HasMessages()) ScheduleWake();
  }
  return true;
}

void RunModalLoop(const std::function<bool()>& done) {
  LoopState& s = State();
  bool savedWaiting = s.getMsgWaiting;
  s.getMsgWaiting = false;
  while (!done()) {
    if (HasMessages()) {
      DispatchBatch();
      if (done()) break;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
  }
  s.getMsgWaiting = savedWaiting;
}

ModalOwnerLock::ModalOwnerLock(HWND owner) {
  QWidget* w = WidgetFromHwnd(owner);
  if (!w) return;
  locked_ = HwndFromWidget(w->window());
  if (!locked_) return;
  // Disabled the platform's way, so that WinIsWindowEnabled tells it too.
  wasEnabled_ = WinIsWindowEnabled(locked_) && w->window()->isEnabled();
  if (wasEnabled_) WinEnableWindow(locked_, FALSE);
}

ModalOwnerLock::~ModalOwnerLock() {
  if (wasEnabled_) WinEnableWindow(locked_, TRUE);  // no-op when the owner has gone meanwhile
}

BOOL CallHelpHandler(HWND hwndActive, ULONG idWindow, ULONG idItem, bool fMenu) {
  HelpHandler handler = State().helpHandler;
  if (!handler) return FALSE;
  return handler(HelpRequest{hwndActive, idWindow, idItem, fMenu});
}

}  // namespace os2pm

using namespace os2pm;

void LxSetHelpHandler(HelpHandler handler) { State().helpHandler = handler; }

extern "C" {

HAB APIENTRY WinInitialize(ULONG) { return EnsureApplication() ? (HAB)1 : NULLHANDLE; }

BOOL APIENTRY WinTerminate(HAB hab) {
  if (!hab || !qApp) return FALSE;
  DestroyAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return TRUE;
}

HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG) { return hab && qApp ? (HMQ)1 : NULLHANDLE; }
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) { return hmq ? TRUE : FALSE; }

BOOL APIENTRY WinGetMsg(HAB, PQMSG pqmsg, HWND, ULONG, ULONG) {
  LoopState& s = State();
  if (!pqmsg || !OnGuiThread()) return FALSE;
  static QElapsedTimer sinceQt;
  if (!sinceQt.isValid()) sinceQt.start();
  for (;;) {
    if (s.quitPending) {
      s.quitPending = false;
      *pqmsg = s.quitMsg;
      return FALSE;
    }
    if (HasMessages()) {
      // A steady stream of posts must not starve Qt: let it paint between batches.
      if (sinceQt.elapsed() >= kBatchMs) {
        s.getMsgWaiting = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        s.getMsgWaiting = false;
        sinceQt.restart();
        continue;
      }
      QMSG m;
      if (NextMessage(&m)) {
        *pqmsg = m;
        return m.msg != WM_QUIT;
      }
      continue;
    }
    s.getMsgWaiting = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    s.getMsgWaiting = false;
    sinceQt.restart();
  }
}

BOOL APIENTRY WinPeekMsg(HAB, PQMSG pqmsg, HWND, ULONG, ULONG, ULONG fl) {
  LoopState& s = State();
  if (!pqmsg || !OnGuiThread()) return FALSE;
  if (s.quitPending) {
    *pqmsg = s.quitMsg;
    if (fl & PM_REMOVE) s.quitPending = false;
    return TRUE;
  }
  QMSG m;
  if (!NextMessage(&m)) return FALSE;
  *pqmsg = m;
  if (!(fl & PM_REMOVE)) s.ready.push_front(m);
  return TRUE;
}

MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg) return 0;
  return Dispatch(*pqmsg);
}

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (qApp && !OnGuiThread()) {
    if (!State().pump) return 0;
    // A send from another thread runs on the GUI thread and waits for it.
    MRESULT result = 0;
    QMetaObject::invokeMethod(
        State().pump, [&] { result = WinSendMsg(hwnd, msg, mp1, mp2); }, Qt::BlockingQueuedConnection);
    return result;
  }
  Window* win = Find(hwnd);
  if (!win) return 0;
  if (win->proc) return win->proc(hwnd, msg, mp1, mp2);
  switch (win->kind) {
    case Kind::Frame:
      return FrameProc(hwnd, msg, mp1, mp2);
    case Kind::Menu:
      return MenuProc(win, msg, mp1, mp2);
    case Kind::Static:
    case Kind::Button:
    case Kind::Entry:
    case Kind::Combo:
      return ControlProc(win, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinSendMsg(WinWindowFromID(hwndDlg, idItem), msg, mp1, mp2);
}

MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  (void)mp2;
  Window* win = Find(hwnd);
  if (!win) return 0;
  switch (msg) {
    case WM_CLOSE:
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      return 0;
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      WinEndPaint(hps);
      return 0;
    }
    case WM_HELP: {
      // The help request belongs to the frame the window sits in.
      Window* frame = win;
      while (frame && frame->kind != Kind::Frame) frame = Find(frame->parent);
      if (!frame) frame = win;
      return (MRESULT)(uintptr_t)CallHelpHandler(frame->hwnd, frame->id, SHORT1FROMMP(mp1), false);
    }
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_INITMENU:
    default:
      return 0;
  }
}

}  // extern "C"
