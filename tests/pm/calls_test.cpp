// The calls every PM program uses, against the null driver: message filters, timers, window
// words, the standard window and synchronous painting. No Qt in this binary.
#include <gtest/gtest.h>

#include <functional>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <bsedos.h>
#include <os2lx.h>
#include <os2res.h>
#include <pmgpi.h>
#include <pmwin.h>

namespace {

constexpr char kLogClass[] = "CallsLog";
constexpr char kWordsClass[] = "CallsWords";
constexpr char kRefusingClass[] = "CallsRefusing";
constexpr ULONG WM_PING = WM_USER + 1, WM_PONG = WM_USER + 2;

struct Seen {
  HWND hwnd;
  ULONG msg;
  ULONG mp1;
  ULONG mp2 = 0;
};
std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

MRESULT EXPENTRY LogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Log().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
  if (msg == WM_PAINT) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY RefusingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return (MRESULT)TRUE;  // creation fails
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND Window(HWND parent = HWND_DESKTOP, ULONG id = 0, ULONG style = WS_VISIBLE) {
  return WinCreateWindow(parent, kLogClass, "", style, 0, 0, 40, 30, NULLHANDLE, HWND_TOP, id, nullptr, nullptr);
}

std::vector<ULONG> MessagesFor(HWND hwnd) {
  std::vector<ULONG> out;
  for (const Seen& s : Log())
    if (s.hwnd == hwnd) out.push_back(s.msg);
  return out;
}

// Dispatches whatever is queued, so invalid windows get painted and stop making WM_PAINT.
void Drain() {
  QMSG q;
  while (WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &q);
}

class Calls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(WinInitialize(0), NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(0, kLogClass, LogProc, 0, 0));
    ASSERT_TRUE(WinRegisterClass(0, kWordsClass, LogProc, 0, 12));
    ASSERT_TRUE(WinRegisterClass(0, kRefusingClass, RefusingProc, 0, 0));
  }
  void SetUp() override {
    Drain();
    Log().clear();
  }
  void TearDown() override {
    for (HWND h : made_) WinDestroyWindow(h);
    Drain();
  }
  HWND Made(HWND h) {
    made_.push_back(h);
    return h;
  }

 private:
  std::vector<HWND> made_;
};

TEST_F(Calls, AFilteredRemoveTakesOnlyItsWindowsMessagesAndLeavesTheRestInOrder) {
  HWND a = Made(Window()), b = Made(Window());
  HWND child = Window(b, 7);
  WinPostMsg(a, WM_PING, MPFROMSHORT(1), MPVOID);
  WinPostMsg(b, WM_PING, MPFROMSHORT(2), MPVOID);
  WinPostMsg(a, WM_PONG, MPFROMSHORT(3), MPVOID);
  WinPostMsg(child, WM_PING, MPFROMSHORT(4), MPVOID);

  QMSG q;
  // A window filter takes the window and its descendants, nothing of a's.
  ASSERT_TRUE(WinPeekMsg(0, &q, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.hwnd, b);
  ASSERT_TRUE(WinPeekMsg(0, &q, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(q.hwnd, child);
  ASSERT_TRUE(WinPeekMsg(0, &q, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(LONGFROMMP(q.mp1), 4u);
  // Then the paints of the filter's invalid windows, parent first, each until it is painted.
  for (HWND painted : {b, child}) {
    ASSERT_TRUE(WinPeekMsg(0, &q, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, WM_PAINT);
    EXPECT_EQ(q.hwnd, painted);
    WinDispatchMsg(0, &q);
  }
  EXPECT_FALSE(WinPeekMsg(0, &q, b, 0, 0, PM_REMOVE));

  // What was left comes out in post order, a's paint after it.
  ASSERT_TRUE(WinGetMsg(0, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(LONGFROMMP(q.mp1), 1u);
  ASSERT_TRUE(WinGetMsg(0, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(LONGFROMMP(q.mp1), 3u);
  ASSERT_TRUE(WinGetMsg(0, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.msg, WM_PAINT);
  EXPECT_EQ(q.hwnd, a);
  WinDispatchMsg(0, &q);
  EXPECT_FALSE(WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_NOREMOVE));
}

TEST_F(Calls, TheRangeFilterTakesTheRangeOrAllButTheGapOfAReversedOne) {
  HWND a = Made(Window());
  struct Case {
    ULONG first, last;
    std::vector<ULONG> taken;
  } cases[] = {
      {0, 0, {WM_PING, WM_TIMER, WM_PONG}},
      {WM_PONG, WM_PONG, {WM_PONG}},
      {WM_TIMER, WM_PING, {WM_PING, WM_TIMER}},
      {WM_PONG, WM_TIMER, {WM_TIMER, WM_PONG}},  // reversed: all but those between
      {WM_USER + 10, WM_USER + 20, {}},
  };
  for (const Case& c : cases) {
    Drain();
    WinPostMsg(a, WM_PING, MPVOID, MPVOID);
    WinPostMsg(a, WM_TIMER, MPFROMSHORT(99), MPVOID);
    WinPostMsg(a, WM_PONG, MPVOID, MPVOID);
    std::vector<ULONG> taken;
    QMSG q;
    while (WinPeekMsg(0, &q, NULLHANDLE, c.first, c.last, PM_REMOVE)) taken.push_back(q.msg);
    EXPECT_EQ(taken, c.taken) << "range " << std::hex << c.first << ".." << c.last;
  }
}

TEST_F(Calls, ATimerComesOnceWhenTheQueueIsEmptyHoweverManyIntervalsPassed) {
  HWND a = Made(Window());
  ASSERT_EQ(WinStartTimer(0, a, 5, 2), 5u);
  WinPostMsg(a, WM_PING, MPVOID, MPVOID);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));  // about twenty intervals
  QMSG q;
  ASSERT_TRUE(WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.msg, WM_PING) << "posted messages come before timers";
  ASSERT_TRUE(WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.msg, WM_PAINT) << "the new window is invalid: its paint comes before timers";
  ASSERT_TRUE(WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.msg, WM_PAINT) << "WM_PAINT keeps coming until the window is validated";
  WinDispatchMsg(0, &q);
  ASSERT_TRUE(WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.msg, WM_TIMER);
  EXPECT_EQ(q.hwnd, a);
  EXPECT_EQ(SHORT1FROMMP(q.mp1), 5);
  EXPECT_FALSE(WinPeekMsg(0, &q, NULLHANDLE, WM_TIMER, WM_TIMER, PM_REMOVE)) << "no backlog of intervals";

  // WinGetMsg sleeps until the next one is due; then the timer stops for good.
  ASSERT_TRUE(WinGetMsg(0, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.msg, WM_TIMER);
  EXPECT_TRUE(WinStopTimer(0, a, 5));
  EXPECT_FALSE(WinStopTimer(0, a, 5));
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE));
}

TEST_F(Calls, TimersAreRefusedForBadIdsAndGoWithTheirWindow) {
  HWND a = Window();
  EXPECT_EQ(WinStartTimer(0, a, 0, 10), 0u);
  EXPECT_EQ(WinStartTimer(0, a, TID_USERMAX + 1, 10), 0u);
  EXPECT_EQ(WinStartTimer(0, 0x7ffffff0, 1, 10), 0u) << "no such window";
  ASSERT_EQ(WinStartTimer(0, a, 1, 1), 1u);
  WinDestroyWindow(a);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  QMSG q;
  EXPECT_FALSE(WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE));
  EXPECT_FALSE(WinStopTimer(0, a, 1)) << "the timer went with the window";

  // A queue timer has no window: its id is chosen and its message has none.
  ULONG id = WinStartTimer(0, NULLHANDLE, 0, 1);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WinGetMsg(0, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.msg, WM_TIMER);
  EXPECT_EQ(q.hwnd, NULLHANDLE);
  EXPECT_EQ(SHORT1FROMMP(q.mp1), id);
  EXPECT_TRUE(WinStopTimer(0, NULLHANDLE, id));
}

TEST_F(Calls, AMessageQueueIsRefusedOnAThreadThatCannotMakeWindows) {
  EXPECT_NE(WinCreateMsgQueue((HAB)1, 0), NULLHANDLE);
  HMQ fromWorker = 1;
  std::thread([&] {
    HAB hab = WinInitialize(0);
    fromWorker = WinCreateMsgQueue(hab, 0);
  }).join();
  EXPECT_EQ(fromWorker, NULLHANDLE);
}

MRESULT EXPENTRY InSendProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PING) return (MRESULT)(uintptr_t)WinInSendMsg(0);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Calls, TheQueueTakesMessagesWithNoWindowAndFailedPostsTellWhy) {
  HMQ hmq = WinCreateMsgQueue(WinInitialize(0), 0);
  ASSERT_NE(hmq, NULLHANDLE);
  HWND gone = Window(HWND_DESKTOP, 0, 0);
  WinDestroyWindow(gone);
  EXPECT_FALSE(WinPostMsg(gone, WM_PING, MPVOID, MPVOID));
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HWND);

  ERRORID workerError = 0;
  BOOL workerNoWindow = TRUE, workerToQueue = FALSE, workerBadQueue = TRUE, workerInfo = TRUE;
  std::thread([&] {
    WinPostMsg(gone, WM_PING, MPVOID, MPVOID);
    workerError = WinGetLastError(0);  // the error is the posting thread's own
    workerNoWindow = WinPostMsg(NULLHANDLE, WM_PING, MPVOID, MPVOID);  // this thread has no queue
    workerToQueue = WinPostQueueMsg(hmq, WM_PONG, MPFROMSHORT(2), MPVOID);
    workerBadQueue = WinPostQueueMsg(hmq + 7, WM_PONG, MPVOID, MPVOID);
    MQINFO info;
    workerInfo = WinQueryQueueInfo(HMQ_CURRENT, &info, sizeof info);
  }).join();
  EXPECT_EQ(ERRORIDERROR(workerError), PMERR_INVALID_HWND);
  EXPECT_FALSE(workerNoWindow);
  EXPECT_TRUE(workerToQueue);
  EXPECT_FALSE(workerBadQueue);
  EXPECT_FALSE(workerInfo) << "HMQ_CURRENT names no queue on a thread that has none";
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), 0) << "the worker's errors are not this thread's";

  EXPECT_TRUE(WinPostMsg(NULLHANDLE, WM_PING, MPFROMSHORT(1), MPVOID));
  ULONG status = WinQueryQueueStatus(HWND_DESKTOP);
  EXPECT_EQ(status, ULONG(QS_POSTMSG << 16 | QS_POSTMSG));
  EXPECT_EQ(WinQueryQueueStatus(HWND_DESKTOP), ULONG(QS_POSTMSG << 16)) << "nothing came since";
  // In post order, with no window; dispatching one sends it nowhere.
  QMSG q;
  ASSERT_TRUE(WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(q.msg, WM_PONG);
  ASSERT_TRUE(WinGetMsg(0, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.hwnd, NULLHANDLE);
  EXPECT_EQ(q.msg, WM_PONG);
  EXPECT_EQ(WinDispatchMsg(0, &q), (MRESULT)0);
  ASSERT_TRUE(WinGetMsg(0, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.hwnd, NULLHANDLE);
  EXPECT_EQ(q.msg, WM_PING);
  EXPECT_EQ(SHORT1FROMMP(q.mp1), 1);
  EXPECT_EQ(WinQueryQueueStatus(HWND_DESKTOP), 0u);

  MQINFO info;
  std::memset(&info, 0xff, sizeof info);
  ASSERT_TRUE(WinQueryQueueInfo(HMQ_CURRENT, &info, sizeof info));
  EXPECT_EQ(info.cb, sizeof info);
  EXPECT_EQ(info.pid, PID(getpid()));
  EXPECT_EQ(info.tid, 1u);
  EXPECT_TRUE(WinQueryQueueInfo(hmq, &info, sizeof info.cb)) << "a short copy";

  // A send from another thread is handled here, and the procedure can tell.
  ASSERT_TRUE(WinRegisterClass(0, "CallsInSend", InSendProc, 0, 0));
  HWND w = Made(WinCreateWindow(HWND_DESKTOP, "CallsInSend", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 0, nullptr,
                                nullptr));
  EXPECT_EQ(WinSendMsg(w, WM_PING, MPVOID, MPVOID), (MRESULT)FALSE);
  MRESULT fromWorker = 0;
  std::thread worker([&] {
    fromWorker = WinSendMsg(w, WM_PING, MPVOID, MPVOID);
    WinPostMsg(w, WM_PONG, MPVOID, MPVOID);  // ends the loop below
  });
  while (WinGetMsg(0, &q, w, WM_PONG, WM_PONG)) {
    WinDispatchMsg(0, &q);
    if (q.msg == WM_PONG) break;
  }
  worker.join();
  EXPECT_EQ(fromWorker, (MRESULT)TRUE);

  EXPECT_TRUE(WinDestroyMsgQueue(hmq));
  EXPECT_FALSE(WinPostQueueMsg(hmq, WM_PING, MPVOID, MPVOID)) << "the queue is gone";
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HMQ);
}

TEST_F(Calls, WindowWordsHoldTheClassBytesAndPointersOnEveryWidth) {
  HWND w = Made(WinCreateWindow(HWND_DESKTOP, kWordsClass, "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 3, nullptr,
                                nullptr));
  ASSERT_NE(w, NULLHANDLE);
  EXPECT_EQ(WinQueryWindowULong(w, 0), 0u) << "the words start as zero";
  EXPECT_TRUE(WinSetWindowULong(w, 0, 0xA1B2C3D4));
  EXPECT_TRUE(WinSetWindowULong(w, 8, 42));
  EXPECT_FALSE(WinSetWindowULong(w, 9, 1)) << "past the 12 bytes";
  EXPECT_FALSE(WinSetWindowULong(w, -7, 1));
  EXPECT_EQ(WinQueryWindowULong(w, 0), 0xA1B2C3D4u);
  EXPECT_EQ(WinQueryWindowUShort(w, 2), 0xA1B2u);
  EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 3u);

  // A pointer in a 4-byte word comes back whole until the word is written over.
  static int anchor;
  void* p = &anchor;
  EXPECT_TRUE(WinSetWindowPtr(w, 4, p));
  EXPECT_EQ(WinQueryWindowPtr(w, 4), p);
  EXPECT_EQ(WinQueryWindowULong(w, 8), 42u) << "the pointer stays in its word";
  EXPECT_TRUE(WinSetWindowUShort(w, 6, 0));
  EXPECT_NE(WinQueryWindowPtr(w, 4), p);

  // The system words.
  EXPECT_TRUE(WinSetWindowBits(w, QWL_STYLE, WS_GROUP, WS_GROUP | WS_TABSTOP));
  EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE) & (WS_GROUP | WS_TABSTOP), WS_GROUP);
  EXPECT_TRUE(WinSetWindowBits(w, QWL_STYLE, WS_VISIBLE, WS_VISIBLE));
  EXPECT_TRUE(WinIsWindowVisible(w)) << "WS_VISIBLE through the bits shows the window";
  EXPECT_EQ(WinQueryWindowPtr(w, QWP_PFNWP), reinterpret_cast<PVOID>(LogProc));

  // Windows of the preregistered classes have one word for the program.
  HWND button = WinCreateWindow(w, WC_BUTTON, "b", 0, 0, 0, 10, 10, w, HWND_TOP, 4, nullptr, nullptr);
  EXPECT_EQ(WinQueryWindowPtr(button, QWL_USER), nullptr);
  EXPECT_TRUE(WinSetWindowPtr(button, QWL_USER, p));
  EXPECT_EQ(WinQueryWindowPtr(button, QWL_USER), p);
  EXPECT_FALSE(WinSetWindowULong(button, 4, 1));
  EXPECT_FALSE(WinSetWindowPtr(0x7ffffff0, QWL_USER, p));
}

