// Threads and event semaphores, on real threads and in two processes.
#include "dostest.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A worker in the style of the system's: a 4096-byte stack request, formatted text, a post,
// and an end through DosExit.
struct WorkerState {
  // Handle the test fills in before it starts the thread; the worker only posts it.
  HEV hevDone = 0;
  char text[512] = {};
  std::atomic<int> afterExit{0};
  // Stays 0 if the thread's attributes can't be read, and then the test's lower bound on the stack
  // size fails.
  size_t stackSize = 0;
};
// The thread function takes a single ULONG, which this test uses for a number to print, so the
// handle and the results travel through this one shared object.
WorkerState worker;

// The stack size and the text are stored before the post, so the test finds both complete once its
// wait on hevDone returns.
VOID APIENTRY FormattingWorker(ULONG arg) {
  pthread_attr_t attr;
  // pthread_getattr_np is a glibc extension that reports the running thread's real attributes, not
  // the size that was asked for. On success it initializes attr, which then has to be destroyed.
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &worker.stackSize);
    pthread_attr_destroy(&attr);
  }
  char local[512];
  std::snprintf(local, sizeof local, "FIle Encryption : %s (%lu of %.1f%%)", "Complete", static_cast<unsigned long>(arg),
                99.5);
  // Both arrays are 512 bytes, so the copy stays in bounds. Bytes after the terminator carry no
  // meaning, and the test compares the text as a C string.
  std::memcpy(worker.text, local, sizeof worker.text);
  DosPostEventSem(worker.hevDone);
  // EXIT_THREAD ends this thread alone. If the call came back, afterExit would become 1 and the
  // test would report it.
  DosExit(EXIT_THREAD, 0);
  worker.afterExit = 1;  // never reached
}

TEST(Threads, SmallStackThreadFormatsPostsAndEndsAlone) {
  ASSERT_EQ(NO_ERROR, DosCreateEventSem(nullptr, &worker.hevDone, 0, FALSE));
  TID tid = 0;
  // 42 arrives as the worker's argument and reappears in the text. The last argument is the stack
  // request in bytes, deliberately too small for formatting a floating-point number on top of a
  // 512-byte local array.
  ASSERT_EQ(NO_ERROR, DosCreateThread(&tid, FormattingWorker, 42, CREATE_READY | STACK_SPARSE, 4096));
  EXPECT_NE(0u, tid);
  // The limit of 10 seconds turns a worker that never posts into a failure instead of a hang.
  EXPECT_EQ(NO_ERROR, DosWaitEventSem(worker.hevDone, 10000));
  // DosWaitThread takes the id by pointer and can write to it, so each call gets a fresh copy and
  // tid keeps its value.
  TID wait = tid;
  // Waited for, or already ended (then there is nothing to wait for).
  const APIRET rc = DosWaitThread(&wait, DCWW_WAIT);
  EXPECT_TRUE(rc == NO_ERROR || rc == ERROR_INVALID_THREADID) << rc;
  wait = tid;
  EXPECT_EQ(ERROR_INVALID_THREADID, DosWaitThread(&wait, DCWW_NOWAIT)) << "the thread has ended";
  EXPECT_STREQ("FIle Encryption : Complete (42 of 99.5%)", worker.text);
  // 256 * 1024 is 262144 bytes, 64 times the 4096 requested.
  EXPECT_GE(worker.stackSize, size_t(256 * 1024)) << "a 4096-byte request is raised to a safe size";
  EXPECT_EQ(0, worker.afterExit.load());
  // The process and this thread go on.
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(worker.hevDone));
}

// The argument is the event handle itself. The thread can't end before that event is posted, which
// lets a test decide when it ends; the result code 7 isn't read by these tests.
VOID APIENTRY WaitForGo(ULONG hev) {
  DosWaitEventSem(HEV(hev), SEM_INDEFINITE_WAIT);
  DosExit(EXIT_THREAD, 7);
}

