// Calls on the queue and the keyboard against the null driver: message times and pointer
// positions, accelerator tables and the pointer's show count. No Qt in this binary.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <os2lx.h>
#include <pmgpi.h>
#include <pmwin.h>

namespace {

constexpr char kClientClass[] = "QueueCallsClient";
constexpr USHORT kSave = 101, kOpen = 102, kQueueCmd = 103;

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, nullptr));
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void Drain() {
  QMSG q;
  while (WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &q);
}

class QueueCalls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HAB hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    ASSERT_NE(WinCreateMsgQueue(hab, 0), NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(0, kClientClass, ClientProc, 0, 0));
  }
  void SetUp() override {
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kClientClass, "", 0, 0, 0, &client_);
    ASSERT_NE(frame_, NULLHANDLE);
    Drain();
  }
  void TearDown() override {
    WinDestroyWindow(frame_);
    Drain();
  }

  // The command a key in the frame posts (its message and id), or 0 when none.
  std::pair<ULONG, USHORT> CommandOfKey(USHORT fs, USHORT ch, USHORT vk = 0) {
    WinSendMsg(frame_, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(ch, vk));
    QMSG q;
    while (WinPeekMsg(0, &q, frame_, 0, 0, PM_REMOVE))
      if (q.msg == WM_COMMAND || q.msg == WM_SYSCOMMAND || q.msg == WM_HELP) {
        EXPECT_EQ(SHORT1FROMMP(q.mp2), CMDSRC_ACCELERATOR);
        return {q.msg, SHORT1FROMMP(q.mp1)};
      }
    return {0, 0};
  }

  HWND frame_ = NULLHANDLE, client_ = NULLHANDLE;
};

TEST_F(QueueCalls, EveryMessageHandedOutHasItsTimeAndThePointersPlace) {
  ASSERT_TRUE(WinSetPointerPos(HWND_DESKTOP, 31, 47));
  ASSERT_TRUE(WinPostMsg(client_, WM_USER, MPVOID, MPVOID));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(WinPostMsg(client_, WM_USER + 1, MPVOID, MPVOID));
  WinInvalidateRect(client_, nullptr, FALSE);

  QMSG first, second, paint;
  ASSERT_TRUE(WinGetMsg(0, &first, NULLHANDLE, 0, 0));
  EXPECT_EQ(WinQueryMsgTime(0), first.time);
  ASSERT_TRUE(WinSetPointerPos(HWND_DESKTOP, 5, 6));
  ASSERT_TRUE(WinPeekMsg(0, &second, NULLHANDLE, 0, 0, PM_REMOVE));
  ASSERT_TRUE(WinGetMsg(0, &paint, NULLHANDLE, 0, 0));
  ASSERT_EQ(paint.msg, ULONG(WM_PAINT));
  WinDispatchMsg(0, &paint);

  EXPECT_EQ(first.msg, ULONG(WM_USER));
  EXPECT_EQ(second.msg, ULONG(WM_USER + 1));
  EXPECT_EQ(first.ptl.x, 31);
  EXPECT_EQ(first.ptl.y, 47);
  EXPECT_EQ(second.ptl.x, 5);
  EXPECT_GE(second.time, first.time + 20) << "a post keeps the time it was made";
  EXPECT_GE(paint.time, second.time) << "a message the queue makes is stamped as it goes";
  POINTL at{};
  ASSERT_TRUE(WinQueryMsgPos(0, &at));
  EXPECT_EQ(at.x, 5);
  EXPECT_EQ(at.y, 6);
  EXPECT_EQ(WinQueryMsgTime(0), paint.time);
  EXPECT_FALSE(WinQueryMsgPos(0, nullptr));
}

