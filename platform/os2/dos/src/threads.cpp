// Threads: real threads with small numbers, ended by DosExit, waited for by DosWaitThread.
#include <bsedos.h>
#include <os2lx.h>

#include "util.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace os2dos {
namespace {

constexpr TID kMainThread = 1;
// Small stack requests are raised to this: text formatting alone needs more than 4 KiB.
constexpr size_t kMinimumStack = 1024 * 1024;

thread_local TID tlsCurrentTid = 0;

TID CurrentTid() {
  if (tlsCurrentTid == 0 && ::syscall(SYS_gettid) == ::getpid()) tlsCurrentTid = kMainThread;
  return tlsCurrentTid;
}

class ThreadTable {
 public:
  static ThreadTable& Instance() {
    static ThreadTable* table = new ThreadTable;  // never destroyed: other threads may call during exit
    return *table;
  }

  TID Reserve() {
    std::lock_guard lock(mutex_);
    while (running_.count(next_) || next_ <= kMainThread) ++next_;
    const TID tid = next_++;
    running_.insert({tid, true});
    return tid;
  }

  void Unreserve(TID tid) {
    std::lock_guard lock(mutex_);
    running_.erase(tid);
  }

  void Finished(TID tid) {
    std::lock_guard lock(mutex_);
    running_.erase(tid);
    lastFinished_ = tid;
    ++generation_;
    ended_.notify_all();
  }

  APIRET Wait(TID* ptid, bool wait) {
    std::unique_lock lock(mutex_);
    const TID tid = *ptid;
    if (tid == CurrentTid() && tid != 0) return ERROR_INVALID_THREADID;
    if (tid != 0) {
      // A thread that has ended, or never ran, is not waited for.
      if (!running_.count(tid)) return ERROR_INVALID_THREADID;
      if (!wait) return ERROR_THREAD_NOT_TERMINATED;
      ended_.wait(lock, [&] { return !running_.count(tid); });
      return NO_ERROR;
    }
    // Any thread: the next one to end, other than the caller.
    const TID self = CurrentTid();
    auto others = [&] { return std::any_of(running_.begin(), running_.end(), [&](auto& r) { return r.first != self; }); };
    if (!others()) return ERROR_INVALID_THREADID;
    if (!wait) return ERROR_THREAD_NOT_TERMINATED;
    const unsigned long long generation = generation_;
    ended_.wait(lock, [&] { return generation_ != generation; });
    *ptid = lastFinished_;
    return NO_ERROR;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  std::map<TID, bool> running_;
  TID next_ = kMainThread + 1;
  TID lastFinished_ = 0;
  unsigned long long generation_ = 0;
};

struct StartInfo {
  TID tid;
  PFNTHREAD fn;
  ULONG param;
};

// Marks the thread ended however it ends: by returning or through DosExit's unwinding.
struct EndMark {
  TID tid;
  ~EndMark() { ThreadTable::Instance().Finished(tid); }
};

void* ThreadStart(void* arg) {
  std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(arg));
  tlsCurrentTid = info->tid;
  EndMark mark{info->tid};
  info->fn(info->param);
  return nullptr;
}

}  // namespace
}  // namespace os2dos

using os2dos::ThreadTable;

APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack) {
  OS2_FAULT_POINT("DosCreateThread");
  if (!ptid || !pfn) return ERROR_INVALID_PARAMETER;
  if (flag & ~ULONG(CREATE_SUSPENDED | STACK_COMMITTED)) return ERROR_INVALID_PARAMETER;
  // There is no call to resume a suspended thread.
  if (flag & CREATE_SUSPENDED) return ERROR_NOT_SUPPORTED;

  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return ERROR_NOT_ENOUGH_MEMORY;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  size_t stack = std::max<size_t>(cbStack, os2dos::kMinimumStack);
  stack = (stack + page - 1) / page * page;
  pthread_attr_setstacksize(&attr, stack);

  ThreadTable& table = ThreadTable::Instance();
  const TID tid = table.Reserve();
  // The number is the caller's before the thread runs, as the platform hands it back.
  const TID previous = *ptid;
  *ptid = tid;
  auto* info = new os2dos::StartInfo{tid, pfn, param};
  pthread_t thread;
  const int err = pthread_create(&thread, &attr, os2dos::ThreadStart, info);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    delete info;
    table.Unreserve(tid);
    *ptid = previous;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  return NO_ERROR;
}

VOID APIENTRY DosExit(ULONG action, ULONG result) {
  // The process ends at once with every thread, as on the platform: the C streams are
  // flushed, but no destructor runs under threads and dialogs that are still at work.
  if (action == EXIT_PROCESS) {
    std::fflush(nullptr);
    ::_exit(int(result));
  }
  // Unwinds the thread's stack, so the thread is marked ended on the way out.
  pthread_exit(nullptr);
}

APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option) {
  OS2_FAULT_POINT("DosWaitThread");
  if (!ptid) return ERROR_INVALID_PARAMETER;
  if (option != DCWW_WAIT && option != DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
  return ThreadTable::Instance().Wait(ptid, option == DCWW_WAIT);
}

APIRET APIENTRY DosSleep(ULONG msec) {
  if (msec == 0) {
    sched_yield();
    return NO_ERROR;
  }
  timespec left{time_t(msec / 1000), long(msec % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0) {
  }
  return NO_ERROR;
}
