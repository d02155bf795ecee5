#include "pmqueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <time.h>

#include <os2lx.h>

namespace os2pmq {
namespace {

enum class Kind { WindowServices, QueueWindow };

// Milliseconds since the system started, ticking with the system timer, as the platform's
// message times do. The coarse clock is read from memory the kernel keeps; the precise one
// costs most of a post.
ULONG MsgTime() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<ULONG>(int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

class Queue {
 public:
  HWND Register(Kind kind) {
    std::lock_guard lock(mutex_);
    HWND hwnd = nextHandle_++;
    windows_.emplace(hwnd, kind);
    return hwnd;
  }

  bool Unregister(HWND hwnd, Kind kind) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second != kind) return false;
    windows_.erase(it);
    lastPosted_ = NULLHANDLE;
    return true;
  }

  bool IsRegistered(HWND hwnd) {
    std::lock_guard lock(mutex_);
    return windows_.count(hwnd) != 0;
  }

  bool Post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool toQueue = false) {
    QMSG qmsg{hwnd, msg, mp1, mp2, MsgTime(), {0, 0}, 0};
    bool wake = false;
    bool wakeTaker = false;
    bool failed = false;
    {
      std::lock_guard lock(mutex_);
      // A worker posts to one window over and over: its kind is looked up once.
      if (hwnd == NULLHANDLE) {
        // No window: the calling thread's queue, and only the window thread has one.
        failed = !toQueue && std::this_thread::get_id() != hookThread_;
        lastPosted_ = NULLHANDLE;
        lastPostedKind_ = Kind::WindowServices;
      } else if (hwnd != lastPosted_) {
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) {
          failed = true;
        } else {
          lastPosted_ = hwnd;
          lastPostedKind_ = it->second;
        }
      }
      if (failed) {
        // handled below, outside the lock
      } else if (lastPostedKind_ == Kind::QueueWindow) {
        queueWindowMsgs_.push_back(qmsg);
        wakeTaker = takersWaiting_ != 0;
      } else {
        pmMsgs_.push_back(qmsg);
        postedSince_ = true;
        if (pmMsgs_.size() > peak_) peak_ = pmMsgs_.size();
        if (!wakeOutstanding_) {
          wakeOutstanding_ = true;
          wake = true;
        } else if (held_ && std::this_thread::get_id() == hookThread_) {
          wake = true;  // the consumer's own posts must not wait for the hold to end
        }
      }
    }
    if (failed) {
      if (ErrorHook hook = errorHook_.load(std::memory_order_acquire)) hook(PMERR_INVALID_HWND);
      return false;
    }
    // Woken after the lock is released, the taker does not wake only to block on it.
    if (wakeTaker) queueWindowReady_.notify_one();
    if (wake) {
      if (WakeHook hook = hook_.load(std::memory_order_acquire)) hook();
    }
    return true;
  }

  bool TakePostedSince() {
    std::lock_guard lock(mutex_);
    const bool posted = postedSince_;
    postedSince_ = false;
    return posted;
  }

  void SetErrorHook(ErrorHook hook) { errorHook_.store(hook, std::memory_order_release); }

  bool TakeBatch(std::deque<QMSG>& out, size_t maxCount) {
    std::lock_guard lock(mutex_);
    size_t taken = 0;
    // Runs of messages for one window (a worker's posts) are checked once per run.
    HWND live = NULLHANDLE;
    while (taken < maxCount && !pmMsgs_.empty()) {
      const QMSG& front = pmMsgs_.front();
      // A message with no window is the queue's own and always live.
      if (front.hwnd == NULLHANDLE || front.hwnd == live || windows_.count(front.hwnd)) {
        live = front.hwnd;
        out.push_back(front);
        ++taken;
      }
      pmMsgs_.pop_front();
    }
    if (pmMsgs_.empty() && !held_) wakeOutstanding_ = false;
    return !pmMsgs_.empty();
  }

  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
    wakeOutstanding_ = true;
  }

  bool Release() {
    std::lock_guard lock(mutex_);
    // Checking and releasing under one lock leaves no gap: an earlier post keeps the hold, a later
    // one calls the hook.
    if (!pmMsgs_.empty()) return false;
    held_ = false;
    wakeOutstanding_ = false;
    return true;
  }

  bool TakeQueueWindowMsg(QMSG* pqmsg, ULONG msTimeout) {
    std::unique_lock lock(mutex_);
    // The deadline is fixed once, so spurious wake-ups and dropped messages do not lengthen the
    // wait. A timeout of 0 still scans the channel first.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
    for (;;) {
      while (!queueWindowMsgs_.empty()) {
        QMSG front = queueWindowMsgs_.front();
        queueWindowMsgs_.pop_front();
        if (windows_.count(front.hwnd)) {
          *pqmsg = front;
          return true;
        }
      }
      ++takersWaiting_;
      const std::cv_status status = queueWindowReady_.wait_until(lock, deadline);
      --takersWaiting_;
      if (status == std::cv_status::timeout && queueWindowMsgs_.empty()) return false;
    }
  }

  bool HasPending() {
    std::lock_guard lock(mutex_);
    return !pmMsgs_.empty();
  }
  size_t Pending() {
    std::lock_guard lock(mutex_);
    return pmMsgs_.size();
  }
  size_t Peak() {
    std::lock_guard lock(mutex_);
    return peak_;
  }
  void ResetPeak() {
    std::lock_guard lock(mutex_);
    // The peak restarts from the current backlog, so it is never below the present length.
    peak_ = pmMsgs_.size();
  }
  void SetHook(WakeHook hook) {
    {
      std::lock_guard lock(mutex_);
      // Post compares its caller with this id, so the hook has to be set from the consuming
      // thread.
      hookThread_ = std::this_thread::get_id();
    }
    hook_.store(hook, std::memory_order_release);
  }

 private:
  std::mutex mutex_;
  std::condition_variable queueWindowReady_;
  std::unordered_map<HWND, Kind> windows_;
  HWND lastPosted_ = NULLHANDLE;  // a registered window, and its kind, or none
  Kind lastPostedKind_ = Kind::WindowServices;
  // Handles below this value are the predefined ones (HWND_DESKTOP, HWND_OBJECT, ...).
  HWND nextHandle_ = 0x10000;
  std::deque<QMSG> pmMsgs_;
  std::deque<QMSG> queueWindowMsgs_;
  bool wakeOutstanding_ = false;
  bool held_ = false;
  std::thread::id hookThread_;
  size_t takersWaiting_ = 0;  // LxTakePostedMsg callers blocked on queueWindowReady_
  size_t peak_ = 0;
  bool postedSince_ = false;
  std::atomic<WakeHook> hook_{nullptr};
  std::atomic<ErrorHook> errorHook_{nullptr};
};