TEST_F(QueueCalls, AcceleratorTablesAreMadeCopiedAndRefusedWhenGone) {
  alignas(ACCELTABLE) unsigned char buf[sizeof(ACCELTABLE) + 2 * sizeof(ACCEL)];
  auto* in = reinterpret_cast<ACCELTABLE*>(buf);
  in->cAccel = 3;
  in->codepage = 850;
  in->aaccel[0] = ACCEL{AF_CHAR | AF_CONTROL, 's', kSave};
  in->aaccel[1] = ACCEL{AF_VIRTUALKEY, VK_F3, kOpen};
  in->aaccel[2] = ACCEL{AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F4, SC_CLOSE};
  HACCEL h = WinCreateAccelTable(0, in);
  ASSERT_NE(h, NULLHANDLE);

  const ULONG size = WinCopyAccelTable(h, nullptr, 0);
  EXPECT_EQ(size, offsetof(ACCELTABLE, aaccel) + 3 * sizeof(ACCEL));
  alignas(ACCELTABLE) unsigned char out[sizeof buf] = {};
  EXPECT_EQ(WinCopyAccelTable(h, reinterpret_cast<ACCELTABLE*>(out), sizeof out), size);
  EXPECT_EQ(std::memcmp(out, buf, size), 0) << "the copy is the table it was made from";
  // A short buffer takes the entries that fit.
  const ULONG two = offsetof(ACCELTABLE, aaccel) + 2 * sizeof(ACCEL);
  EXPECT_EQ(WinCopyAccelTable(h, reinterpret_cast<ACCELTABLE*>(out), two + 1), two);
  EXPECT_EQ(reinterpret_cast<ACCELTABLE*>(out)->cAccel, 2);

  EXPECT_TRUE(WinDestroyAccelTable(h));
  WinGetLastError(0);
  EXPECT_FALSE(WinDestroyAccelTable(h));
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HACCEL);
  EXPECT_EQ(WinCopyAccelTable(h, nullptr, 0), 0u);
  EXPECT_FALSE(WinSetAccelTable(0, h, frame_));
  EXPECT_EQ(WinCreateAccelTable(0, nullptr), NULLHANDLE);
  EXPECT_EQ(WinLoadAccelTable(0, 0, 4242), NULLHANDLE);
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_RESOURCE_NOT_FOUND);
}

TEST_F(QueueCalls, TheFramesTableComesBeforeTheQueuesAndGoesWithTheFrame) {
  ACCELTABLE one{1, 0, {ACCEL{AF_CHAR | AF_CONTROL, 's', kSave}}};
  ACCELTABLE queue[2] = {};  // room for a second entry after the first
  queue[0].cAccel = 2;
  queue[0].aaccel[0] = ACCEL{AF_CHAR | AF_CONTROL, 's', kQueueCmd};
  reinterpret_cast<ACCEL*>(&queue[0].aaccel[0])[1] = ACCEL{AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F4, SC_CLOSE};
  HACCEL frameTable = WinCreateAccelTable(0, &one), queueTable = WinCreateAccelTable(0, queue);

  EXPECT_EQ(CommandOfKey(KC_CHAR | KC_CTRL, 's'), std::make_pair(ULONG(0), USHORT(0)));
  ASSERT_TRUE(WinSetAccelTable(0, queueTable, NULLHANDLE));
  EXPECT_EQ(WinQueryAccelTable(0, NULLHANDLE), queueTable);
  EXPECT_EQ(CommandOfKey(KC_CHAR | KC_CTRL, 'S'), std::make_pair(ULONG(WM_COMMAND), kQueueCmd));
  ASSERT_TRUE(WinSetAccelTable(0, frameTable, frame_));
  EXPECT_EQ(WinQueryAccelTable(0, frame_), frameTable);
  EXPECT_EQ(CommandOfKey(KC_CHAR | KC_CTRL, 's'), std::make_pair(ULONG(WM_COMMAND), kSave));
  EXPECT_EQ(CommandOfKey(KC_VIRTUALKEY, 0, VK_F4), std::make_pair(ULONG(WM_SYSCOMMAND), USHORT(SC_CLOSE)))
      << "what the frame's table lacks the queue's has";
  EXPECT_EQ(CommandOfKey(KC_CHAR | KC_CTRL | KC_KEYUP, 's'), std::make_pair(ULONG(0), USHORT(0)));

  // The frame's table goes with it; the queue's stays until taken away.
  WinDestroyWindow(frame_);
  frame_ = NULLHANDLE;
  EXPECT_EQ(WinCopyAccelTable(frameTable, nullptr, 0), 0u);
  EXPECT_EQ(WinQueryAccelTable(0, NULLHANDLE), queueTable);
  EXPECT_TRUE(WinSetAccelTable(0, NULLHANDLE, NULLHANDLE));
  EXPECT_EQ(WinQueryAccelTable(0, NULLHANDLE), NULLHANDLE);
  EXPECT_TRUE(WinDestroyAccelTable(queueTable));
}

