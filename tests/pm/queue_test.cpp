// The posted-message queue without the window services: real threads, no Qt.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

#include <os2.h>
#include "pmqueue.h"

namespace {

TEST(PostedQueue, ManyThreadsKeepEachThreadsOrderAndLoseNothing) {
  constexpr int kThreads = 4;
  constexpr uintptr_t kPerThread = 50000;
  HWND hwnd = LxCreateQueueWindow();
  ASSERT_NE(hwnd, NULLHANDLE);

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([=] {
      for (uintptr_t i = 0; i < kPerThread; ++i)
        ASSERT_TRUE(WinPostMsg(hwnd, WM_USER + t, MPFROMLONG(t), (MPARAM)i));
    });
  }
  std::vector<uintptr_t> next(kThreads, 0);
  for (uintptr_t received = 0; received < kThreads * kPerThread; ++received) {
    QMSG qmsg{};
    ASSERT_TRUE(LxTakePostedMsg(&qmsg, 10000)) << "after " << received;
    ASSERT_EQ(qmsg.hwnd, hwnd);
    int t = (int)LONGFROMMP(qmsg.mp1);
    ASSERT_EQ(qmsg.msg, (ULONG)(WM_USER + t));
    ASSERT_EQ((uintptr_t)qmsg.mp2, next[t]) << "thread " << t;
    ++next[t];
  }
  for (auto& p : posters) p.join();
  QMSG extra{};
  EXPECT_FALSE(LxTakePostedMsg(&extra, 10));
  EXPECT_TRUE(LxDestroyQueueWindow(hwnd));
}

TEST(PostedQueue, GoneWindowRefusesPostsAndDropsWhatWasQueued) {
  HWND keep = LxCreateQueueWindow();
  HWND gone = LxCreateQueueWindow();
  ASSERT_TRUE(WinPostMsg(gone, WM_USER, MPVOID, MPVOID));
  ASSERT_TRUE(WinPostMsg(keep, WM_USER + 1, MPVOID, MPVOID));
  ASSERT_TRUE(LxDestroyQueueWindow(gone));
  EXPECT_FALSE(LxDestroyQueueWindow(gone));
  EXPECT_FALSE(WinPostMsg(gone, WM_USER, MPVOID, MPVOID));
  EXPECT_FALSE(WinPostMsg(NULLHANDLE, WM_USER, MPVOID, MPVOID));
  EXPECT_FALSE(WinPostMsg(0x7fffffff, WM_USER, MPVOID, MPVOID));

  QMSG qmsg{};
  ASSERT_TRUE(LxTakePostedMsg(&qmsg, 1000));
  EXPECT_EQ(qmsg.hwnd, keep);
  EXPECT_EQ(qmsg.msg, (ULONG)(WM_USER + 1));
  EXPECT_FALSE(LxTakePostedMsg(&qmsg, 10));
  ASSERT_TRUE(WinPostMsg(keep, WM_USER + 2, MPVOID, MPVOID));
  LxDestroyQueueWindow(keep);
  EXPECT_FALSE(WinPostMsg(keep, WM_USER + 3, MPVOID, MPVOID)) << "the window posted to last is gone too";
  EXPECT_FALSE(LxTakePostedMsg(&qmsg, 10));
}

TEST(PostedQueue, TakeWaitsForALatePost) {
  HWND hwnd = LxCreateQueueWindow();
  std::thread late([=] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WinPostMsg(hwnd, WM_USER + 7, MPVOID, MPVOID);
  });
  QMSG qmsg{};
  EXPECT_TRUE(LxTakePostedMsg(&qmsg, 5000));
  EXPECT_EQ(qmsg.msg, (ULONG)(WM_USER + 7));
  late.join();
  LxDestroyQueueWindow(hwnd);
}

// The window services' channel: one wake-up per backlog, re-armed only once drained.
std::atomic<int> wakeups{0};
void CountWake() { wakeups.fetch_add(1); }

TEST(PostedQueue, BacklogCostsOneWakeUpUntilDrained) {
  os2pmq::SetWakeHook(CountWake);
  HWND hwnd = os2pmq::RegisterWindow();
  wakeups = 0;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(WinPostMsg(hwnd, WM_USER, MPFROMLONG(i), MPVOID));
  EXPECT_EQ(wakeups.load(), 1);
  EXPECT_EQ(os2pmq::PendingCount(), 1000u);
  EXPECT_GE(os2pmq::PeakPendingCount(), 1000u);

  std::deque<QMSG> batch;
  EXPECT_TRUE(os2pmq::TakeBatch(batch, 600));
  ASSERT_EQ(batch.size(), 600u);
  EXPECT_EQ(LONGFROMMP(batch.front().mp1), 0u);
  WinPostMsg(hwnd, WM_USER, MPFROMLONG(1000), MPVOID);
  EXPECT_EQ(wakeups.load(), 1) << "a wake-up is still outstanding";
  EXPECT_FALSE(os2pmq::TakeBatch(batch, 10000));
  ASSERT_EQ(batch.size(), 1001u);
  for (size_t i = 0; i < batch.size(); ++i) ASSERT_EQ(LONGFROMMP(batch[i].mp1), i);

  WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID);
  EXPECT_EQ(wakeups.load(), 2);
  os2pmq::UnregisterWindow(hwnd);
  batch.clear();
  EXPECT_FALSE(os2pmq::TakeBatch(batch, 10));
  EXPECT_TRUE(batch.empty()) << "messages of a destroyed window are dropped";
  EXPECT_FALSE(WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID));
  os2pmq::SetWakeHook(nullptr);
}

// A hold: posts from other threads wake nobody, the consumer's own posts still do,
// and the hold ends only on an empty channel, after which posts wake again.
TEST(PostedQueue, HeldWakesSpareOtherThreadsUntilReleasedOnAnEmptyChannel) {
  os2pmq::SetWakeHook(CountWake);
  HWND hwnd = os2pmq::RegisterWindow();
  std::deque<QMSG> batch;
  wakeups = 0;
  os2pmq::HoldWakes();
  std::thread([=] {
    for (int i = 0; i < 100; ++i) WinPostMsg(hwnd, WM_USER, MPFROMLONG(i), MPVOID);
  }).join();
  EXPECT_EQ(wakeups.load(), 0);
  EXPECT_FALSE(os2pmq::ReleaseWakes()) << "messages are waiting";
  EXPECT_FALSE(os2pmq::TakeBatch(batch, 1000));
  EXPECT_EQ(batch.size(), 100u);
  std::thread([=] { WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID); }).join();
  EXPECT_EQ(wakeups.load(), 0) << "draining does not end a hold";
  WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID);
  EXPECT_EQ(wakeups.load(), 1) << "the hook's own thread is not held";

  EXPECT_FALSE(os2pmq::TakeBatch(batch, 1000));
  EXPECT_TRUE(os2pmq::ReleaseWakes());
  std::thread([=] { WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID); }).join();
  EXPECT_EQ(wakeups.load(), 2);
  os2pmq::TakeBatch(batch, 1000);
  os2pmq::UnregisterWindow(hwnd);
  os2pmq::SetWakeHook(nullptr);
}

}  // namespace