const MENUITEMDEF kMenuItems[] = {{0, 300, MIS_TEXT, 0, "~File"}};
const MENUDEF kMenu = {1, kMenuItems};
const DLGITEMDEF kDlgItems[] = {{78, WC_FRAME, "Timed", FS_DLGBORDER, 10, 10, 100, 50, FCF_TITLEBAR, 0, nullptr}};
const DLGTEMPLATEDEF kDlg = {850, 0, 1, kDlgItems};
const RESOURCEDEF kResources[] = {{RT_MENU, 77, &kMenu}, {RT_DIALOG, 78, &kDlg}};

HMODULE Module() {
  static HMODULE hmod = [] {
    HMODULE h = LxRegisterModule("PMCALLS");
    LxRegisterResources(h, kResources, sizeof kResources / sizeof kResources[0]);
    return h;
  }();
  return hmod;
}

MRESULT EXPENTRY TimedDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinStartTimer(0, hwnd, 9, 5);
      return 0;
    case WM_TIMER:
      WinStopTimer(0, hwnd, SHORT1FROMMP(mp1));
      WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
      return 0;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

// A dialog is a frame: what WinDefDlgProc does not take (an icon, the size commands) the
// frame's procedure does.
TEST_F(Calls, ADialogTakesTheFramesMessages) {
  HWND dlg = Made(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, Module(), 78, nullptr));
  ASSERT_NE(dlg, NULLHANDLE);
  const HPOINTER icon = WinQuerySysPointer(HWND_DESKTOP, SPTR_APPICON, FALSE);
  EXPECT_TRUE(WinSendMsg(dlg, WM_SETICON, MPFROMLONG(icon), MPVOID));
  EXPECT_EQ(HPOINTER(LONGFROMMR(WinSendMsg(dlg, WM_QUERYICON, MPVOID, MPVOID))), icon);
  WinSendMsg(dlg, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(dlg, &swp));
  EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
}

// A window cannot be made with a parent or owner that is gone.
TEST_F(Calls, CreationFailsForAGoneParentOrOwner) {
  HWND gone = WinCreateWindow(HWND_DESKTOP, kLogClass, "", 0, 0, 0, 5, 5, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  ASSERT_TRUE(WinDestroyWindow(gone));
  for (bool asOwner : {false, true}) {
    WinGetLastError(0);
    EXPECT_EQ(WinCreateWindow(asOwner ? HWND_DESKTOP : gone, kLogClass, "", 0, 0, 0, 5, 5, asOwner ? gone : NULLHANDLE,
                              HWND_TOP, 2, nullptr, nullptr),
              NULLHANDLE);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HWND) << (asOwner ? "owner" : "parent");
  }
}

TEST_F(Calls, TimersTickInsideAModalDialog) {
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TimedDlgProc, Module(), 78, nullptr), 9u);
}

// WinCalcFrameRect answers what the frame's own layout does, both ways round.
TEST_F(Calls, TheFrameRectangleIsCalculatedAsTheFrameLaysOutItsClient) {
  HWND frame = NULLHANDLE, client = NULLHANDLE;
  RECTL calc{};
  for (ULONG extra : {ULONG(0), ULONG(FCF_VERTSCROLL | FCF_HORZSCROLL)}) {
    SCOPED_TRACE(extra ? "with scroll bars" : "without scroll bars");
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | extra;
    frame = Made(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kLogClass, "Calc", 0, Module(), 77, &client));
    ASSERT_NE(client, NULLHANDLE);
    ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 40, 30, 300, 200, SWP_MOVE | SWP_SIZE));
    SWP laid{};
    WinQueryWindowPos(client, &laid);
    calc = RECTL{40, 30, 340, 230};
    ASSERT_TRUE(WinCalcFrameRect(frame, &calc, TRUE));
    EXPECT_EQ(calc.xLeft, 40 + laid.x);
    EXPECT_EQ(calc.yBottom, 30 + laid.y);
    EXPECT_EQ(calc.xRight - calc.xLeft, laid.cx);
    EXPECT_EQ(calc.yTop - calc.yBottom, laid.cy);
    EXPECT_LT(laid.cy, 200) << "the title bar and the action bar are not the client's";
    if (extra) EXPECT_GT(laid.y, 0) << "the horizontal bar is below the client";
    ASSERT_TRUE(WinCalcFrameRect(frame, &calc, FALSE));
    EXPECT_EQ(calc.xLeft, 40);
    EXPECT_EQ(calc.yBottom, 30);
    EXPECT_EQ(calc.xRight - calc.xLeft, 300);
    EXPECT_EQ(calc.yTop - calc.yBottom, 200);
  }

  RECTL tiny{0, 0, 1, 1};
  EXPECT_FALSE(WinCalcFrameRect(frame, &tiny, TRUE)) << "no room for a client";
  EXPECT_FALSE(WinCalcFrameRect(client, &calc, TRUE)) << "not a frame";
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HWND);
  EXPECT_FALSE(WinCalcFrameRect(frame, nullptr, TRUE));

  PID pid = 0;
  TID tid = 0;
  EXPECT_TRUE(WinQueryWindowProcess(client, &pid, &tid));
  EXPECT_EQ(pid, PID(getpid()));
  EXPECT_EQ(tid, 1u);
  EXPECT_FALSE(WinQueryWindowProcess(HWND(0x7777), &pid, &tid));
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HWND);
}