TEST(Threads, WaitThreadWaitsAndReturnsAtOnceForEndedOrUnknownThreads) {
  HEV go = 0;
  ASSERT_EQ(NO_ERROR, DosCreateEventSem(nullptr, &go, 0, FALSE));
  TID tid = 0;
  ASSERT_EQ(NO_ERROR, DosCreateThread(&tid, WaitForGo, go, 0, 4096));
  TID probe = tid;
  // go has not been posted yet, so the thread can't have ended and this answer doesn't depend on
  // timing.
  EXPECT_EQ(ERROR_THREAD_NOT_TERMINATED, DosWaitThread(&probe, DCWW_NOWAIT));

  std::atomic<bool> waited{false};
  // A second thread does the blocking wait, leaving this one free to check that it blocks and then
  // to post go. The flag is set only after DosWaitThread has returned.
  std::thread waiter([&] {
    TID t = tid;
    EXPECT_EQ(NO_ERROR, DosWaitThread(&t, DCWW_WAIT));
    waited = true;
  });
  // Gives the waiter time to enter its wait. If it starts late, the check below still holds, so a
  // slow machine can't make it fail wrongly.
  DosSleep(50);
  EXPECT_FALSE(waited.load()) << "DosWaitThread returned while the thread still ran";
  EXPECT_EQ(NO_ERROR, DosPostEventSem(go));
  // Joining first guarantees that the flag has been set by the time it is read.
  waiter.join();
  EXPECT_TRUE(waited.load());

  // Ended, never started, and oneself: no waiting.
  TID ended = tid, never = 0xBEEF;
  EXPECT_EQ(ERROR_INVALID_THREADID, DosWaitThread(&ended, DCWW_WAIT));
  EXPECT_EQ(ERROR_INVALID_THREADID, DosWaitThread(&never, DCWW_WAIT));
  TID none = 0;
  // Id 0 means any thread. The one thread started through DosCreateThread here has ended, and
  // neither the test's own thread nor the joined std::thread counts.
  EXPECT_EQ(ERROR_INVALID_THREADID, DosWaitThread(&none, DCWW_WAIT)) << "no thread of ours runs";
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(go));
}

// A valid entry point for the call that leaves out the id pointer, so that pointer is the only
// thing wrong with it.
VOID APIENTRY Nothing(ULONG) {}

TEST(Threads, WaitForAnyThreadNamesTheOneThatEnded) {
  HEV go = 0;
  ASSERT_EQ(NO_ERROR, DosCreateEventSem(nullptr, &go, 0, FALSE));
  TID tid = 0;
  ASSERT_EQ(NO_ERROR, DosCreateThread(&tid, WaitForGo, go, 0, 4096));
  // The 30 ms delay lets the main thread reach DosWaitThread while the target still runs. Had the
  // target already ended, there might be no thread left to wait for.
  std::thread poster([&] {
    DosSleep(30);
    DosPostEventSem(go);
  });
  // 0 on entry asks for whichever thread ends first, and on return the variable holds that
  // thread's id. The comparison needs this to be the only such thread running, so a test must not
  // leave one behind.
  TID any = 0;
  EXPECT_EQ(NO_ERROR, DosWaitThread(&any, DCWW_WAIT));
  EXPECT_EQ(tid, any);
  poster.join();
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(go));

  // Each call has one argument missing: first the entry point, then the place to store the id.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, DosCreateThread(&tid, nullptr, 0, 0, 4096));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, DosCreateThread(nullptr, Nothing, 0, 0, 4096));
}

