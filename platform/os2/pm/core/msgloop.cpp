// Anchor block, the message loop and the modal loops. The PM queue (os2pmq) is the
// queue; the driver's event loop sleeps until a post wakes it, and the GUI thread
// drains PM messages in time-capped batches so native events are still handled.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>

#include <time.h>
#include <unistd.h>

#include "driver.h"
#include "helphook.h"
#include "pmcore.h"
#include "pmqueue.h"
#include "threads.h"
#include "timers.h"
#include "window.h"

namespace os2pm {
namespace {

constexpr size_t kTakeCount = 512;
constexpr auto kBatch = std::chrono::milliseconds(15);
using Clock = std::chrono::steady_clock;

struct LoopState {
  std::deque<QMSG> ready;      // taken from the PM queue, not yet handed out
  bool getMsgWaiting = false;  // WinGetMsg is inside the driver's event processing
  bool quitPending = false;
  QMSG quitMsg{};
  bool queueMade = false;
  LONG queueSize = 0;
  ULONG lastStatus = 0;  // the summary WinQueryQueueStatus told last
  std::atomic<bool> started{false};
  HelpHandler helpHandler = nullptr;
  ULONG lastTime = 0;     // of the message WinGetMsg or WinPeekMsg handed out last
  POINTL lastPos{0, 0};
};

LoopState& State() {
  static LoopState state;
  return state;
}

// The oldest message for a live window that passes the filter; the others stay in order.
bool NextMessage(const MsgFilter& filter, bool remove, QMSG* out) {
  LoopState& s = State();
  size_t at = 0;
  for (;;) {
    if (at == s.ready.size()) {
      os2pmq::TakeBatch(s.ready, kTakeCount);
      if (at < s.ready.size()) Driver().Linger();
    }
    if (at == s.ready.size()) return false;
    const QMSG& m = s.ready[at];
    // A message with no window is the queue's own (WinPostQueueMsg) and goes to no window.
    if (m.hwnd != NULLHANDLE && m.msg != WM_QUIT && !Find(m.hwnd)) {
      s.ready.erase(s.ready.begin() + at);
      continue;
    }
    if (!filter.Passes(m)) {
      ++at;
      continue;
    }
    *out = m;
    if (remove && at == 0)
      s.ready.pop_front();  // the common case, and much cheaper than a general erase
    else if (remove)
      s.ready.erase(s.ready.begin() + at);
    return true;
  }
}

bool NextMessage(QMSG* out) { return NextMessage(MsgFilter{}, true, out); }

bool HasMessages() { return !State().ready.empty() || os2pmq::HasPending(); }

MRESULT Dispatch(const QMSG& m) { return m.hwnd ? WinSendMsg(m.hwnd, m.msg, m.mp1, m.mp2) : 0; }

// Milliseconds that tick every few: read after every message of a batch, where the precise
// clock would cost as much as handling a job's progress message.
int64_t CoarseMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Dispatches queued messages for up to kBatch; WM_QUIT is kept for WinGetMsg.
void DispatchBatch() {
  LoopState& s = State();
  const int64_t start = CoarseMs();
  QMSG m;
  while (CoarseMs() - start < kBatch.count() && NextMessage(&m)) {
    if (m.msg == WM_QUIT) {
      if (!s.quitPending) {
        s.quitPending = true;
        s.quitMsg = m;
      }
      continue;
    }
    Dispatch(m);
  }
  // Timers come after posted messages, one WM_TIMER a batch, the longest due first.
  if (!HasMessages() && TakeTimerMessage(MsgFilter{}, true, &m)) Dispatch(m);
  if (HasMessages() || TimerDue()) Driver().Wake();
}

// A message leaves the queue with its time (a post's own, else now) and the pointer's place on
// the screen, as WinQueryMsgTime and WinQueryMsgPos tell afterwards.
void HandOut(const QMSG& m, PQMSG out) {
  LoopState& s = State();
  *out = m;
  if (out->time == 0) out->time = os2pmq::MessageTime();
  POINTL at{0, 0};
  if (!Driver().QueryPointerPos(&at)) at = POINTL{0, 0};
  out->ptl = at;
  s.lastTime = out->time;
  s.lastPos = at;
}

void WakeFromQueue() { Driver().Wake(); }

bool Started() { return State().started; }

thread_local ERRORID lastError = 0;
// Messages sent by another thread that this thread is handling now.
thread_local int sentFromOtherThread = 0;

constexpr HMQ kQueue = 2;  // HMQ_CURRENT (1) names the calling thread's queue

bool IsQueue(HMQ hmq) { return (hmq == kQueue || hmq == HMQ_CURRENT) && State().queueMade && OnGuiThread(); }

void QueueError(USHORT error) { SetLastError(MAKEERRORID(SEVERITY_ERROR, error)); }

// The queue tells a failed post here, on the posting thread.
const bool errorHookSet = (os2pmq::SetErrorHook(QueueError), true);

// WM_CHAR a window does not take goes to its owner (or its parent), up to a frame or dialog.
MRESULT PassCharOn(Window* win, MPARAM mp1, MPARAM mp2) {
  static thread_local int depth = 0;
  HWND next = win->owner;
  if (next == NULLHANDLE || next == HWND_DESKTOP || next == HWND_OBJECT || !Find(next)) next = win->parent;
  if (!Find(next) || depth >= 16) return (MRESULT)FALSE;
  ++depth;
  MRESULT r = WinSendMsg(next, WM_CHAR, mp1, mp2);
  --depth;
  return r;
}

}  // namespace

bool OffWindowThread() {
  // Whether this is the window thread does not change once there is one.
  thread_local signed char onWindowThread = -1;
  if (onWindowThread < 0) {
    if (!Started()) return false;
    onWindowThread = Driver().IsGuiThread() ? 1 : 0;
  }
  return onWindowThread == 0;
}

void SetLastError(ERRORID error) { lastError = error; }

bool RefusedOffWindowThread() {
  if (!OffWindowThread()) return false;
  SetLastError(MAKEERRORID(SEVERITY_ERROR, PMERR_CALL_FROM_WRONG_THREAD));
  return true;
}

void DispatchPosted() {
  LoopState& s = State();
  // WinGetMsg hands the messages out itself when it is the one waiting.
  if (s.getMsgWaiting) return;
  DispatchBatch();
}

void RunModalLoop(const std::function<bool()>& done) {
  LoopState& s = State();
  bool savedWaiting = s.getMsgWaiting;
  s.getMsgWaiting = false;
  while (!done()) {
    // As WinGetMsg: posted messages first, then WM_PAINT for an invalid window, then timers.
    QMSG paint;
    if (!HasMessages() && TakePaintMessage(MsgFilter{}, &paint)) {
      Dispatch(paint);
      continue;
    }
    if (HasMessages() || TimerDue()) {
      DispatchBatch();
      if (done()) break;
      Driver().ProcessEvents(false);
    } else {
      Driver().ProcessEvents(true);
    }
  }
  s.getMsgWaiting = savedWaiting;
}

ModalOwnerLock::ModalOwnerLock(HWND owner) {
  Window* w = Find(owner);
  while (w && !IsTopLevel(w)) w = Find(w->parent);
  if (!w) return;
  locked_ = w->hwnd;
  // Disabled the platform's way, so that WinIsWindowEnabled tells it too.
  wasEnabled_ = WinIsWindowEnabled(locked_);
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

HAB APIENTRY WinInitialize(ULONG) {
  LoopState& s = State();
  if (!Driver().Init()) return NULLHANDLE;
  if (!s.started) {
    s.started = true;
    os2pmq::SetWakeHook(WakeFromQueue);
    if (HasMessages()) Driver().Wake();
  }
  return (HAB)1;
}

BOOL APIENTRY WinTerminate(HAB hab) {
  if (!hab || !Started() || RefusedOffWindowThread()) return FALSE;
  DestroyAll();
  StopAllTimers();
  Driver().Terminate();
  return TRUE;
}

// Only the thread that can make windows has a queue.
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg) {
  if (RefusedOffWindowThread()) return NULLHANDLE;
  if (!hab || !Started() || !OnGuiThread()) return NULLHANDLE;
  State().queueMade = true;
  State().queueSize = cmsg;
  return kQueue;
}

BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Any thread may post to the window thread's queue, given its handle.
  if (hmq != kQueue || !State().queueMade) {
    QueueError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  return os2pmq::PostToQueue(msg, mp1, mp2) ? TRUE : FALSE;
}

BOOL APIENTRY WinQueryQueueInfo(HMQ hmq, PMQINFO pmqi, ULONG cbCopy) {
  // Only the window thread has a queue: elsewhere HMQ_CURRENT names none.
  if (!IsQueue(hmq) || !pmqi) {
    QueueError(pmqi ? PMERR_INVALID_HMQ : PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  MQINFO info{};
  info.cb = sizeof info;
  info.pid = static_cast<PID>(getpid());
  // The window thread is the process's first, thread 1, in every program of this layer.
  info.tid = 1;
  info.cmsgs = static_cast<ULONG>(State().queueSize);
  std::memcpy(pmqi, &info, std::min<size_t>(cbCopy, sizeof info));
  return TRUE;
}

ULONG APIENTRY WinQueryQueueStatus(HWND) {
  if (RefusedOffWindowThread()) return 0;
  LoopState& s = State();
  QMSG m;
  ULONG summary = 0;
  if (HasMessages()) summary |= QS_POSTMSG;
  if (TimerDue()) summary |= QS_TIMER;
  if (TakePaintMessage(MsgFilter{}, &m)) summary |= QS_PAINT;
  ULONG added = summary & ~s.lastStatus & ~QS_POSTMSG;
  if (os2pmq::TakePostedSince() && (summary & QS_POSTMSG)) added |= QS_POSTMSG;
  s.lastStatus = summary;
  return (summary << 16) | added;
}

BOOL APIENTRY WinInSendMsg(HAB) { return sentFromOtherThread > 0 ? TRUE : FALSE; }

ERRORID APIENTRY WinGetLastError(HAB) {
  const ERRORID error = lastError;
  lastError = 0;
  return error;
}
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
  if (!IsQueue(hmq)) {
    QueueError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  State().queueMade = false;
  return TRUE;
}

BOOL APIENTRY WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
  if (RefusedOffWindowThread()) return FALSE;
  LoopState& s = State();
  if (!pqmsg || !Started() || !OnGuiThread()) return FALSE;
  Driver().Collect();
  const MsgFilter filter{hwndFilter, msgFilterFirst, msgFilterLast};
  static Clock::time_point sinceEvents = Clock::now();
  for (;;) {
    if (s.quitPending && filter.Passes(s.quitMsg)) {
      s.quitPending = false;
      HandOut(s.quitMsg, pqmsg);
      return FALSE;
    }
    // A steady stream of posts must not starve the display: let it paint between batches.
    if (HasMessages() && Clock::now() - sinceEvents >= kBatch) {
      s.getMsgWaiting = true;
      Driver().ProcessEvents(false);
      s.getMsgWaiting = false;
      sinceEvents = Clock::now();
      continue;
    }
    QMSG m;
    if (NextMessage(filter, true, &m) || TakePaintMessage(filter, &m) || TakeTimerMessage(filter, true, &m)) {
      HandOut(m, pqmsg);
      return m.msg != WM_QUIT;
    }
    s.getMsgWaiting = true;
    Driver().ProcessEvents(true);
    s.getMsgWaiting = false;
    sinceEvents = Clock::now();
  }
}

BOOL APIENTRY WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl) {
  if (RefusedOffWindowThread()) return FALSE;
  LoopState& s = State();
  if (!pqmsg || !Started() || !OnGuiThread()) return FALSE;
  const MsgFilter filter{hwndFilter, msgFilterFirst, msgFilterLast};
  const bool remove = fl & PM_REMOVE;
  if (s.quitPending && filter.Passes(s.quitMsg)) {
    HandOut(s.quitMsg, pqmsg);
    if (remove) s.quitPending = false;
    return TRUE;
  }
  QMSG m;
  if (!NextMessage(filter, remove, &m) && !TakePaintMessage(filter, &m) && !TakeTimerMessage(filter, remove, &m))
    return FALSE;
  HandOut(m, pqmsg);
  return TRUE;
}

ULONG APIENTRY WinQueryMsgTime(HAB) {
  if (RefusedOffWindowThread()) return 0;
  return State().lastTime;
}

BOOL APIENTRY WinQueryMsgPos(HAB, PPOINTL pptl) {
  if (RefusedOffWindowThread()) return FALSE;
  if (!pptl) {
    FailWith(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
  }
  *pptl = State().lastPos;
  return TRUE;
}

MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg || RefusedOffWindowThread()) return 0;
  return Dispatch(*pqmsg);
}

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Started() && !OnGuiThread()) {
    // A send from another thread runs on the GUI thread and waits for it.
    MRESULT result = 0;
    Driver().RunOnGuiThread([&] {
      ++sentFromOtherThread;
      result = WinSendMsg(hwnd, msg, mp1, mp2);
      --sentFromOtherThread;
    });
    return result;
  }
  Window* win = FindOrFail(hwnd);
  if (!win) return 0;
  PFNWP proc = win->proc ? win->proc : ClassProc(win);
  return proc(hwnd, msg, mp1, mp2);
}

MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinSendMsg(WinWindowFromID(hwndDlg, idItem), msg, mp1, mp2);
}

MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* win = Find(hwnd);
  if (!win) return 0;
  switch (msg) {
    case WM_CLOSE:
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      return 0;
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) == TID_CURSOR) CursorFlash(hwnd);
      return 0;
    case WM_PAINT: {
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      WinEndPaint(hps);
      return 0;
    }
    case WM_HELP: {
      // The help request belongs to the frame the window sits in.
      Window* frame = FrameOf(win);
      if (!frame) frame = win;
      return (MRESULT)(uintptr_t)CallHelpHandler(frame->hwnd, frame->id, SHORT1FROMMP(mp1), false);
    }
    case WM_CHAR:
      if (win->kind == Kind::Frame) return FrameProc(hwnd, msg, mp1, mp2);
      return PassCharOn(win, mp1, mp2);
    // A control asks its owner which pointer to show over it: the one it offers.
    case WM_CONTROLPOINTER:
      return (MRESULT)mp2;
    // No in-place conversion of typed characters, and the frame does not erase the client.
    case WM_QUERYCONVERTPOS:
      return (MRESULT)QCP_NOCONVERT;
    case WM_ERASEBACKGROUND:
      return (MRESULT)FALSE;
    case WM_HITTEST:
      return (MRESULT)(intptr_t)((win->style & WS_DISABLED) ? HT_ERROR : HT_NORMAL);
    case WM_MENUSELECT:
      return (MRESULT)TRUE;  // the menu posts the chosen item's command
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_INITMENU:
    default:
      return 0;
  }
}

}  // extern "C"