TEST_F(Calls, TheStandardWindowIsAFrameWithItsControlsAndAClient) {
  HMODULE hmod = Module();
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER;
  HWND client = NULLHANDLE;
  HWND frame = Made(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kLogClass, "Title", 0, hmod, 77, &client));
  ASSERT_NE(frame, NULLHANDLE);
  ASSERT_NE(client, NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);
  EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
  EXPECT_NE(WinWindowFromID(frame, FID_MENU), NULLHANDLE) << "FCF_MENU loads the menu";
  EXPECT_TRUE(WinIsWindowVisible(client)) << "the client shows with its frame";
  char title[16];
  WinQueryWindowText(frame, sizeof title, title);
  EXPECT_STREQ(title, "Title");
  ASSERT_FALSE(MessagesFor(client).empty());
  EXPECT_EQ(MessagesFor(client).front(), ULONG(WM_CREATE));

  // No client class: a frame alone. A client that refuses creation takes its frame with it.
  HWND alone = Made(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "", 0, hmod, 77, &client));
  EXPECT_NE(alone, NULLHANDLE);
  EXPECT_EQ(client, NULLHANDLE);
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRefusingClass, "", 0, 0, 0, &client), NULLHANDLE);
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "NoSuchClass", "", 0, 0, 0, &client), NULLHANDLE);
}

TEST_F(Calls, UpdateWindowPaintsTheWindowAndItsChildrenBeforeItReturns) {
  HWND parent = Made(Window());
  HWND child = Window(parent, 1);
  HWND hidden = Window(parent, 2, 0);
  for (HWND h : {parent, child, hidden}) WinInvalidateRect(h, nullptr, FALSE);
  Log().clear();
  ASSERT_TRUE(WinUpdateWindow(parent));
  EXPECT_EQ(MessagesFor(parent), std::vector<ULONG>{WM_PAINT});
  EXPECT_EQ(MessagesFor(child), std::vector<ULONG>{WM_PAINT});
  EXPECT_TRUE(MessagesFor(hidden).empty()) << "a hidden window does not paint";
  Log().clear();
  WinUpdateWindow(parent);
  EXPECT_TRUE(Log().empty()) << "nothing left to paint";
}

// Drawing: what GpiQueryPel reads back is what the calls drew, in PM coordinates.
class Drawing : public Calls {
 protected:
  void SetUp() override {
    Calls::SetUp();
    hwnd_ = Made(WinCreateWindow(HWND_DESKTOP, kLogClass, "", WS_VISIBLE, 0, 0, 20, 10, NULLHANDLE, HWND_TOP, 0,
                                 nullptr, nullptr));
    hps_ = WinGetPS(hwnd_);
    GpiErase(hps_);
  }
  void TearDown() override {
    WinReleasePS(hps_);
    Calls::TearDown();
  }
  // The pels of a row drawn in colour, as a picture: '#' drawn, '.' background.
  std::string Row(LONG y, LONG color) {
    std::string row;
    for (POINTL p{0, y}; p.x < 20; ++p.x) row += GpiQueryPel(hps_, &p) == color ? '#' : '.';
    return row;
  }
  HWND hwnd_ = NULLHANDLE;
  HPS hps_ = NULLHANDLE;
};

TEST_F(Drawing, LinesBoxesAndPelsDrawBothEndsAndMoveTheCurrentPosition) {
  POINTL p{2, 1};
  GpiSetColor(hps_, CLR_RED);
  GpiMove(hps_, &p);
  POINTL end{6, 1};
  EXPECT_EQ(GpiLine(hps_, &end), GPI_OK);
  EXPECT_EQ(Row(1, CLR_RED), "..#####.............");
  POINTL at;
  ASSERT_TRUE(GpiQueryCurrentPosition(hps_, &at));
  EXPECT_EQ(at.x, 6);
  EXPECT_EQ(at.y, 1);

  // A box from the current position to the corner; the position stays.
  GpiSetColor(hps_, CLR_BLUE);
  POINTL from{8, 2}, corner{12, 6};
  GpiMove(hps_, &from);
  EXPECT_EQ(GpiBox(hps_, DRO_OUTLINE, &corner, 0, 0), GPI_OK);
  EXPECT_EQ(Row(2, CLR_BLUE), "........#####.......");
  EXPECT_EQ(Row(4, CLR_BLUE), "........#...#.......");
  EXPECT_EQ(Row(6, CLR_BLUE), "........#####.......");
  EXPECT_EQ(Row(7, CLR_BLUE), "....................");
  GpiQueryCurrentPosition(hps_, &at);
  EXPECT_EQ(at.x, 8);
  POINTL fillCorner{14, 3};
  GpiSetColor(hps_, CLR_GREEN);
  EXPECT_EQ(GpiBox(hps_, DRO_FILL, &fillCorner, 0, 0), GPI_OK);
  EXPECT_EQ(Row(3, CLR_GREEN), "........#######.....");
  EXPECT_EQ(GpiBox(hps_, 99, &fillCorner, 0, 0), GPI_ERROR);

  // A diagonal, and pels, including ones outside the window that go nowhere.
  GpiSetColor(hps_, CLR_YELLOW);
  POINTL a{0, 9}, b{3, 6};
  GpiMove(hps_, &a);
  GpiLine(hps_, &b);
  for (LONG i = 0; i < 4; ++i) {
    POINTL q{i, 9 - i};
    EXPECT_EQ(GpiQueryPel(hps_, &q), CLR_YELLOW) << i;
  }
  POINTL pel{19, 0}, outside{25, 3};
  EXPECT_EQ(GpiSetPel(hps_, &pel), GPI_OK);
  EXPECT_EQ(GpiSetPel(hps_, &outside), GPI_OK);
  EXPECT_EQ(GpiQueryPel(hps_, &pel), CLR_YELLOW);
  EXPECT_EQ(GpiQueryPel(hps_, &outside), CLR_ERROR);

  // Erase clears it all to the background.
  EXPECT_TRUE(GpiErase(hps_));
  for (LONG y = 0; y < 10; ++y) EXPECT_EQ(Row(y, CLR_BACKGROUND), std::string(20, '#')) << y;
  EXPECT_EQ(GpiLine(0x7fff, &end), GPI_ERROR);
}

TEST_F(Drawing, TheTextBoxAndFontMetricsDescribeTheSameFont) {
  FONTMETRICS fm;
  ASSERT_TRUE(GpiQueryFontMetrics(hps_, sizeof fm, &fm));
  EXPECT_GT(fm.lMaxAscender, 0);
  EXPECT_GT(fm.lAveCharWidth, 0);
  EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
  EXPECT_STRNE(fm.szFacename, "");

  char text[] = "abcd";
  POINTL box[TXTBOX_COUNT];
  ASSERT_TRUE(GpiQueryTextBox(hps_, 4, text, TXTBOX_COUNT, box));
  EXPECT_EQ(box[TXTBOX_TOPLEFT].x, 0);
  EXPECT_EQ(box[TXTBOX_TOPLEFT].y, fm.lMaxAscender);
  EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -fm.lMaxDescender);
  EXPECT_GT(box[TXTBOX_TOPRIGHT].x, 0);
  EXPECT_EQ(box[TXTBOX_BOTTOMRIGHT].x, box[TXTBOX_TOPRIGHT].x);
  EXPECT_EQ(box[TXTBOX_CONCAT].y, 0);

  // The string drawn moves the current position to where the text box says the next starts.
  POINTL start{1, 3};
  GpiCharStringAt(hps_, &start, 4, text);
  POINTL at;
  GpiQueryCurrentPosition(hps_, &at);
  EXPECT_EQ(at.x, start.x + box[TXTBOX_CONCAT].x);

  // A short buffer gets the start of the record.
  LONG first[2] = {};
  EXPECT_TRUE(GpiQueryFontMetrics(hps_, sizeof first, reinterpret_cast<PFONTMETRICS>(first)));
  EXPECT_FALSE(GpiQueryFontMetrics(0x7fff, sizeof fm, &fm));
  EXPECT_FALSE(GpiQueryTextBox(hps_, 4, text, TXTBOX_COUNT, nullptr));
}

TEST_F(Calls, RegionsCombineAndInvalidateTheirRectangles) {
  RECTL two[] = {{0, 0, 10, 10}, {5, 5, 15, 15}};
  HRGN a = GpiCreateRegion(0, 2, two);
  RECTL inner{2, 2, 4, 4};
  HRGN b = GpiCreateRegion(0, 1, &inner);
  HRGN out = GpiCreateRegion(0, 0, nullptr);
  RECTL box;
  EXPECT_EQ(GpiQueryRegionBox(0, a, &box), RGN_COMPLEX);
  EXPECT_EQ(box.xRight, 15);
  EXPECT_EQ(GpiQueryRegionBox(0, out, &box), RGN_NULL);

  struct Case {
    LONG mode, kind;
    POINTL in, out;
  } cases[] = {
      {CRGN_OR, RGN_COMPLEX, {12, 12}, {12, 2}},
      {CRGN_AND, RGN_RECT, {3, 3}, {8, 8}},
      {CRGN_DIFF, RGN_COMPLEX, {8, 8}, {3, 3}},
      {CRGN_XOR, RGN_COMPLEX, {1, 1}, {3, 3}},
      {CRGN_COPY, RGN_COMPLEX, {3, 3}, {12, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GpiCombineRegion(0, out, a, b, c.mode), c.kind) << c.mode;
    POINTL in = c.in, away = c.out;
    EXPECT_EQ(GpiPtInRegion(0, out, &in), PRGN_INSIDE) << c.mode;
    EXPECT_EQ(GpiPtInRegion(0, out, &away), PRGN_OUTSIDE) << c.mode;
  }
  EXPECT_EQ(GpiCombineRegion(0, out, a, b, 99), RGN_ERROR);

  // A window's invalid area takes the region's rectangles.
  HWND w = Made(Window());
  WinUpdateWindow(w);
  RECTL update;
  EXPECT_FALSE(WinQueryUpdateRect(w, &update));
  EXPECT_TRUE(WinInvalidateRegion(w, b, FALSE));
  ASSERT_TRUE(WinQueryUpdateRect(w, &update));
  EXPECT_EQ(update.xLeft, 2);
  EXPECT_EQ(update.yTop, 4);
  EXPECT_FALSE(WinInvalidateRegion(w, 0x7fff, FALSE));
  for (HRGN h : {a, b, out}) EXPECT_TRUE(GpiDestroyRegion(0, h));
  EXPECT_FALSE(GpiDestroyRegion(0, a));
}

TEST_F(Calls, PointsMapBetweenWindowsAndTheScreen) {
  HWND top = Made(WinCreateWindow(HWND_DESKTOP, kLogClass, "", 0, 100, 200, 50, 50, NULLHANDLE, HWND_TOP, 0, nullptr,
                                  nullptr));
  HWND child = WinCreateWindow(top, kLogClass, "", 0, 10, 20, 10, 10, top, HWND_TOP, 1, nullptr, nullptr);
  HWND sibling = WinCreateWindow(top, kLogClass, "", 0, 30, 5, 10, 10, top, HWND_TOP, 2, nullptr, nullptr);
  POINTL p[2] = {{1, 1}, {3, 4}};
  ASSERT_TRUE(WinMapWindowPoints(child, HWND_DESKTOP, p, 2));
  EXPECT_EQ(p[0].x, 111);
  EXPECT_EQ(p[0].y, 221);
  EXPECT_EQ(p[1].y, 224);
  ASSERT_TRUE(WinMapWindowPoints(HWND_DESKTOP, sibling, p, 1));
  EXPECT_EQ(p[0].x, 1 + 10 - 30);
  EXPECT_EQ(p[0].y, 1 + 20 - 5);
  EXPECT_FALSE(WinMapWindowPoints(child, 0x7fff, p, 1));

  ASSERT_TRUE(WinSetPointerPos(HWND_DESKTOP, 115, 225));
  POINTL at;
  ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &at));
  EXPECT_EQ(at.x, 115);
  WinMapWindowPoints(HWND_DESKTOP, child, &at, 1);
  EXPECT_EQ(at.x, 5);
  EXPECT_EQ(at.y, 5);
}

