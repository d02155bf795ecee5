// The focus window and the active frame as the core keeps them, and the messages a change
// brings, in PM's order: WM_SETFOCUS (FALSE) to the window losing the focus, WM_ACTIVATE
// (FALSE) to the frame being deactivated, WM_ACTIVATE (TRUE) to the frame being activated,
// WM_SETFOCUS (TRUE) to the window receiving the focus. An entry field tells its owner with
// EN_KILLFOCUS and EN_SETFOCUS from its WM_SETFOCUS.
#include "driver.h"
#include "window.h"

namespace os2pm {
namespace {

struct FocusState {
  HWND focus = NULLHANDLE;
  HWND active = NULLHANDLE;  // a top-level frame
  unsigned changes = 0;      // a change made while another one's messages are out ends that one
};

FocusState& State() {
  static FocusState state;
  return state;
}

Window* TopLevelOf(Window* win) {
  for (int depth = 0; win && !IsTopLevel(win) && depth < 64; ++depth) win = Find(win->parent);
  return win && IsTopLevel(win) ? win : nullptr;
}

bool Inside(HWND hwnd, const Window* top) {
  Window* win = Find(hwnd);
  return win && top && TopLevelOf(win) == top;
}

bool CanActivate(const Window* frame) {
  return frame && frame->kind == Kind::Frame && frame->parent == HWND_DESKTOP && (frame->style & WS_VISIBLE) &&
         !(frame->style & WS_DISABLED);
}

// Where the keyboard goes in a frame that becomes active: where it was when the frame was left,
// else a dialog's first control that takes it, else the client, else the frame.
HWND FocusTarget(Window* frame) {
  if (Window* saved = Find(frame->focusSave); saved && TopLevelOf(saved) == frame && CanTakeFocus(saved))
    return saved->hwnd;
  if (frame->isDialog) {
    for (Window* c : Children(frame->hwnd))
      if ((c->style & WS_TABSTOP) && CanTakeFocus(c)) return c->hwnd;
    for (Window* c : Children(frame->hwnd))
      if (CanTakeFocus(c)) return c->hwnd;
  }
  if (Window* client = FindChild(frame->hwnd, FID_CLIENT)) return client->hwnd;
  return frame->hwnd;
}

void SendActivate(HWND frame, bool active) {
  WinSendMsg(frame, WM_ACTIVATE, MPFROMSHORT(active), MPFROMHWND(frame));
}

}  // namespace

HWND FocusWindow() { return State().focus; }
HWND ActiveWindow() { return State().active; }

void ChangeFocus(HWND hwnd, bool tellDriver, ULONG suppress) {
  FocusState& s = State();
  Window* win = Find(hwnd);
  if (hwnd != NULLHANDLE && !win) return;
  if (s.focus == hwnd) {
    if (win && tellDriver) Driver().SetFocus(win);
    return;
  }
  const unsigned change = ++s.changes;
  const HWND old = s.focus;
  Window* top = win ? TopLevelOf(win) : nullptr;
  const HWND newActive = top ? top->hwnd : NULLHANDLE;
  const HWND oldActive = s.active;
  auto superseded = [&] { return s.changes != change; };

  if (old != hwnd && Find(old) && !(suppress & FC_NOLOSEFOCUS)) {
    WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMSHORT(FALSE));
    if (superseded()) return;
  }
  // Told, the old window has the focus no longer: a WinSetFocus from a WM_ACTIVATE that
  // follows finds no window to send WM_SETFOCUS (FALSE) to again.
  s.focus = NULLHANDLE;
  if (newActive != oldActive) {
    if (Window* leaving = Find(oldActive)) {
      if (Inside(old, leaving)) leaving->focusSave = old;
      if (!(suppress & FC_NOLOSEACTIVE)) {
        SendActivate(oldActive, false);
        if (superseded()) return;
      }
    }
    s.active = newActive;
    // The frame made active comes to the top of the desktop's windows.
    if (top && top->parent == HWND_DESKTOP) PlaceAmongSiblings(top, HWND_TOP);
    if (newActive && !(suppress & FC_NOSETACTIVE)) {
      SendActivate(newActive, true);
      if (superseded()) return;
    }
  }
  if (!(win = Find(hwnd)) && hwnd) {
    s.focus = NULLHANDLE;
    return;
  }
  s.focus = hwnd;
  if (Window* before = TopLevelOf(Find(old)); before && before->isDialog && before != top) UpdateDefaultEmphasis(before);
  if (top && top->isDialog) UpdateDefaultEmphasis(top);
  if (top) top->focusSave = hwnd;
  if (tellDriver && win) Driver().SetFocus(win);
  if (hwnd && old != hwnd && !(suppress & FC_NOSETFOCUS))
    WinSendMsg(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
}

void ActivateFrame(Window* frame, bool tellDriver) {
  if (!frame) return;
  ChangeFocus(FocusTarget(frame), tellDriver);
}

bool HoldsActivation(const Window* top) {
  const FocusState& s = State();
  return top && (s.active == top->hwnd || Inside(s.focus, top));
}

// The active frame is hidden or gone: its owner's frame takes over, else the topmost other
// frame that can be active, else none.
void ActivateNext(HWND leaving, HWND owner) {
  Window* next = TopLevelOf(Find(owner));
  if (CanActivate(next) && next->hwnd != leaving) {
    ActivateFrame(next, true);
    return;
  }
  // Another frame, as the display will pick one (and report it): not told, so that a window of
  // the display's own on top (a file dialog) keeps the keyboard.
  next = nullptr;
  for (Window* w : Children(HWND_DESKTOP))
    if (!next && w->hwnd != leaving && CanActivate(w)) next = w;
  if (next) ActivateFrame(next, false);
  else ChangeFocus(NULLHANDLE, false);
}

void RestoreFocusAfterModal(HWND owner) {
  Window* frame = TopLevelOf(Find(owner));
  Window* focus = Find(State().focus);
  // A box or dialog of the driver's own leaves the focus where it was: the display is told again.
  if (focus && TopLevelOf(focus) == frame && CanActivate(frame)) {
    Driver().SetFocus(focus);
    return;
  }
  if (CanActivate(frame) && (!focus || !CanActivate(TopLevelOf(focus)))) ActivateFrame(frame, true);
}

void LoseFocusWithin(Window* win) {
  FocusState& s = State();
  const HWND old = s.focus;
  if (!win || !old || !WinIsChild(old, win->hwnd)) return;
  ++s.changes;
  s.focus = NULLHANDLE;  // the frame stays active
  WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(NULLHANDLE), MPFROMSHORT(FALSE));
}

void ForgetWindow(HWND hwnd) {
  FocusState& s = State();
  if (s.focus == hwnd) s.focus = NULLHANDLE;
  if (s.active == hwnd) s.active = NULLHANDLE;
}

// What the driver reports: the user moved the keyboard, or a window manager activated a frame.
void NativeFocusChanged(HWND hwnd) {
  if (Find(hwnd)) ChangeFocus(hwnd, false);
}

void NativeActivated(HWND hwnd) {
  Window* frame = TopLevelOf(Find(hwnd));
  if (!frame || frame->hwnd == State().active || frame->kind != Kind::Frame) return;
  // Not told back: the display's own activation events would chase each other.
  ActivateFrame(frame, false);
}

}  // namespace os2pm