Queue& TheQueue() {
  static Queue* queue = new Queue;  // never destroyed: other threads may post during exit
  return *queue;
}

}  // namespace

ULONG MessageTime() { return MsgTime(); }

HWND RegisterWindow() { return TheQueue().Register(Kind::WindowServices); }
void UnregisterWindow(HWND hwnd) { TheQueue().Unregister(hwnd, Kind::WindowServices); }
bool IsRegistered(HWND hwnd) { return TheQueue().IsRegistered(hwnd); }
void SetWakeHook(WakeHook hook) { TheQueue().SetHook(hook); }
void SetErrorHook(ErrorHook hook) { TheQueue().SetErrorHook(hook); }
bool PostToQueue(ULONG msg, MPARAM mp1, MPARAM mp2) { return TheQueue().Post(NULLHANDLE, msg, mp1, mp2, true); }
bool TakePostedSince() { return TheQueue().TakePostedSince(); }
bool TakeBatch(std::deque<QMSG>& out, size_t maxCount) { return TheQueue().TakeBatch(out, maxCount); }
void HoldWakes() { TheQueue().Hold(); }
bool ReleaseWakes() { return TheQueue().Release(); }
bool HasPending() { return TheQueue().HasPending(); }
size_t PendingCount() { return TheQueue().Pending(); }
size_t PeakPendingCount() { return TheQueue().Peak(); }
void ResetPeakPendingCount() { TheQueue().ResetPeak(); }

}  // namespace os2pmq

extern "C" {

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return os2pmq::TheQueue().Post(hwnd, msg, mp1, mp2) ? TRUE : FALSE;
}

HWND APIENTRY LxCreateQueueWindow(VOID) { return os2pmq::TheQueue().Register(os2pmq::Kind::QueueWindow); }

BOOL APIENTRY LxDestroyQueueWindow(HWND hwnd) {
  return os2pmq::TheQueue().Unregister(hwnd, os2pmq::Kind::QueueWindow) ? TRUE : FALSE;
}

BOOL APIENTRY LxTakePostedMsg(struct _QMSG* pqmsg, ULONG msTimeout) {
  if (!pqmsg) return FALSE;
  return os2pmq::TheQueue().TakeQueueWindowMsg(pqmsg, msTimeout) ? TRUE : FALSE;
}

}  // extern "C"