TEST_F(Calls, TheCaptureIsHeldUntilReleasedOrItsWindowGoes) {
  HWND top = Made(Window());
  HWND child = Window(top, 1);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, child));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), child);
  EXPECT_FALSE(WinSetCapture(HWND_DESKTOP, 0x7fff));
  EXPECT_EQ(WinGetLastError(0), (ERRORID)PMERR_INVALID_HWND);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), child);  // a bad handle changes nothing
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, HWND_DESKTOP));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);

  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, child));
  bool refused = false;
  std::thread([&] { refused = !WinSetCapture(HWND_DESKTOP, NULLHANDLE); }).join();
  EXPECT_TRUE(refused);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), child);
  ASSERT_TRUE(WinDestroyWindow(child));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(Calls, TheAnchorBlockIsWinInitializesForEveryWindowAndNoneForAStaleHandle) {
  HWND top = Made(Window());
  HWND child = Window(top, 1);
  const HAB hab = WinInitialize(0);
  EXPECT_EQ(WinQueryAnchorBlock(top), hab);
  EXPECT_EQ(WinQueryAnchorBlock(child), hab);
  WinDestroyWindow(child);
  EXPECT_EQ(WinQueryAnchorBlock(child), NULLHANDLE);
}

TEST_F(Calls, TheSystemMenuHoldsTheWindowCommandsAndTakesItemMessages) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
  HWND client;
  HWND frame = Made(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kLogClass, "", 0, 0, 0, &client));
  HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
  ASSERT_NE(sysmenu, NULLHANDLE);
  MENUITEM mi;
  ASSERT_TRUE(WinSendMsg(sysmenu, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&mi)));
  HWND pulldown = mi.hwndSubMenu;
  ASSERT_NE(pulldown, NULLHANDLE);
  EXPECT_TRUE(WinSendMsg(sysmenu, MM_QUERYITEM, MPFROM2SHORT(SC_CLOSE, TRUE), MPFROMP(&mi)));
  EXPECT_FALSE(WinSendMsg(sysmenu, MM_QUERYITEM, MPFROM2SHORT(SC_CLOSE, FALSE), MPFROMP(&mi)))
      << "without fIncludeSubmenus only the menu's own items";
  // What the frame cannot do is disabled.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(pulldown, MM_QUERYITEMATTR, MPFROM2SHORT(SC_SIZE, TRUE), MPFROMSHORT(MIA_DISABLED))),
            MIA_DISABLED);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(pulldown, MM_QUERYITEMATTR, MPFROM2SHORT(SC_MINIMIZE, TRUE),
                                    MPFROMSHORT(MIA_DISABLED))),
            0);

  const SHORT count = SHORT1FROMMR(WinSendMsg(pulldown, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sysmenu, MM_DELETEITEM, MPFROM2SHORT(SC_SIZE, TRUE), MPVOID)), count - 1);
  EXPECT_FALSE(WinSendMsg(sysmenu, MM_QUERYITEM, MPFROM2SHORT(SC_SIZE, TRUE), MPFROMP(&mi)));
  MENUITEM add = {MIT_END, MIS_TEXT, 0, 0x321, NULLHANDLE, 0};
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(pulldown, MM_INSERTITEM, MPFROMP(&add), MPFROMP("~About"))), count - 1);
  char text[16];
  WinSendMsg(pulldown, MM_QUERYITEMTEXT, MPFROM2SHORT(0x321, sizeof text), MPFROMP(text));
  EXPECT_STREQ(text, "~About");
  // Deleting the pull-down's item takes the pull-down window with it.
  WinSendMsg(sysmenu, MM_DELETEITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPVOID);
  EXPECT_FALSE(WinIsWindow(0, pulldown));

  // The frame keeps the icon it is given.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYICON, MPVOID, MPVOID)), 0u);
  EXPECT_TRUE(WinSendMsg(frame, WM_SETICON, MPFROMLONG(0x1234), MPVOID));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYICON, MPVOID, MPVOID)), 0x1234u);
}

// List boxes: an owner that records notifications and draws owner-drawn items.
struct Drawn {
  LONG item;
  uintptr_t handle;
  ULONG selected;
  RECTL rect;
};
std::vector<Drawn>& DrawnItems() {
  static std::vector<Drawn> drawn;
  return drawn;
}
bool ownerDraws = true;
bool ownerShowsSelection = true;
constexpr char kOwnerClass[] = "CallsOwner";

MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_MEASUREITEM:
      Log().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
      return MRFROMSHORT(15);
    case WM_DRAWITEM: {
      auto* oi = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
      DrawnItems().push_back({oi->idItem, oi->hItem, oi->fsState, oi->rclItem});
      if (!ownerDraws) return (MRESULT)FALSE;
      WinFillRect(oi->hps, &oi->rclItem, CLR_BLUE);
      if (ownerShowsSelection) oi->fsState = oi->fsStateOld = FALSE;
      return (MRESULT)TRUE;
    }
    case WM_CONTROL:
      Log().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

class ListBox : public Calls {
 protected:
  static constexpr ULONG kId = 40;
  void SetUp() override {
    Calls::SetUp();
    static bool registered = WinRegisterClass(0, kOwnerClass, OwnerProc, 0, 0);
    ASSERT_TRUE(registered);
    owner_ = Made(WinCreateWindow(HWND_DESKTOP, kOwnerClass, "", WS_VISIBLE, 0, 0, 200, 200, NULLHANDLE, HWND_TOP, 0,
                                  nullptr, nullptr));
    DrawnItems().clear();
    ownerDraws = ownerShowsSelection = true;
  }
  HWND Make(ULONG style, LONG cy = 100) {
    HWND lb = WinCreateWindow(owner_, WC_LISTBOX, "", WS_VISIBLE | style, 10, 10, 80, cy, owner_, HWND_TOP, kId,
                              nullptr, nullptr);
    EXPECT_NE(lb, NULLHANDLE);
    return lb;
  }
  static void Fill(HWND lb, std::initializer_list<const char*> items) {
    for (const char* item : items) WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
  }
  static SHORT Selection(HWND lb, SHORT after = LIT_FIRST) {
    return (SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(after), MPVOID));
  }
  // The notifications the owner heard, by code.
  std::vector<USHORT> Notes() {
    std::vector<USHORT> notes;
    for (const Seen& s : Log())
      if (s.msg == WM_CONTROL && LOUSHORT(s.mp1) == kId) notes.push_back(HIUSHORT(s.mp1));
    Log().clear();
    return notes;
  }
  HWND owner_ = NULLHANDLE;
};

TEST_F(ListBox, ItemsSortSelectAndKeepTheirHandles) {
  HWND lb = Make(0);
  for (const char* item : {"pear", "Apple", "fig"})
    WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(item));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(1), MPFROMP("banana"))), 1);
  char text[16];
  std::vector<std::string> order;
  for (SHORT i = 0; i < 4; ++i) {
    WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
    order.push_back(text);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Apple", "banana", "fig", "pear"}));
  EXPECT_EQ(Selection(lb), LIT_NONE);
  Notes();

  // One selected item at a time; the owner hears each change.
  EXPECT_TRUE(WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE)));
  EXPECT_TRUE(WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE)));
  EXPECT_EQ(Selection(lb), 3);
  EXPECT_EQ(Selection(lb, 3), LIT_NONE);
  EXPECT_FALSE(WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(9), MPFROMSHORT(TRUE)));
  EXPECT_EQ(Notes(), (std::vector<USHORT>{LN_SELECT, LN_SELECT}));

  // A handle is pointer-sized.
  static int anchor;
  EXPECT_TRUE(WinSendMsg(lb, LM_SETITEMHANDLE, MPFROMSHORT(1), MPFROMP(&anchor)));
  EXPECT_EQ(PVOIDFROMMR(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMSHORT(1), MPVOID)), &anchor);
  WinSendMsg(lb, LM_DELETEITEM, MPFROMSHORT(0), MPVOID);
  EXPECT_EQ(PVOIDFROMMR(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMSHORT(0), MPVOID)), &anchor)
      << "the handle moves with its item";
  EXPECT_EQ(Selection(lb), 2) << "and so does the selection";
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(2), MPVOID)), 4);
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(7), MPVOID)), LIT_ERROR);
  EXPECT_TRUE(WinSendMsg(lb, LM_DELETEALL, MPVOID, MPVOID));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 0);
  EXPECT_EQ(Notes(), std::vector<USHORT>{LN_SELECT}) << "the selected item went";
}

TEST_F(ListBox, MultipleSelectionIsWalkedWithQuerySelection) {
  HWND lb = Make(LS_MULTIPLESEL);
  Fill(lb, {"a", "b", "c", "d", "e"});
  for (SHORT i : {1, 3, 4}) WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
  WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(4), MPFROMSHORT(FALSE));
  std::vector<SHORT> selected;
  for (SHORT i = Selection(lb); i != LIT_NONE; i = Selection(lb, i)) selected.push_back(i);
  EXPECT_EQ(selected, (std::vector<SHORT>{1, 3}));
  WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
  EXPECT_EQ(Selection(lb), LIT_NONE);
}