TEST(Beep, RefusesFrequenciesOutOfRangeAndLastsItsDuration) {
  for (ULONG hz : {0UL, 36UL, 32768UL}) EXPECT_EQ(DosBeep(hz, 1000), ERROR_INVALID_FREQUENCY) << hz;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(DosBeep(440, 30), NO_ERROR);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(EventSemaphores, ResetReportsPostCountAndAlreadyReset) {
  HEV hev = 0;
  ASSERT_EQ(NO_ERROR, DosCreateEventSem(nullptr, &hev, 0, FALSE));
  // Starts at a value no step here produces, so the 0 below shows that the count is written even
  // when the reset reports ERROR_ALREADY_RESET.
  ULONG count = 99;
  EXPECT_EQ(ERROR_ALREADY_RESET, DosResetEventSem(hev, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(NO_ERROR, DosPostEventSem(hev));
  // ERROR_ALREADY_POSTED is information, not a refusal: the post is still counted. One NO_ERROR
  // and two of these make the 3 that the query returns.
  EXPECT_EQ(ERROR_ALREADY_POSTED, DosPostEventSem(hev));
  EXPECT_EQ(ERROR_ALREADY_POSTED, DosPostEventSem(hev));
  EXPECT_EQ(NO_ERROR, DosQueryEventSem(hev, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(NO_ERROR, DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN)) << "waiting does not consume posts";
  // Returns the count and sets it back to zero in one step; the query and the wait before it left
  // the 3 unchanged.
  EXPECT_EQ(NO_ERROR, DosResetEventSem(hev, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(ERROR_ALREADY_RESET, DosResetEventSem(hev, &count));
  EXPECT_EQ(0u, count);
  // The reset semaphore blocks again: with no waiting time the call gives up at once, and with 20
  // it gives up after 20 ms.
  EXPECT_EQ(ERROR_TIMEOUT, DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN));
  EXPECT_EQ(ERROR_TIMEOUT, DosWaitEventSem(hev, 20));
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(hev));
  EXPECT_EQ(ERROR_INVALID_HANDLE, DosPostEventSem(hev));
  EXPECT_EQ(ERROR_INVALID_HANDLE, DosResetEventSem(hev, &count));

  HEV initiallyPosted = 0;
  // The last argument is the initial state. TRUE creates the semaphore already posted, so a wait
  // succeeds without any post.
  ASSERT_EQ(NO_ERROR, DosCreateEventSem(nullptr, &initiallyPosted, DC_SEM_SHARED, TRUE));
  EXPECT_EQ(NO_ERROR, DosWaitEventSem(initiallyPosted, SEM_IMMEDIATE_RETURN));
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(initiallyPosted));
}

TEST(EventSemaphores, NamesAreUniqueInTheProcessAndTheHandleStaysOnFailure) {
  HEV first = 0;
  ASSERT_EQ(NO_ERROR, DosCreateEventSem("\\SEM32\\stopFlag", &first, 0, FALSE));
  // A marker value that shows whether a failing create or open writes to the caller's handle.
  HEV second = 0x5A5A;
  // Differs from the first name only in case, so the clash shows that names are compared without
  // regard to case.
  EXPECT_EQ(ERROR_DUPLICATE_NAME, DosCreateEventSem("\\SEM32\\STOPFLAG", &second, 0, FALSE));
  EXPECT_EQ(0x5A5Au, second);
  // The name reaches the same semaphore.
  HEV opened = 0;
  // Opening returns the same handle value and adds a second use, which is why the name has to be
  // closed twice below.
  ASSERT_EQ(NO_ERROR, DosOpenEventSem("\\sem32\\stopflag", &opened));
  EXPECT_EQ(first, opened);
  EXPECT_EQ(NO_ERROR, DosPostEventSem(opened));
  ULONG count = 0;
  // The post went in through opened and is read back through first: one post, counted once.
  EXPECT_EQ(NO_ERROR, DosResetEventSem(first, &count));
  EXPECT_EQ(1u, count);

  EXPECT_EQ(ERROR_INVALID_NAME, DosCreateEventSem("stopFlag", &second, 0, FALSE));
  EXPECT_EQ(ERROR_SEM_NOT_FOUND, DosOpenEventSem("\\SEM32\\other", &second));
  EXPECT_EQ(0x5A5Au, second);

  // Closed as often as opened, the name is free again.
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(opened));
  // One of the two uses is still open at this point, so the name remains taken until first is
  // closed as well.
  EXPECT_EQ(ERROR_DUPLICATE_NAME, DosCreateEventSem("\\SEM32\\stopFlag", &second, 0, FALSE));
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(first));
  HEV again = 0;
  EXPECT_EQ(NO_ERROR, DosCreateEventSem("\\SEM32\\stopFlag", &again, 0, FALSE));
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(again));
}

TEST(EventSemaphores, TwoProcessesEachCreateTheStopFlag) {
  HEV mine = 0;
  // Created before the child starts and closed after its release, so this process holds the name
  // for as long as the child runs.
  ASSERT_EQ(NO_ERROR, DosCreateEventSem("\\SEM32\\stopFlag", &mine, 0, FALSE));
  dostest::HeldChild other({"sem"});
  EXPECT_EQ("ready 0", other.firstLine());
  // Posting here is not seen there: each copy has its own stop event.
  EXPECT_EQ(NO_ERROR, DosPostEventSem(mine));
  EXPECT_EQ(0, other.Release());
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(mine));
}