TEST_F(QueueCalls, PointerAndQueueCallsAreTheWindowThreadsOnly) {
  EXPECT_TRUE(WinShowPointer(HWND_DESKTOP, FALSE));
  EXPECT_TRUE(WinShowPointer(HWND_DESKTOP, TRUE));
  BOOL shown = TRUE;
  HACCEL made = 1;
  std::thread([&] {
    shown = WinShowPointer(HWND_DESKTOP, FALSE);
    ACCELTABLE t{0, 0, {}};
    made = WinCreateAccelTable(0, &t);
  }).join();
  EXPECT_FALSE(shown);
  EXPECT_EQ(made, NULLHANDLE);
}

// What a pel of the client holds, read through a presentation space of its own.
LONG PelAt(HWND hwnd, LONG x, LONG y) {
  HPS hps = WinGetPS(hwnd);
  POINTL at{x, y};
  const LONG pel = GpiQueryPel(hps, &at);
  WinReleasePS(hps);
  return pel;
}

TEST_F(QueueCalls, TheCursorInvertsItsPelsWhileShownAndNotWhileTheWindowPaints) {
  ASSERT_TRUE(WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 200, 100, SWP_MOVE | SWP_SIZE));
  HPS erase = WinGetPS(client_);
  GpiErase(erase);
  WinReleasePS(erase);
  const LONG before = PelAt(client_, 3, 4), outside = PelAt(client_, 9, 9);
  ASSERT_TRUE(WinCreateCursor(client_, 2, 3, 4, 5, CURSOR_SOLID | CURSOR_FLASH, nullptr));
  EXPECT_EQ(PelAt(client_, 3, 4), before) << "a new cursor is hidden";
  ASSERT_TRUE(WinShowCursor(client_, TRUE));
  const LONG shown = PelAt(client_, 3, 4);
  EXPECT_NE(shown, before);
  EXPECT_EQ(PelAt(client_, 9, 9), outside);

  // Painting sees the window without it and gets it back after.
  HPS hps = WinBeginPaint(client_, NULLHANDLE, nullptr);
  POINTL at{3, 4};
  EXPECT_EQ(GpiQueryPel(hps, &at), before);
  WinEndPaint(hps);
  EXPECT_EQ(PelAt(client_, 3, 4), shown);

  // Its timer flashes it; hidden twice it needs showing twice.
  WinSendMsg(client_, WM_TIMER, MPFROMSHORT(TID_CURSOR), MPVOID);
  EXPECT_EQ(PelAt(client_, 3, 4), before);
  WinSendMsg(client_, WM_TIMER, MPFROMSHORT(TID_CURSOR), MPVOID);
  EXPECT_EQ(PelAt(client_, 3, 4), shown);
  WinShowCursor(client_, FALSE);
  WinShowCursor(client_, FALSE);
  WinShowCursor(client_, TRUE);
  EXPECT_EQ(PelAt(client_, 3, 4), before);
  WinShowCursor(client_, TRUE);
  EXPECT_EQ(PelAt(client_, 3, 4), shown);

  // CURSOR_SETPOS moves it and keeps the rest.
  ASSERT_TRUE(WinCreateCursor(client_, 8, 8, 0, 0, CURSOR_SETPOS, nullptr));
  EXPECT_EQ(PelAt(client_, 3, 4), before);
  EXPECT_NE(PelAt(client_, 9, 9), outside);
  CURSORINFO info{};
  ASSERT_TRUE(WinQueryCursorInfo(HWND_DESKTOP, &info));
  EXPECT_EQ(info.hwnd, client_);
  EXPECT_EQ(info.x, 8);
  EXPECT_EQ(info.cx, 4);
  EXPECT_EQ(info.fs, ULONG(CURSOR_SOLID | CURSOR_FLASH));

  ASSERT_TRUE(WinDestroyCursor(client_));
  EXPECT_EQ(PelAt(client_, 9, 9), outside);
  EXPECT_FALSE(WinDestroyCursor(client_));
  EXPECT_FALSE(WinShowCursor(client_, TRUE));
  EXPECT_FALSE(WinQueryCursorInfo(HWND_DESKTOP, &info));
  EXPECT_FALSE(WinCreateCursor(client_, 0, 0, 0, 0, CURSOR_SETPOS, nullptr)) << "nothing to move";
}

}  // namespace
