// The script thread and its calls into the GUI thread.
#include <QApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "driver.h"
#include "os2test.h"
#include "pmcore.h"

namespace os2test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(5);

void Wake() { QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection); }

}  // namespace

bool OnGuiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

void RunScript(std::function<void()> script, std::function<void()> gui) {
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread scriptThread([&] {
    try {
      script();
    } catch (...) {
      failure = std::current_exception();
    }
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
