// The script thread and its calls into the GUI thread.
#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "driver.h"
#include <os2test.h>
#include "pmcore.h"
#include "pmqt.h"
#include <pmwin.h>

namespace os2test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(5);

void Wake() { QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection); }

// How long gui() may go on after the script; OS2TEST_GRACE_MS overrides it (for the driver's tests).
std::chrono::milliseconds GuiGrace() {
  const char* env = std::getenv("OS2TEST_GRACE_MS");
  return std::chrono::milliseconds(env && *env ? std::atol(env) : 10000);
}
constexpr auto kUnwindLimit = std::chrono::seconds(5);

// Closes the window on top of the modal stack (or, with none, asks the frames to close), so that a
// script that failed half way leaves no modal loop waiting for a user.
void CloseTopWindow() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    const HWND hwnd = HwndOf(modal);
    if (modal->property("os2.dialog").toBool() && hwnd)
      WinDismissDlg(hwnd, DID_ERROR);
    else if (modal->objectName() == QLatin1String("os2.messagebox"))
      modal->hide();  // the box answers MBID_ERROR
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    return;
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const HWND hwnd = HwndOf(w);
    if (!hwnd || !w->isVisible()) continue;
    if (w->property("os2.dialog").toBool())
      WinDismissDlg(hwnd, DID_ERROR);
    else if (w->property("os2.class").toString() == QLatin1String("#1"))
      WinPostMsg(hwnd, WM_CLOSE, MPARAM(0), MPARAM(0));
  }
}

// After the script: gui() should return soon. If it does not, its windows are closed one by one;
// if even that does not end it, the process stops rather than hang the test run.
void AwaitGui(const std::atomic<bool>& guiReturned) {
  const auto start = Clock::now();
  const auto grace = GuiGrace();
  while (!guiReturned && Clock::now() - start < grace) std::this_thread::sleep_for(kPollInterval);
  if (guiReturned) return;
  std::fprintf(stderr, "os2test: the GUI thread is still busy %lld ms after the script ended; closing its windows\n",
               (long long)grace.count());
  const auto unwind = Clock::now();
  while (!guiReturned && Clock::now() - unwind < kUnwindLimit) {
    PostToGui(CloseTopWindow);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!guiReturned) {
    std::fprintf(stderr, "os2test: the GUI thread does not return; stopping\n");
    std::abort();
  }
}

}  // namespace

bool OnGuiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

void RunScript(std::function<void()> script, std::function<void()> gui) {
  std::atomic<bool> done{false}, guiReturned{false};
  std::exception_ptr failure;
  std::thread scriptThread([&] {
    try {
      script();
    } catch (...) {
      failure = std::current_exception();
    }
    AwaitGui(guiReturned);
    done = true;
    Wake();
  });
  std::exception_ptr guiFailure;
  if (gui) {
    try {
      gui();
    } catch (...) {
      guiFailure = std::current_exception();
    }
  }
  guiReturned = true;
  // The script may still be waiting for the GUI thread after gui() has returned.
  os2pm::RunModalLoop([&done] { return done.load(); });
  scriptThread.join();
  if (failure) std::rethrow_exception(failure);
  if (guiFailure) std::rethrow_exception(guiFailure);
}

void OnGui(std::function<void()> fn) {
  if (!qApp || OnGuiThread()) {
    fn();
    return;
  }
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        try {
          fn();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

void PostToGui(std::function<void()> fn) {
  QMetaObject::invokeMethod(qApp, [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

bool WaitFor(std::function<bool()> condOnGui, int msTimeout) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(msTimeout);
  if (OnGuiThread()) {
    // Called from the GUI thread itself: keep the queues running while polling.
    bool met = condOnGui();
    if (met) return true;
    QTimer tick;
    tick.start(int(kPollInterval.count()));
    os2pm::RunModalLoop([&] { return (met = condOnGui()) || Clock::now() >= deadline; });
    return met;
  }
  for (;;) {
    if (OnGuiValue<bool>(condOnGui)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool RunUserAction(std::function<bool()> action) {
  if (OnGuiThread()) return action();

  // The action may enter a modal loop (a click that opens a box) and then returns only when the script
  // has answered it. The script goes on as soon as the action has finished or the GUI thread is seen
  // handling events under it for a while: events posted after the action run only inside it when a
  // loop of its own is running.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false, result = false, pinged = false;
    std::exception_ptr failure;
  };
  auto state = std::make_shared<State>();
  PostToGui([state, action = std::move(action)] {
    bool result = false;
    std::exception_ptr failure;
    try {
      result = action();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(state->mutex);
    state->done = true;
    state->result = result;
    state->failure = failure;
    state->changed.notify_all();
  });

  constexpr auto kNestedAfter = std::chrono::milliseconds(40);
  std::optional<Clock::time_point> firstPing;
  for (;;) {
    PostToGui([state] {
      std::lock_guard lock(state->mutex);
      state->pinged = true;
      state->changed.notify_all();
    });
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return state->done || state->pinged; });
    if (state->done) {
      if (state->failure) std::rethrow_exception(state->failure);
      return state->result;
    }
    state->pinged = false;
    const auto now = Clock::now();
    if (!firstPing) firstPing = now;
    if (now - *firstPing >= kNestedAfter) return true;  // running a loop of its own
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace os2test

// Every test that runs a script links this file. Fontconfig keeps its caches for the life of the
// process, which the leak checker of sanitizer builds would report at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