TEST_F(ListBox, SearchesTakePrefixSubstringAndCaseAndGoRound) {
  HWND lb = Make(0);
  Fill(lb, {"Alpha", "beta", "alphabet", "Gamma"});
  struct Case {
    USHORT cmd;
    SHORT start;
    const char* text;
    SHORT found;
  } cases[] = {
      {0, LIT_FIRST, "ALPHA", 0},
      {0, LIT_FIRST, "alph", LIT_NONE},
      {LSS_PREFIX, LIT_FIRST, "alph", 0},
      {LSS_PREFIX, 0, "alph", 2},  // after the start item
      {LSS_PREFIX, 2, "alph", 0},  // round past the end
      {LSS_PREFIX | LSS_CASESENSITIVE, LIT_FIRST, "alph", 2},
      {LSS_SUBSTRING, LIT_FIRST, "MM", 3},
      {LSS_SUBSTRING | LSS_CASESENSITIVE, LIT_FIRST, "MM", LIT_NONE},
      {LSS_SUBSTRING, 1, "ta", 1},  // the start item is looked at last
      {0, 9, "beta", LIT_ERROR},
  };
  for (const Case& c : cases)
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_SEARCHSTRING, MPFROM2SHORT(c.cmd, c.start), MPFROMP(c.text))),
              c.found)
        << c.text << " cmd " << c.cmd << " from " << c.start;

  // The combination box searches the same way.
  HWND combo = WinCreateWindow(owner_, WC_COMBOBOX, "", 0, 0, 0, 50, 50, owner_, HWND_TOP, 41, nullptr, nullptr);
  Fill(combo, {"one", "two"});
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(combo, LM_SEARCHSTRING, MPFROM2SHORT(LSS_SUBSTRING, LIT_FIRST), MPFROMP("w"))), 1);
}

TEST_F(ListBox, TheOwnerMeasuresAndDrawsTheItemsShown) {
  HWND lb = Make(LS_OWNERDRAW, 2 + 3 * 15 + 7);  // room for three items of 15 and a part
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front().msg, ULONG(WM_MEASUREITEM)) << "measured when made";
  Fill(lb, {"a", "b", "c", "d", "e"});
  WinSendMsg(lb, LM_SETITEMHANDLE, MPFROMSHORT(2), MPFROMLONG(0xC0FFEE));
  WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  WinSendMsg(lb, LM_SETTOPINDEX, MPFROMSHORT(1), MPVOID);
  DrawnItems().clear();
  ASSERT_TRUE(WinUpdateWindow(lb));
  ASSERT_EQ(DrawnItems().size(), 3u) << "the items that fit whole, from the top index";
  EXPECT_EQ(DrawnItems()[0].item, 1);
  EXPECT_EQ(DrawnItems()[0].selected, ULONG(TRUE));
  EXPECT_EQ(DrawnItems()[1].handle, 0xC0FFEEu);
  EXPECT_EQ(DrawnItems()[1].selected, ULONG(FALSE));
  EXPECT_EQ(DrawnItems()[0].rect.yTop - DrawnItems()[0].rect.yBottom, 15);
  EXPECT_EQ(DrawnItems()[0].rect.yBottom, DrawnItems()[1].rect.yTop) << "top down, one under the other";

  // What the owner drew stays; an owner that leaves the selection to the list box gets it inverted.
  HPS hps = WinGetPS(lb);
  POINTL inFirst{20, DrawnItems()[0].rect.yBottom + 3}, inSecond{20, DrawnItems()[1].rect.yBottom + 3};
  EXPECT_EQ(GpiQueryPel(hps, &inFirst), CLR_BLUE);
  ownerShowsSelection = false;
  WinInvalidateRect(lb, nullptr, FALSE);
  WinUpdateWindow(lb);
  EXPECT_EQ(GpiQueryPel(hps, &inFirst), CLR_YELLOW) << "blue inverted";
  EXPECT_EQ(GpiQueryPel(hps, &inSecond), CLR_BLUE);
  WinReleasePS(hps);

  // An owner that does not draw an item leaves it to the list box.
  ownerDraws = false;
  DrawnItems().clear();
  WinInvalidateRect(lb, nullptr, FALSE);
  WinUpdateWindow(lb);
  EXPECT_EQ(DrawnItems().size(), 3u);
}

TEST_F(ListBox, KeysAndClicksMoveTheSelectionAndEnterTellsTheOwner) {
  HWND lb = Make(0, 2 + 4 * 15);
  WinSendMsg(lb, LM_SETITEMHEIGHT, MPFROMSHORT(15), MPVOID);
  Fill(lb, {"red", "green", "blue", "cyan", "grey", "black"});
  auto key = [&](USHORT fs, USHORT ch, USHORT vk) {
    return WinSendMsg(lb, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(ch, vk));
  };
  Notes();
  key(KC_VIRTUALKEY, 0, VK_DOWN);
  EXPECT_EQ(Selection(lb), 1);
  key(KC_VIRTUALKEY, 0, VK_END);
  EXPECT_EQ(Selection(lb), 5);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, MPVOID, MPVOID)), 2) << "scrolled to show it";
  key(KC_CHAR, 'g', 0);
  EXPECT_EQ(Selection(lb), 1) << "the next item starting with the letter, round the end";
  key(KC_CHAR, 'G', 0);
  EXPECT_EQ(Selection(lb), 4);
  EXPECT_TRUE(key(KC_VIRTUALKEY, 0, VK_NEWLINE));
  EXPECT_EQ(Notes(), (std::vector<USHORT>{LN_SELECT, LN_SCROLL, LN_SELECT, LN_SCROLL, LN_SELECT, LN_SELECT, LN_ENTER}));

  // A click selects the item under the pointer (the top one is the third, scrolled); a
  // double click also tells the owner.
  WinSendMsg(lb, LM_SETTOPINDEX, MPFROMSHORT(2), MPVOID);
  const SHORT y = 2 + 4 * 15 - 1 - 1 - 15 - 3;  // in the second row shown
  WinSendMsg(lb, WM_BUTTON1DOWN, MPFROM2SHORT(20, y), MPFROM2SHORT(0, 0));
  EXPECT_EQ(Selection(lb), 3);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), lb);
  Notes();
  WinSendMsg(lb, WM_BUTTON1DBLCLK, MPFROM2SHORT(20, y), MPFROM2SHORT(0, 0));
  EXPECT_EQ(Notes(), std::vector<USHORT>{LN_ENTER});
}

TEST_F(ListBox, TheScrollBarAndScrollMessagesMoveTheTopItem) {
  HWND lb = Make(0, 2 + 4 * 15);
  WinSendMsg(lb, LM_SETITEMHEIGHT, MPFROMSHORT(15), MPVOID);
  Fill(lb, {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  auto top = [&] { return SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, MPVOID, MPVOID)); };
  WinSendMsg(lb, WM_VSCROLL, MPFROMSHORT(kId), MPFROM2SHORT(0, SB_LINEDOWN));
  EXPECT_EQ(top(), 1);
  WinSendMsg(lb, WM_VSCROLL, MPFROMSHORT(kId), MPFROM2SHORT(0, SB_PAGEDOWN));
  EXPECT_EQ(top(), 5) << "no further than the last page";
  WinSendMsg(lb, WM_VSCROLL, MPFROMSHORT(kId), MPFROM2SHORT(0, SB_LINEUP));
  EXPECT_EQ(top(), 4);
  // A click on the bar above its thumb is a page up, and selects nothing.
  WinSendMsg(lb, WM_BUTTON1DOWN, MPFROM2SHORT(80 - 4, 2 + 4 * 15 - 3), MPFROM2SHORT(0, 0));
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(Selection(lb), LIT_NONE);
  Notes();
  WinSendMsg(lb, LM_SETTOPINDEX, MPFROMSHORT(0), MPVOID);
  EXPECT_TRUE(Notes().empty()) << "no scroll, no LN_SCROLL";
}

// All the items selected, walked with LM_QUERYSELECTION as PM's documentation tells.
std::vector<SHORT> AllSelected(HWND lb) {
  std::vector<SHORT> selected;
  for (SHORT i = (SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
       i != LIT_NONE && selected.size() < 100;
       i = (SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(i), MPVOID)))
    selected.push_back(i);
  return selected;
}

// A list box of six rows of 15 (for the clicks on each row) with six items.
class ListBoxSelection : public ListBox {
 protected:
  HWND MakeSix(ULONG style) {
    HWND lb = Make(style, 2 + 6 * 15);
    WinSendMsg(lb, LM_SETITEMHEIGHT, MPFROMSHORT(15), MPVOID);
    Fill(lb, {"a", "b", "c", "d", "e", "f"});
    Notes();
    return lb;
  }
  static MPARAM InRow(SHORT row) { return MPFROM2SHORT(20, 2 + 6 * 15 - 1 - 1 - row * 15 - 7); }
  static void Click(HWND lb, SHORT row, USHORT fs = 0) {
    WinSendMsg(lb, WM_BUTTON1DOWN, InRow(row), MPFROM2SHORT(0, fs));
    WinSendMsg(lb, WM_BUTTON1UP, InRow(row), MPFROM2SHORT(0, fs));
  }
  static void Key(HWND lb, USHORT vk, USHORT fs = 0) {
    WinSendMsg(lb, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | fs, 1, 0), MPFROM2SHORT(0, vk));
  }
  static void Char(HWND lb, char c, USHORT fs) {
    WinSendMsg(lb, WM_CHAR, MPFROMSH2CH(KC_CHAR | fs, 1, 0), MPFROM2SHORT(UCHAR(c), 0));
  }
  size_t Selects() {
    size_t n = 0;
    for (USHORT note : Notes()) n += note == LN_SELECT;
    return n;
  }
};

