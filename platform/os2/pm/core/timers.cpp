// A clock thread sleeps until the next deadline and wakes the driver's event loop; the loop
// on the window's thread takes the WM_TIMER. Deadlines move only when a message is taken, so
// a loop that is busy for many intervals gets one WM_TIMER, not a backlog.
#include "timers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "driver.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  HWND hwnd;
  ULONG id;
  std::chrono::milliseconds interval;
  Clock::time_point due;
  bool signalled = false;  // the loop was woken for this deadline
};

class TimerTable {
 public:
  ULONG Start(HWND hwnd, ULONG id, ULONG ms) {
    std::lock_guard hold(lock_);
    if (!hwnd) id = NextQueueId();
    const auto interval = std::chrono::milliseconds(ms);
    Timer* t = FindLocked(hwnd, id);
    if (!t) t = &timers_.emplace_back(Timer{hwnd, id, interval, {}});
    t->interval = interval;
    t->due = Clock::now() + interval;
    t->signalled = false;
    if (!clock_) {
      clock_ = true;
      std::thread([this] { Run(); }).detach();
    }
    changed_.notify_all();
    return id;
  }

  bool Stop(HWND hwnd, ULONG id) {
    std::lock_guard hold(lock_);
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->hwnd == hwnd && it->id == id) {
        timers_.erase(it);
        return true;
      }
    }
    return false;
  }

  // hwnd's timers, or with all every timer, queue timers too.
  void Forget(HWND hwnd, bool all) {
    std::lock_guard hold(lock_);
    std::erase_if(timers_, [&](const Timer& t) { return all || (hwnd && t.hwnd == hwnd); });
    changed_.notify_all();
  }

  bool Take(const MsgFilter& filter, bool remove, QMSG* out) {
    std::lock_guard hold(lock_);
    const Clock::time_point now = Clock::now();
    Timer* best = nullptr;
    for (auto it = timers_.begin(); it != timers_.end();) {
      // Handles are never reused: the timers of a window that went go with it.
      if (it->hwnd && !Find(it->hwnd)) {
        it = timers_.erase(it);
        continue;
      }
      QMSG m{it->hwnd, WM_TIMER, MPFROMSHORT(it->id), MPVOID, 0, {0, 0}, 0};
      if (it->due <= now && filter.Passes(m) && (!best || it->due < best->due)) best = &*it;
      ++it;
    }
    if (!best) return false;
    *out = QMSG{best->hwnd, WM_TIMER, MPFROMSHORT(best->id), MPVOID, 0, {0, 0}, 0};
    if (remove) {
      best->due = now + best->interval;
      best->signalled = false;
      changed_.notify_all();
    }
    return true;
  }

  bool AnyDue() {
    std::lock_guard hold(lock_);
    const Clock::time_point now = Clock::now();
    for (const Timer& t : timers_)
      if (t.due <= now) return true;
    return false;
  }

 private:
  Timer* FindLocked(HWND hwnd, ULONG id) {
    for (Timer& t : timers_)
      if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
  }

  // Ids of queue timers (no window) count down from the top of the application's range.
  ULONG NextQueueId() {
    for (;;) {
      if (--nextQueueId_ == 0) nextQueueId_ = TID_USERMAX;
      if (!FindLocked(NULLHANDLE, nextQueueId_)) return nextQueueId_;
    }
  }

  void Run() {
    std::unique_lock hold(lock_);
    for (;;) {
      Timer* next = nullptr;
      for (Timer& t : timers_)
        if (!t.signalled && (!next || t.due < next->due)) next = &t;
      if (!next) {
        changed_.wait(hold);
        continue;
      }
      const Clock::time_point due = next->due;
      if (Clock::now() < due) {
        changed_.wait_until(hold, due);
        continue;  // the table may have changed meanwhile
      }
      next->signalled = true;
      hold.unlock();
      Driver().Wake();
      hold.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Timer> timers_;
  ULONG nextQueueId_ = TID_USERMAX + 1;
  bool clock_ = false;
};

TimerTable& Timers() {
  static TimerTable* table = new TimerTable;  // its clock thread outlives static destruction
  return *table;
}

bool InRange(ULONG msg, ULONG first, ULONG last) {
  if (first == 0 && last == 0) return true;
  if (first <= last) return msg >= first && msg <= last;
  // A reversed range leaves out the messages between the two.
  return msg >= first || msg <= last;
}

bool IsSelfOrDescendant(HWND hwnd, HWND ancestor) {
  for (int depth = 0; hwnd && depth < 64; ++depth) {
    if (hwnd == ancestor) return true;
    Window* win = Find(hwnd);
    if (!win) return false;
    hwnd = win->parent;
  }
  return false;
}

}  // namespace

bool MsgFilter::Passes(const QMSG& m) const {
  if (!InRange(m.msg, first, last)) return false;
  return !hwnd || (m.hwnd && IsSelfOrDescendant(m.hwnd, hwnd));
}

bool TakeTimerMessage(const MsgFilter& filter, bool remove, QMSG* out) { return Timers().Take(filter, remove, out); }
bool TimerDue() { return Timers().AnyDue(); }
void ForgetTimers(HWND hwnd) { Timers().Forget(hwnd, false); }
void StopAllTimers() { Timers().Forget(NULLHANDLE, true); }

}  // namespace os2pm

using namespace os2pm;

namespace os2pm {

ULONG StartSystemTimer(HWND hwnd, ULONG id, ULONG ms) { return Timers().Start(hwnd, id, ms); }
void StopSystemTimer(HWND hwnd, ULONG id) { Timers().Stop(hwnd, id); }

}  // namespace os2pm

extern "C" {

ULONG APIENTRY WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  if (RefusedOffWindowThread() || !OnGuiThread()) return 0;
  if (hwnd) {
    Window* win = Find(hwnd);
    if (!win || idTimer == 0 || idTimer > TID_USERMAX) return 0;
  }
  return Timers().Start(hwnd, idTimer, dtTimeout);
}

BOOL APIENTRY WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  if (RefusedOffWindowThread() || !OnGuiThread()) return FALSE;
  return Timers().Stop(hwnd, idTimer) ? TRUE : FALSE;
}

}  // extern "C"
