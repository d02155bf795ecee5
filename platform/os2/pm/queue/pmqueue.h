// The posted-message queue as the window services use it. Thread-safe; posting
// never blocks. Messages for queue windows (LxCreateQueueWindow) and for the
// window services' own windows travel in separate channels, each in post order.
#ifndef OS2PM_PMQUEUE_H
#define OS2PM_PMQUEUE_H

#include <cstddef>
#include <deque>

#include <pmwin.h>

namespace os2pmq {

// A new handle for a window of the window services; posts to it succeed until
// UnregisterWindow. Handles are never reused.
HWND RegisterWindow();
// Later posts fail; messages still queued for the window are dropped when taken.
void UnregisterWindow(HWND hwnd);
bool IsRegistered(HWND hwnd);

// Called on the posting thread, outside the queue's lock, when a post fails: the error
// (a PMERR_* code) is the caller's, for WinGetLastError.
// The clock of QMSG.time: milliseconds since the system started.
ULONG MessageTime();

using ErrorHook = void (*)(USHORT error);
void SetErrorHook(ErrorHook hook);

// Posts a message with no window (the queue's own, as WinPostQueueMsg does) from any
// thread. A WinPostMsg to NULLHANDLE does the same on the thread that set the wake hook,
// the one that has the queue, and fails on every other.
bool PostToQueue(ULONG msg, MPARAM mp1, MPARAM mp2);
// True when a message was posted to the window services' channel since the last call.
bool TakePostedSince();

// Called (on the posting thread, outside the queue's lock) when a message arrives
// while no wake-up is outstanding. The wake-up stays outstanding until a TakeBatch
// empties the channel outside a hold, so a backlog costs one wake-up per batch.
using WakeHook = void (*)();
void SetWakeHook(WakeHook hook);

// A consumer that will look at the channel again soon anyway holds the wake-ups:
// meanwhile posts from other threads wake nobody, so a worker posting per chunk
// does not pay for a thread wake-up each time. Posts from the thread that set the
// hook still call it. ReleaseWakes ends the hold and returns true only when the
// channel is empty; otherwise the hold stays and the caller takes the messages.
void HoldWakes();
bool ReleaseWakes();

// Appends up to maxCount messages for live windows to out, oldest first.
// Returns true when more remain (the wake-up then stays outstanding).
bool TakeBatch(std::deque<QMSG>& out, size_t maxCount);
// True when a message for the window services' windows is waiting.
bool HasPending();

// Statistics for benchmarks: current and peak length of the window services' channel.
size_t PendingCount();
size_t PeakPendingCount();
void ResetPeakPendingCount();

}  // namespace os2pmq

#endif