TEST_F(ListBoxSelection, ExtendedSelectionTakesShiftCtrlArrowsAndSwipes) {
  HWND lb = MakeSix(LS_EXTENDEDSEL);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<SHORT> selected;
    size_t selects;  // LN_SELECT heard
  } steps[] = {
      {"click", [&] { Click(lb, 1); }, {1}, 1},
      {"shift+click: the range from the item clicked", [&] { Click(lb, 3, KC_SHIFT); }, {1, 2, 3}, 1},
      {"ctrl+click adds one", [&] { Click(lb, 5, KC_CTRL); }, {1, 2, 3, 5}, 1},
      {"shift+click from the last ctrl+click", [&] { Click(lb, 4, KC_SHIFT); }, {4, 5}, 1},
      {"ctrl+shift+click adds the range", [&] { Click(lb, 1, KC_SHIFT | KC_CTRL); }, {1, 2, 3, 4, 5}, 1},
      {"ctrl+click takes one away", [&] { Click(lb, 3, KC_CTRL); }, {1, 2, 4, 5}, 1},
      {"an arrow selects one", [&] { Key(lb, VK_DOWN); }, {4}, 1},
      {"shift+arrow extends", [&] { Key(lb, VK_DOWN, KC_SHIFT); }, {4, 5}, 1},
      {"ctrl+arrow moves the cursor only", [&] { Key(lb, VK_UP, KC_CTRL); Key(lb, VK_UP, KC_CTRL); }, {4, 5}, 0},
      {"ctrl+space toggles the cursor's item", [&] { Key(lb, VK_SPACE, KC_CTRL); }, {3, 4, 5}, 1},
      {"ctrl+backslash selects none", [&] { Char(lb, '\\', KC_CTRL); }, {}, 1},
      {"ctrl+slash selects all", [&] { Char(lb, '/', KC_CTRL); }, {0, 1, 2, 3, 4, 5}, 1},
      {"space selects the cursor's item alone", [&] { Key(lb, VK_SPACE); }, {3}, 1},
  };
  for (Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(AllSelected(lb), step.selected);
    EXPECT_EQ(Selects(), step.selects);
  }
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_CURSOR), MPVOID)), 3);

  // A swipe with button 1 held selects what it passes over; the list box holds the pointer
  // meanwhile, and rows beyond the items count as the last one.
  WinSendMsg(lb, WM_BUTTON1DOWN, InRow(0), MPFROM2SHORT(0, 0));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), lb);
  WinSendMsg(lb, WM_MOUSEMOVE, InRow(2), MPFROM2SHORT(0, 0));
  EXPECT_EQ(AllSelected(lb), (std::vector<SHORT>{0, 1, 2}));
  WinSendMsg(lb, WM_MOUSEMOVE, MPFROM2SHORT(20, -40), MPFROM2SHORT(0, 0));
  EXPECT_EQ(AllSelected(lb), (std::vector<SHORT>{0, 1, 2, 3, 4, 5}));
  WinSendMsg(lb, WM_BUTTON1UP, MPFROM2SHORT(20, -40), MPFROM2SHORT(0, 0));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  Notes();
  WinSendMsg(lb, WM_MOUSEMOVE, InRow(1), MPFROM2SHORT(0, 0));
  EXPECT_EQ(AllSelected(lb).size(), 6u) << "a move without the button selects nothing";
}

TEST_F(ListBoxSelection, MultipleSelectionTogglesAndTheArrowsOnlyMoveTheCursor) {
  HWND lb = MakeSix(LS_MULTIPLESEL);
  Click(lb, 1);
  Click(lb, 3);
  Click(lb, 1);
  EXPECT_EQ(AllSelected(lb), std::vector<SHORT>{3});
  EXPECT_EQ(Selects(), 3u);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE) << "no swipe";
  Key(lb, VK_DOWN);
  EXPECT_EQ(AllSelected(lb), std::vector<SHORT>{3});
  EXPECT_EQ(Selects(), 0u);
  Key(lb, VK_SPACE);
  EXPECT_EQ(AllSelected(lb), (std::vector<SHORT>{2, 3}));
  EXPECT_EQ(Selects(), 1u);
}

// LS_HORZSCROLL: a bar along the bottom; the items scroll left as far as their extent (the
// widest text, or LM_SETITEMWIDTH) passes what is shown, by WM_HSCROLL, the arrows and clicks
// on the bar. An owner-drawn item's rectangle moves with it.
TEST_F(ListBox, HorizontalScrollingMovesTheItemsAsFarAsTheirWidth) {
  HWND lb = Make(LS_OWNERDRAW | LS_HORZSCROLL, 2 + 4 * 15 + 10);
  Fill(lb, {"a", "b", "c", "d"});
  WinSendMsg(lb, LM_SETITEMWIDTH, MPFROMLONG(200), MPVOID);
  auto left = [&] {
    DrawnItems().clear();
    WinInvalidateRect(lb, nullptr, FALSE);
    WinUpdateWindow(lb);
    EXPECT_EQ(DrawnItems().size(), 4u) << "four rows above the bar";
    return DrawnItems().empty() ? 0 : DrawnItems()[0].rect.xLeft;
  };
  const LONG most = 200 - (80 - 2);  // no vertical bar: all four fit
  EXPECT_EQ(left(), 1);
  Notes();
  WinSendMsg(lb, WM_HSCROLL, MPFROMSHORT(kId), MPFROM2SHORT(0, SB_LINERIGHT));
  EXPECT_EQ(left(), 1 - 6) << "a character's width";
  EXPECT_EQ(Notes(), std::vector<USHORT>{LN_SCROLL});
  WinSendMsg(lb, WM_HSCROLL, MPFROMSHORT(kId), MPFROM2SHORT(0, SB_PAGERIGHT));
  WinSendMsg(lb, WM_HSCROLL, MPFROMSHORT(kId), MPFROM2SHORT(0, SB_PAGERIGHT));
  EXPECT_EQ(left(), 1 - most) << "no further than the widest item";
  EXPECT_EQ(DrawnItems()[0].rect.xRight - DrawnItems()[0].rect.xLeft, 200);
  WinSendMsg(lb, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_LEFT));
  EXPECT_EQ(left(), 1 - most + 6);
  // A click on the bar left of its thumb is a page left, and selects nothing.
  WinSendMsg(lb, WM_BUTTON1DOWN, MPFROM2SHORT(3, 5), MPFROM2SHORT(0, 0));
  EXPECT_EQ(left(), 1 - (most - 6 - (80 - 2)));
  EXPECT_EQ(AllSelected(lb), std::vector<SHORT>{});
  WinSendMsg(lb, WM_HSCROLL, MPFROMSHORT(kId), MPFROM2SHORT(50, SB_SLIDERPOSITION));
  EXPECT_EQ(left(), 1 - 50);
  WinSendMsg(lb, LM_SETITEMWIDTH, MPFROMLONG(40), MPVOID);
  EXPECT_EQ(left(), 1) << "narrower than the list box: nothing to scroll";

  // Without the style the arrows go to the owner and nothing scrolls.
  HWND plain = Make(LS_OWNERDRAW);
  Fill(plain, {"a"});
  WinSendMsg(plain, LM_SETITEMWIDTH, MPFROMLONG(400), MPVOID);
  WinSendMsg(plain, WM_HSCROLL, MPFROMSHORT(kId), MPFROM2SHORT(0, SB_PAGERIGHT));
  DrawnItems().clear();
  WinUpdateWindow(plain);
  ASSERT_FALSE(DrawnItems().empty());
  EXPECT_EQ(DrawnItems()[0].rect.xLeft, 1);
}

const DLGITEMDEF kListDlgItems[] = {
    {79, WC_FRAME, "List", FS_DLGBORDER, 10, 10, 100, 80, FCF_TITLEBAR, 0, nullptr},
    {42, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP, 4, 4, 60, 60, 0, 0, nullptr},
};
const DLGTEMPLATEDEF kListDlg = {850, 42, 2, kListDlgItems};
const RESOURCEDEF kListResources[] = {{RT_DIALOG, 79, &kListDlg}};

TEST_F(ListBox, ADialogTemplatesListBoxIsMade) {
  HMODULE hmod = LxRegisterModule("PMCALLSLIST");
  LxRegisterResources(hmod, kListResources, 1);
  HWND dlg = Made(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, hmod, 79, nullptr));
  ASSERT_NE(dlg, NULLHANDLE);
  HWND lb = WinWindowFromID(dlg, 42);
  ASSERT_NE(lb, NULLHANDLE);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), lb);
  Fill(lb, {"x"});
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 1);
}

// Bitmaps: red green over blue and a transparent pel, rows from the top.
const ULONG kPels[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0x00000000};
const BITMAPDEF kBitmap = {2, 2, kPels};
const DLGITEMDEF kBitmapDlgItems[] = {
    {81, WC_FRAME, "Bitmap", FS_DLGBORDER, 10, 10, 100, 80, 0, 0, nullptr},
    {43, WC_STATIC, "#80", WS_VISIBLE | SS_BITMAP, 4, 4, 20, 20, 0, 0, nullptr},
};
const DLGTEMPLATEDEF kBitmapDlg = {850, 0, 2, kBitmapDlgItems};
const RESOURCEDEF kBitmapResources[] = {{RT_BITMAP, 80, &kBitmap}, {RT_DIALOG, 81, &kBitmapDlg}};

HMODULE BitmapModule() {
  static HMODULE hmod = [] {
    HMODULE h = LxRegisterModule("PMCALLSBITMAP");
    LxRegisterResources(h, kBitmapResources, 2);
    return h;
  }();
  return hmod;
}

TEST_F(Drawing, BitmapsDrawAtAPointOrStretchedAndLeaveTransparentPelsAlone) {
  HBITMAP hbm = GpiLoadBitmap(hps_, BitmapModule(), 80, 0, 0);
  ASSERT_NE(hbm, NULLHANDLE);
  EXPECT_EQ(GpiLoadBitmap(hps_, BitmapModule(), 99, 0, 0), NULLHANDLE);
  POINTL at{1, 1};
  ASSERT_TRUE(WinDrawBitmap(hps_, hbm, nullptr, &at, 0, 0, DBM_NORMAL));
  auto pel = [&](LONG x, LONG y) {
    POINTL p{x, y};
    return GpiQueryPel(hps_, &p);
  };
  EXPECT_EQ(pel(1, 2), CLR_RED) << "the top row is drawn above";
  EXPECT_EQ(pel(2, 2), CLR_GREEN);
  EXPECT_EQ(pel(1, 1), CLR_BLUE);
  EXPECT_EQ(pel(2, 1), CLR_BACKGROUND) << "a transparent pel leaves what was there";

  RECTL to{10, 0, 14, 4};
  ASSERT_TRUE(WinDrawBitmap(hps_, hbm, nullptr, reinterpret_cast<PPOINTL>(&to), 0, 0, DBM_STRETCH));
  EXPECT_EQ(pel(10, 3), CLR_RED);
  EXPECT_EQ(pel(11, 2), CLR_RED);
  EXPECT_EQ(pel(12, 3), CLR_GREEN);
  EXPECT_EQ(pel(11, 1), CLR_BLUE);
  EXPECT_EQ(pel(13, 0), CLR_BACKGROUND);
  EXPECT_TRUE(GpiDeleteBitmap(hbm));
  EXPECT_FALSE(WinDrawBitmap(hps_, hbm, nullptr, &at, 0, 0, DBM_NORMAL));

  // A static of SS_BITMAP shows the bitmap its text names, at its lower left corner.
  HWND dlg = Made(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, BitmapModule(), 81, nullptr));
  HPS staticPs = WinGetPS(WinWindowFromID(dlg, 43));
  POINTL corner{0, 0};
  EXPECT_EQ(GpiQueryPel(staticPs, &corner), CLR_BLUE);
  // A new text shows the bitmap it names, or none.
  WinSetWindowText(WinWindowFromID(dlg, 43), "#99");
  EXPECT_NE(GpiQueryPel(staticPs, &corner), CLR_BLUE);
  WinSetWindowText(WinWindowFromID(dlg, 43), "#80");
  EXPECT_EQ(GpiQueryPel(staticPs, &corner), CLR_BLUE);
  WinReleasePS(staticPs);
}

}  // namespace

