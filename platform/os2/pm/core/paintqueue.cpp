// WM_PAINT from an empty queue: a showing window with an invalid area gets one when no posted
// message is left, before any WM_TIMER. It is made when asked, never queued, so the invalid
// area stays the one record of what needs painting.
#include "driver.h"
#include "timers.h"
#include "window.h"

namespace os2pm {
namespace {

// A parent before its children, siblings in their order; hidden windows and what they hold
// are left out.
bool FindInvalid(HWND parent, const MsgFilter& filter, int depth, QMSG* out) {
  if (depth > 64) return false;
  for (Window* win : Children(parent)) {
    if (!(win->style & WS_VISIBLE)) continue;
    const QMSG m{win->hwnd, WM_PAINT, MPVOID, MPVOID, 0, {0, 0}, 0};
    if (PaintsItself(win) && !IsEmpty(win->invalid) && filter.Passes(m)) {
      *out = m;
      return true;
    }
    if (FindInvalid(win->hwnd, filter, depth + 1, out)) return true;
  }
  return false;
}

}  // namespace

bool TakePaintMessage(const MsgFilter& filter, QMSG* out) {
  return Driver().PaintsFromQueue() && FindInvalid(HWND_DESKTOP, filter, 0, out);
}

}  // namespace os2pm
