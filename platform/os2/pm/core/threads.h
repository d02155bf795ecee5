// The window services' threading contract (pmwin.h): every window, presentation space and
// region belongs to the window thread, the one that called WinInitialize. A call from another
// thread either runs on the window thread while the caller waits (as WinSendMsg does) or fails
// with PMERR_CALL_FROM_WRONG_THREAD; it never touches the window thread's state itself.
#ifndef OS2PM_THREADS_H
#define OS2PM_THREADS_H

#include <pmwin.h>

#include "driver.h"

namespace os2pm {

// True on a thread other than the window thread, once there is one.
bool OffWindowThread();
// The calling thread's last error (WinGetLastError).
void SetLastError(ERRORID error);
// Refuses a call that only the window thread may make: true (and the error set) off it.
bool RefusedOffWindowThread();

// A table of the window thread's (windows, presentation spaces, regions): another thread gets
// an empty one of its own, so what it asks for is not found, and the error.
template <class Map>
Map& WindowThreadTable(Map& shared) {
  if (!RefusedOffWindowThread()) return shared;
  thread_local Map none;
  return none;
}

// Runs call on the window thread and gives its result: true when the caller is another
// thread and *result holds what the call returned there.
template <class R, class F>
bool RanOnWindowThread(F&& call, R* result) {
  if (!OffWindowThread()) return false;
  Driver().RunOnGuiThread([&] { *result = call(); });
  return true;
}

}  // namespace os2pm

#endif