// Menus: the items a program inserts at run time, the documented answers of the item
// messages, and what choosing an item sends.
bool refuseChoice = false;
MRESULT EXPENTRY ChoosingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_MENUSELECT && SHORT2FROMMP(mp1) && refuseChoice) {
    Log().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
    return (MRESULT)FALSE;
  }
  return LogProc(hwnd, msg, mp1, mp2);
}

std::vector<Seen> MenuMessages(HWND hwnd) {
  std::vector<Seen> out;
  for (const Seen& s : Log())
    if (s.hwnd == hwnd && (s.msg == WM_MENUSELECT || s.msg == WM_MENUEND || s.msg == WM_COMMAND ||
                           s.msg == WM_SYSCOMMAND || s.msg == WM_HELP))
      out.push_back(s);
  return out;
}

TEST_F(Calls, MenuItemsInsertedAtRunTimeAnswerTheItemMessagesAndPostTheirCommands) {
  WinRegisterClass(0, "CallsChoosing", ChoosingProc, 0, 0);
  ULONG flags = FCF_TITLEBAR | FCF_MENU;
  HWND client;
  HWND frame = Made(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "CallsChoosing", "", 0, Module(), 77, &client));
  HWND bar = WinWindowFromID(frame, FID_MENU);
  HWND sub = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 400, nullptr, nullptr);
  ASSERT_NE(sub, NULLHANDLE);
  MENUITEM open = {MIT_END, MIS_TEXT, 0, 401, NULLHANDLE, 0};
  MENUITEM save = {MIT_END, MIS_TEXT, MIA_DISABLED, 402, NULLHANDLE, 0};
  MENUITEM help = {MIT_END, MIS_TEXT | MIS_HELP, 0, 403, NULLHANDLE, 0};
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sub, MM_INSERTITEM, MPFROMP(&open), MPFROMP("~Open"))), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sub, MM_INSERTITEM, MPFROMP(&save), MPFROMP("~Save"))), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sub, MM_INSERTITEM, MPFROMP(&help), MPFROMP("~Help"))), 2);
  MENUITEM edit = {MIT_END, MIS_TEXT | MIS_SUBMENU, 0, 400, sub, 0};
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_INSERTITEM, MPFROMP(&edit), MPFROMP("~Edit"))), 1);
  MENUITEM dangling = {MIT_END, MIS_SUBMENU, 0, 404, 0x7ffffff0, 0};
  EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(bar, MM_INSERTITEM, MPFROMP(&dangling), MPFROMP("x")))), MIT_ERROR)
      << "a submenu item needs a menu window";
  EXPECT_EQ(WinQueryWindow(sub, QW_PARENT), bar);

  struct Query {
    ULONG msg;
    MPARAM mp1;
    SHORT answer;
  } queries[] = {
      {MM_QUERYITEMCOUNT, MPVOID, 2},
      {MM_ITEMIDFROMPOSITION, MPFROMSHORT(1), 400},
      {MM_ITEMIDFROMPOSITION, MPFROMSHORT(2), MIT_ERROR},
      {MM_ITEMPOSITIONFROMID, MPFROM2SHORT(402, TRUE), 1},  // its place in its own pull-down
      {MM_ITEMPOSITIONFROMID, MPFROM2SHORT(402, FALSE), MIT_NONE},
      {MM_QUERYITEMTEXTLENGTH, MPFROM2SHORT(401, TRUE), 5},
      {MM_ISITEMVALID, MPFROM2SHORT(401, TRUE), TRUE},
      {MM_ISITEMVALID, MPFROM2SHORT(402, TRUE), FALSE},  // disabled
      {MM_ISITEMVALID, MPFROM2SHORT(401, FALSE), FALSE},
      {MM_QUERYITEMATTR, MPFROM2SHORT(402, TRUE), MIA_DISABLED},
  };
  for (const Query& q : queries)
    EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(bar, q.msg, q.mp1, MPFROMSHORT(MIA_DISABLED)))), q.answer)
        << std::hex << q.msg << " " << LONGFROMMP(q.mp1);
  char text[8];
  EXPECT_EQ(LONGFROMMR(WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(401, 4), MPFROMP(text))), 3u);
  EXPECT_STREQ(text, "~Op") << "cut to the buffer";

  // Chosen: highlighted, chosen, ended; the command comes later, posted.
  Log().clear();
  EXPECT_TRUE(WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(401, TRUE), MPFROM2SHORT(0, TRUE)));
  std::vector<Seen> seen = MenuMessages(client);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].msg, ULONG(WM_MENUSELECT));
  EXPECT_EQ(seen[0].mp1, 401u) << "highlighted, not chosen";
  EXPECT_EQ(seen[0].mp2, sub);
  EXPECT_EQ(seen[1].mp1, 401u | (TRUE << 16)) << "chosen";
  EXPECT_EQ(seen[2].msg, ULONG(WM_MENUEND));
  EXPECT_EQ(seen[2].mp1, 400u);
  Drain();
  seen = MenuMessages(client);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].msg, ULONG(WM_COMMAND));
  EXPECT_EQ(seen[3].mp1, 401u);
  EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(seen[3].mp2)), CMDSRC_MENU);
  // A help item asks for help.
  Log().clear();
  WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(403, TRUE), MPFROM2SHORT(0, TRUE));
  Drain();
  ASSERT_FALSE(MenuMessages(client).empty());
  EXPECT_EQ(MenuMessages(client).back().msg, ULONG(WM_HELP));

  // Nothing is posted for a disabled item, an item in a disabled submenu, or a refused choice.
  for (int attempt = 0; attempt < 3; ++attempt) {
    refuseChoice = attempt == 2;
    if (attempt == 1) {
      WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(400, FALSE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
      EXPECT_FALSE(WinSendMsg(bar, MM_ISITEMVALID, MPFROM2SHORT(401, TRUE), MPVOID));
    }
    if (attempt == 2) WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(400, FALSE), MPFROM2SHORT(MIA_DISABLED, 0));
    Log().clear();
    EXPECT_FALSE(WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(attempt == 0 ? 402 : 401, TRUE), MPFROM2SHORT(0, TRUE)));
    Drain();
    for (ULONG msg : MessagesFor(client)) EXPECT_NE(msg, ULONG(WM_COMMAND)) << attempt;
  }
  refuseChoice = false;

  // MM_SETITEM makes the item another one's submenu holder; MM_REMOVEITEM leaves the submenu.
  MENUITEM plain = {0, MIS_TEXT, 0, 300, NULLHANDLE, 0};
  EXPECT_TRUE(WinSendMsg(bar, MM_SETITEM, MPFROM2SHORT(0, FALSE), MPFROMP(&plain)));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_REMOVEITEM, MPFROM2SHORT(400, FALSE), MPVOID)), 1);
  EXPECT_TRUE(WinIsWindow(0, sub));
  WinDestroyWindow(sub);
}

// A CF_TEXT object as a PM program makes one.
ULONG TextObject(const char* text, ULONG flags = PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE) {
  PVOID p = nullptr;
  if (DosAllocSharedMem(&p, nullptr, ULONG(std::strlen(text) + 1), flags) != NO_ERROR) return 0;
  std::strcpy(static_cast<char*>(p), text);
  return ULONG(reinterpret_cast<uintptr_t>(p));
}

std::string ClipboardText() {
  if (!WinOpenClipbrd(0)) return "(not open)";
  ULONG data = WinQueryClipbrdData(0, CF_TEXT);
  std::string text = data ? reinterpret_cast<const char*>(uintptr_t(data)) : "(none)";
  WinCloseClipbrd(0);
  return text;
}

TEST_F(Calls, TheClipboardTakesATextObjectWhileOpenAndGivesItBack) {
  ULONG object = TextObject("one\r\ntwo");
  ASSERT_NE(object, 0u);
  EXPECT_FALSE(WinSetClipbrdData(0, object, CF_TEXT, CFI_POINTER)) << "not open";
  ASSERT_TRUE(WinOpenClipbrd(0));
  EXPECT_TRUE(WinEmptyClipbrd(0));
  ULONG fmtInfo = 0;
  EXPECT_FALSE(WinQueryClipbrdFmtInfo(0, CF_TEXT, &fmtInfo));
  EXPECT_EQ(WinQueryClipbrdData(0, CF_TEXT), 0u);

  // Only CF_TEXT, by pointer, in a shared object.
  PVOID priv = nullptr;
  ASSERT_EQ(DosAllocMem(&priv, 16, PAG_READ | PAG_WRITE | PAG_COMMIT), NO_ERROR);
  const ULONG privAddress = ULONG(reinterpret_cast<uintptr_t>(priv));
  if (uintptr_t(privAddress) == reinterpret_cast<uintptr_t>(priv))
    EXPECT_FALSE(WinSetClipbrdData(0, privAddress, CF_TEXT, CFI_POINTER)) << "not shared";
  DosFreeMem(priv);
  EXPECT_FALSE(WinSetClipbrdData(0, object, CF_TEXT, CFI_HANDLE));
  EXPECT_FALSE(WinSetClipbrdData(0, object, 2, CFI_POINTER));
  EXPECT_FALSE(WinSetClipbrdData(0, 0, CF_TEXT, CFI_POINTER));

  EXPECT_TRUE(WinSetClipbrdData(0, object, CF_TEXT, CFI_POINTER));
  EXPECT_EQ(WinQueryClipbrdData(0, CF_TEXT), object) << "the object given";
  EXPECT_TRUE(WinQueryClipbrdFmtInfo(0, CF_TEXT, &fmtInfo));
  EXPECT_EQ(fmtInfo, ULONG(CFI_POINTER));
  EXPECT_EQ(WinEnumClipbrdFmts(0, 0), ULONG(CF_TEXT));
  EXPECT_EQ(WinEnumClipbrdFmts(0, CF_TEXT), 0u);
  // Another object replaces it, and the clipboard frees the first.
  ULONG second = TextObject("second");
  EXPECT_TRUE(WinSetClipbrdData(0, second, CF_TEXT, CFI_POINTER));
  ULONG cb = 0, fl = 0;
  EXPECT_EQ(DosQueryMem(reinterpret_cast<PVOID>(uintptr_t(object)), &cb, &fl), ERROR_INVALID_ADDRESS);
  EXPECT_TRUE(WinCloseClipbrd(0));
  EXPECT_FALSE(WinCloseClipbrd(0));
  EXPECT_EQ(WinQueryClipbrdData(0, CF_TEXT), 0u) << "closed";
  EXPECT_EQ(ClipboardText(), "second");
}

