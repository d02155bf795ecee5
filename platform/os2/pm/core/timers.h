// Timers of WinStartTimer: WM_TIMER is made when a loop finds no posted message for the
// window, at most one per timer however many intervals passed, as the platform does.
#ifndef OS2PM_TIMERS_H
#define OS2PM_TIMERS_H

#include <pmwin.h>

namespace os2pm {

// The messages a WinGetMsg or WinPeekMsg asks for.
struct MsgFilter {
  HWND hwnd = NULLHANDLE;
  ULONG first = 0, last = 0;
  bool Passes(const QMSG& m) const;
};

// A due timer's WM_TIMER that passes the filter, oldest deadline first; with remove the timer
// starts its next interval from now.
bool TakeTimerMessage(const MsgFilter& filter, bool remove, QMSG* out);
bool TimerDue();
// A timer of the system's (an id above TID_USERMAX, such as TID_CURSOR) for a window.
ULONG StartSystemTimer(HWND hwnd, ULONG id, ULONG ms);
void StopSystemTimer(HWND hwnd, ULONG id);
// WM_PAINT for a showing window of the filter with an invalid area (paintqueue.cpp), when the
// driver paints from the queue; nothing is removed: painting validates the area.
bool TakePaintMessage(const MsgFilter& filter, QMSG* out);
// A window that goes takes its timers; WinTerminate stops them all, so the clock wakes nobody.
void ForgetTimers(HWND hwnd);
void StopAllTimers();

}  // namespace os2pm

#endif
