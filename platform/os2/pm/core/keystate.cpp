// The state of keys and pointer buttons as the input that came last left it: WinGetKeyState
// answers from what the drivers reported and the pointer messages routed.
#include <array>

#include "driver.h"
#include "threads.h"
#include "window.h"

namespace os2pm {
namespace {

struct KeyState {
  std::array<bool, 0x100> down{};
  std::array<bool, 0x100> toggled{};
};

KeyState& State() {
  static KeyState state;
  return state;
}

void Set(USHORT vk, bool down) {
  if (vk >= 0x100) return;
  KeyState& s = State();
  if (down && !s.down[vk]) s.toggled[vk] = !s.toggled[vk];
  s.down[vk] = down;
}

}  // namespace

void NativeKey(MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1);
  if (fs & KC_VIRTUALKEY) Set(SHORT2FROMMP(mp2), !(fs & KC_KEYUP));
}

void NotePointerState(ULONG msg, USHORT fsKeys) {
  // The shift keys as the pointer's message tells them; a button by its message.
  State().down[VK_SHIFT] = fsKeys & KC_SHIFT;
  State().down[VK_CTRL] = fsKeys & KC_CTRL;
  State().down[VK_ALT] = fsKeys & KC_ALT;
  switch (msg) {
    case WM_BUTTON1DOWN: case WM_BUTTON1DBLCLK: Set(VK_BUTTON1, true); break;
    case WM_BUTTON1UP: Set(VK_BUTTON1, false); break;
    case WM_BUTTON2DOWN: case WM_BUTTON2DBLCLK: Set(VK_BUTTON2, true); break;
    case WM_BUTTON2UP: Set(VK_BUTTON2, false); break;
    case WM_BUTTON3DOWN: case WM_BUTTON3DBLCLK: Set(VK_BUTTON3, true); break;
    case WM_BUTTON3UP: Set(VK_BUTTON3, false); break;
    default: break;
  }
}

}  // namespace os2pm

using namespace os2pm;

extern "C" {

// 0x8000 while the key is down; 0x0001 when it is toggled (pressed an odd number of times).
LONG APIENTRY WinGetKeyState(HWND, LONG vkey) {
  if (RefusedOffWindowThread() || vkey <= 0 || vkey >= 0x100) return 0;
  const KeyState& s = State();
  return (s.down[vkey] ? 0x8000 : 0) | (s.toggled[vkey] ? 0x0001 : 0);
}
}  // extern "C"