TEST_F(Calls, EntryFieldsCutCopyAndPasteThroughTheClipboardButNeverASecret) {
  HWND w = Made(Window());
  HWND entry = WinCreateWindow(w, WC_ENTRYFIELD, "", WS_VISIBLE, 0, 0, 100, 10, w, HWND_TOP, 5, nullptr, nullptr);
  HWND secret = WinCreateWindow(w, WC_ENTRYFIELD, "", WS_VISIBLE | ES_UNREADABLE, 0, 0, 100, 10, w, HWND_TOP, 6,
                                nullptr, nullptr);
  auto text = [](HWND h) {
    char buf[64];
    WinQueryWindowText(h, sizeof buf, buf);
    return std::string(buf);
  };
  auto select = [](HWND h, int first, int last) { WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(first, last), MPVOID); };
  auto key = [](HWND h, USHORT fs, USHORT ch, USHORT vk) {
    return WinSendMsg(h, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(ch, vk));
  };
  WinSetWindowText(entry, "hello world");
  select(entry, 0, 5);
  EXPECT_TRUE(WinSendMsg(entry, EM_COPY, MPVOID, MPVOID));
  EXPECT_EQ(ClipboardText(), "hello");
  select(entry, 6, 11);
  EXPECT_TRUE(WinSendMsg(entry, EM_PASTE, MPVOID, MPVOID));
  EXPECT_EQ(text(entry), "hello hello");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(entry, EM_QUERYSEL, MPVOID, MPVOID)), 11u | (11u << 16)) << "after the paste";

  // The keys: Shift+Del cuts, Ctrl+Ins copies, Shift+Ins and Ctrl+V paste.
  select(entry, 0, 6);
  key(entry, KC_VIRTUALKEY | KC_SHIFT, 0, VK_DELETE);
  EXPECT_EQ(text(entry), "hello");
  EXPECT_EQ(ClipboardText(), "hello ");
  select(entry, 5, 5);
  key(entry, KC_VIRTUALKEY | KC_SHIFT, 0, VK_INSERT);
  key(entry, KC_CHAR | KC_CTRL, 'v', 0);
  EXPECT_EQ(text(entry), "hellohello hello ");
  select(entry, 0, 1);
  key(entry, KC_VIRTUALKEY | KC_CTRL, 0, VK_INSERT);
  EXPECT_EQ(ClipboardText(), "h");
  EXPECT_TRUE(WinSendMsg(entry, EM_CLEAR, MPVOID, MPVOID));
  EXPECT_EQ(text(entry), "ellohello hello ");

  // Whole or not at all: past the limit, or lines, are refused and change nothing.
  ASSERT_TRUE(WinOpenClipbrd(0));
  WinSetClipbrdData(0, TextObject("line\r\nline"), CF_TEXT, CFI_POINTER);
  WinCloseClipbrd(0);
  select(entry, 0, 0);
  EXPECT_FALSE(WinSendMsg(entry, EM_PASTE, MPVOID, MPVOID));
  EXPECT_EQ(text(entry), "ellohello hello ");
  WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(18), MPVOID);
  select(entry, 0, 4);
  key(entry, KC_CHAR | KC_CTRL, 'c', 0);
  select(entry, 0, 0);
  EXPECT_FALSE(WinSendMsg(entry, EM_PASTE, MPVOID, MPVOID)) << "20 bytes in a field of 18";
  EXPECT_EQ(text(entry), "ellohello hello ");
  WinSendMsg(entry, EM_SETREADONLY, MPFROMSHORT(TRUE), MPVOID);
  select(entry, 0, 4);
  EXPECT_FALSE(WinSendMsg(entry, EM_CUT, MPVOID, MPVOID));
  EXPECT_FALSE(WinSendMsg(entry, EM_PASTE, MPVOID, MPVOID));
  EXPECT_TRUE(WinSendMsg(entry, EM_COPY, MPVOID, MPVOID));
  EXPECT_EQ(text(entry), "ellohello hello ");

  // A secret field's text never reaches the clipboard, by message or key, and nothing comes in.
  WinSetWindowText(secret, "s3cret");
  select(secret, 0, 6);
  for (ULONG msg : {EM_COPY, EM_CUT, EM_CLEAR, EM_PASTE}) EXPECT_FALSE(WinSendMsg(secret, msg, MPVOID, MPVOID)) << msg;
  key(secret, KC_CHAR | KC_CTRL, 'c', 0);
  key(secret, KC_CHAR | KC_CTRL, 'x', 0);
  key(secret, KC_VIRTUALKEY | KC_CTRL, 0, VK_INSERT);
  key(secret, KC_VIRTUALKEY | KC_SHIFT, 0, VK_DELETE);
  key(secret, KC_CHAR | KC_CTRL, 'v', 0);
  EXPECT_EQ(ClipboardText(), "ello");
  EXPECT_EQ(text(secret), "s3cret");
}

TEST_F(Calls, ANonModalMessageBoxReturnsAtOnceAndAnswersItsOwner) {
  HWND owner = Made(Window());
  const ULONG box = WinMessageBox(HWND_DESKTOP, owner, "Still working", "Job", 55, MB_OKCANCEL | MB_NONMODAL);
  ASSERT_TRUE(WinIsWindow(0, box));
  EXPECT_TRUE(WinIsWindowVisible(box));
  std::vector<Seen> seen;
  for (const Seen& s : Log())
    if (s.hwnd == owner && (s.msg == WM_MSGBOXINIT || s.msg == WM_MSGBOXDISMISS)) seen.push_back(s);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].msg, ULONG(WM_MSGBOXINIT));
  EXPECT_EQ(seen[0].mp1, box);
  EXPECT_EQ(seen[0].mp2, 55u);

  // The owner's window goes on meanwhile; the answer comes as a message, the box stays hidden.
  WinPostMsg(owner, WM_PING, MPVOID, MPVOID);
  WinSendMsg(WinWindowFromID(box, MBID_CANCEL), BM_CLICK, MPVOID, MPVOID);
  Drain();
  seen.clear();
  for (const Seen& s : Log())
    if (s.hwnd == owner && (s.msg == WM_PING || s.msg == WM_MSGBOXDISMISS)) seen.push_back(s);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].msg, ULONG(WM_MSGBOXDISMISS));
  EXPECT_EQ(seen[1].mp1, box);
  EXPECT_EQ(seen[1].mp2, ULONG(MBID_CANCEL));
  EXPECT_TRUE(WinIsWindow(0, box)) << "the owner destroys it";
  EXPECT_FALSE(WinIsWindowVisible(box));
  WinDestroyWindow(box);

  // As PM asks, an owner that destroys the box when it hears the answer.
  WinRegisterClass(0, "CallsBoxOwner", [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
    if (msg == WM_MSGBOXDISMISS) WinDestroyWindow(HWNDFROMMP(mp1));
    return LogProc(hwnd, msg, mp1, mp2);
  }, 0, 0);
  HWND tidy = Made(WinCreateWindow(HWND_DESKTOP, "CallsBoxOwner", "", 0, 0, 0, 9, 9, NULLHANDLE, HWND_TOP, 0, nullptr,
                                   nullptr));
  const ULONG answered = WinMessageBox(HWND_DESKTOP, tidy, "Saved", "Job", 0, MB_OK | MB_NONMODAL);
  WinSendMsg(WinWindowFromID(answered, MBID_OK), BM_CLICK, MPVOID, MPVOID);
  Drain();
  EXPECT_FALSE(WinIsWindow(0, answered));

  // Nobody to tell: the box goes when answered; Esc answers Cancel.
  const ULONG orphan = WinMessageBox(HWND_DESKTOP, NULLHANDLE, "Done", "Job", 0, MB_OKCANCEL | MB_NONMODAL);
  ASSERT_TRUE(WinIsWindow(0, orphan));
  WinPostMsg(orphan, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  Drain();
  EXPECT_FALSE(WinIsWindow(0, orphan));
}

TEST_F(Calls, WinLoadMenuMakesAnActionBarOrAMenuToPopUp) {
  ULONG flags = FCF_TITLEBAR;
  HWND client;
  HWND frame = Made(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kLogClass, "", 0, 0, 0, &client));
  HWND bar = WinLoadMenu(frame, Module(), 77);
  ASSERT_NE(bar, NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(frame, FID_MENU), bar);
  EXPECT_EQ(WinQueryWindow(bar, QW_OWNER), frame);

  HWND popup = WinLoadMenu(client, Module(), 77);
  ASSERT_NE(popup, NULLHANDLE);
  EXPECT_EQ(WinQueryWindow(popup, QW_PARENT), HWND_OBJECT);
  EXPECT_EQ(WinLoadMenu(client, Module(), 4242), NULLHANDLE);
  EXPECT_EQ(WinGetLastError(0), ULONG(PMERR_RESOURCE_NOT_FOUND));
  EXPECT_FALSE(WinPopupMenu(client, client, client, 1, 1, 0, PU_NONE)) << "not a menu";
  EXPECT_TRUE(WinPopupMenu(client, client, popup, 5, 5, 300, PU_POSITIONONITEM | PU_KEYBOARD));
  Log().clear();
  WinSendMsg(popup, MM_SELECTITEM, MPFROM2SHORT(300, FALSE), MPFROM2SHORT(0, TRUE));
  Drain();
  std::vector<Seen> seen = MenuMessages(client);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().msg, ULONG(WM_COMMAND));
  EXPECT_EQ(seen.back().mp1, 300u);
  WinDestroyWindow(popup);
}

TEST_F(Calls, TheSystemMenuOffersTheWindowCommandsTheFramesStateAllows) {
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
  HWND client;
  HWND frame = Made(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kLogClass, "", 0, 0, 0, &client));
  HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
  auto disabled = [&](USHORT cmd) {
    return SHORT1FROMMR(WinSendMsg(sysmenu, MM_QUERYITEMATTR, MPFROM2SHORT(cmd, TRUE), MPFROMSHORT(MIA_DISABLED))) != 0;
  };
  struct State {
    USHORT command;  // given through WM_SYSCOMMAND, as the menu gives it
    ULONG style;
    bool restore, move, size, minimize, maximize;  // disabled when the menu opens
  } states[] = {
      {SC_MAXIMIZE, WS_MAXIMIZED, false, true, true, false, true},
      {SC_RESTORE, 0, true, false, false, false, false},
      {SC_MINIMIZE, WS_MINIMIZED, false, false, true, true, false},
  };
  for (const State& s : states) {
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(s.command), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_EQ(WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED), s.style) << s.command;
    // Shift+Esc opens it (no display here to show it).
    WinSendMsg(client, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_SHIFT, 1, 0), MPFROM2SHORT(0, VK_ESC));
    EXPECT_EQ(disabled(SC_RESTORE), s.restore) << s.command;
    EXPECT_EQ(disabled(SC_MOVE), s.move) << s.command;
    EXPECT_EQ(disabled(SC_SIZE), s.size) << s.command;
    EXPECT_EQ(disabled(SC_MINIMIZE), s.minimize) << s.command;
    EXPECT_EQ(disabled(SC_MAXIMIZE), s.maximize) << s.command;
  }
}