TEST(EventSemaphores, ClosingWhileAnotherThreadWaitsIsRefused) {
  HEV hev = 0;
  ASSERT_EQ(NO_ERROR, DosCreateEventSem(nullptr, &hev, 0, FALSE));
  HEV ready = 0;
  ASSERT_EQ(NO_ERROR, DosCreateEventSem(nullptr, &ready, 0, FALSE));
  // Posting ready proves only that the waiter has started, not that it is blocked on hev. The
  // sleep after the handshake covers the gap between its two calls.
  std::thread waiter([&] {
    DosPostEventSem(ready);
    EXPECT_EQ(NO_ERROR, DosWaitEventSem(hev, 10000));
  });
  ASSERT_EQ(NO_ERROR, DosWaitEventSem(ready, 10000));
  DosSleep(100);  // the waiter is now inside its wait
  // The refusal must leave the semaphore usable: the post after it still succeeds and wakes the
  // waiter.
  EXPECT_EQ(ERROR_SEM_BUSY, DosCloseEventSem(hev));
  EXPECT_EQ(NO_ERROR, DosPostEventSem(hev));
  waiter.join();
  // Accepted now, because after the join no thread is waiting on it.
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(hev));
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(ready));
}

// Many threads posting and resetting one semaphore: no post is lost between a post and a
// reset that reports it.
TEST(EventSemaphores, PostsFromManyThreadsAreCountedOnce) {
  HEV hev = 0;
  ASSERT_EQ(NO_ERROR, DosCreateEventSem(nullptr, &hev, 0, FALSE));
  // 4 threads with 500 posts each make 2000 posts in all.
  constexpr int kThreads = 4, kPosts = 500;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&] {
      // The result is ignored because ERROR_ALREADY_POSTED is normal here whenever another post
      // came since the last reset.
      for (int i = 0; i < kPosts; ++i) DosPostEventSem(hev);
    });
  }
  unsigned long total = 0;
  ULONG count = 0;
  // Runs alongside the posters. Each successful reset takes the posts made since the one before,
  // so counts of 700, 900 and 400, for example, add up to 2000. ERROR_ALREADY_RESET adds nothing.
  while (total < kThreads * kPosts) {
    if (DosResetEventSem(hev, &count) == NO_ERROR) total += count;
  }
  for (std::thread& t : posters) t.join();
  // After the join no new post can arrive. A count left over here would mean that the loop had
  // reached 2000 by counting some post twice.
  EXPECT_EQ(ERROR_ALREADY_RESET, DosResetEventSem(hev, &count));
  EXPECT_EQ(static_cast<unsigned long>(kThreads * kPosts), total);
  EXPECT_EQ(NO_ERROR, DosCloseEventSem(hev));
}

}  // namespace

// The first request to end posts the semaphore and the process goes on; a second ends it at
// once by that signal.
// The process ends (static destructors and all) under threads that are still running; what
// they call of the layer keeps working until the last moment. The freed memory is poisoned
// so that a table used after its destruction shows at once.
TEST(Threads, LayerOutlivesStaticDestructionForThreadsStillRunning) {
  std::string out;
  const int code = dostest::RunChild({"latethread"}, &out,
                                     {"MALLOC_PERTURB_=165", "GLIBC_TUNABLES=glibc.malloc.tcache_count=0"});
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(out, "thread 0 0\nrunning 282\nended 309\n") << "not yet ended, then ended";
}

TEST(EndSignals, FirstPostsSecondEndsTheProcess) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer runs a signal's handler only once the thread that took it calls into its
  // runtime again, which a thread blocked in read never does.
  GTEST_SKIP() << "signal delivery under ThreadSanitizer is its own";
#endif
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    dostest::HeldChild child({"endsignals"});
    ASSERT_EQ(child.firstLine(), "ready 0");
    ASSERT_EQ(::kill(child.pid(), sig), 0);
    EXPECT_EQ(child.NextLine(10000), "posted 0");
    ASSERT_EQ(::kill(child.pid(), sig), 0);
    EXPECT_EQ(child.WaitForEnd(), 128 + sig);
  }
}

