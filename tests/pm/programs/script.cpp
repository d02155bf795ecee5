// Scripted input for a sample program under the null driver, linked into its test build only.
// The program's WinCreateMsgQueue and WinCreateStdWindow are wrapped (ld --wrap), the second to
// know the program's window where none is active. Once the queue exists, a hidden
// window of this file takes a timer on the program's thread and plays PMPROG_SCRIPT, steps
// separated by ';', posting input as the driver would:
//   wait <ms>             nothing for a while
//   key <name>[+alt|+ctrl|+shift]...   a key down and up to the focus window: a character, or
//                         F1..F12, ESC, ENTER, TAB, UP, DOWN, BACKSPACE
//   type <text>           characters
//   move|down|up|down2|up2|down3|up3 <x> <y>   the pointer at that point of the active window's
//                         client, as the display reports it (LxPointerInput)
//   close                 Close from the active window's system menu
//   menu <id>             the item chosen in the active window's action bar (MM_SELECTITEM)
// Each step but wait is logged as "> step" in the program's log before it is played.
#include <os2.h>
#include <os2lx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" HMQ __real_WinCreateMsgQueue(HAB hab, LONG cmsg);
extern "C" HMQ __wrap_WinCreateMsgQueue(HAB hab, LONG cmsg);
extern "C" HWND __real_WinCreateStdWindow(HWND, ULONG, PULONG, PCSZ, PCSZ, ULONG, HMODULE, ULONG, PHWND);
extern "C" HWND __wrap_WinCreateStdWindow(HWND, ULONG, PULONG, PCSZ, PCSZ, ULONG, HMODULE, ULONG, PHWND);

namespace {

struct Script {
  HAB hab = NULLHANDLE;
  std::vector<std::string> steps;
  size_t next = 0;
  std::chrono::steady_clock::time_point resume;
  HWND frame = NULLHANDLE;  // the last standard window, when no window is active
};

Script& Current() {
  static Script script;
  return script;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string step;
  while (std::getline(in, step, ';')) {
    size_t a = step.find_first_not_of(' '), b = step.find_last_not_of(' ');
    if (a != std::string::npos) out.push_back(step.substr(a, b - a + 1));
  }
  return out;
}

HWND Client() {
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  if (!active) active = Current().frame;
  HWND client = active ? WinWindowFromID(active, FID_CLIENT) : NULLHANDLE;
  return client ? client : active;
}

HWND KeyTarget() {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  return focus ? focus : Client();
}

void PostKey(USHORT fs, USHORT ch, USHORT vk) {
  HWND target = KeyTarget();
  if (!target) {
    std::printf("> no window for the key\n");
    return;
  }
  WinPostMsg(target, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(ch, vk));
  WinPostMsg(target, WM_CHAR, MPFROMSH2CH(fs | KC_KEYUP | KC_PREVDOWN, 1, 0), MPFROM2SHORT(ch, vk));
}

void Key(const std::string& chord) {
  std::stringstream in(chord);
  std::string name, mod;
  std::getline(in, name, '+');
  USHORT fs = 0;
  while (std::getline(in, mod, '+')) {
    if (mod == "alt") fs |= KC_ALT;
    if (mod == "ctrl") fs |= KC_CTRL;
    if (mod == "shift") fs |= KC_SHIFT;
  }
  struct Virtual {
    const char* name;
    USHORT vk;
    USHORT ch;
  };
  // As PM's keyboard gives them: Esc, Enter, Tab and Backspace with their control character too.
  static const Virtual keys[] = {{"ESC", VK_ESC, 0x1b}, {"ENTER", VK_NEWLINE, 0x0d}, {"TAB", VK_TAB, 0x09},
                                 {"UP", VK_UP, 0},      {"DOWN", VK_DOWN, 0},     {"BACKSPACE", VK_BACKSPACE, 0x08},
                                 {"PAGEUP", VK_PAGEUP, 0}, {"PAGEDOWN", VK_PAGEDOWN, 0}};
  for (const auto& k : keys)
    if (name == k.name) return PostKey(fs | KC_VIRTUALKEY | (k.ch ? KC_CHAR : 0), k.ch, k.vk);
  if (name.size() > 1 && name[0] == 'F') return PostKey(fs | KC_VIRTUALKEY, 0, VK_F1 + std::atoi(name.c_str() + 1) - 1);
  if (name.size() == 1) return PostKey(fs | KC_CHAR, static_cast<UCHAR>(name[0]), 0);
  std::printf("> unknown key %s\n", name.c_str());
}

void Mouse(const std::string& what, int x, int y) {
  struct Kind {
    const char* name;
    ULONG msg;
  };
  static const Kind kinds[] = {{"move", WM_MOUSEMOVE},    {"down", WM_BUTTON1DOWN}, {"up", WM_BUTTON1UP},
                               {"down2", WM_BUTTON2DOWN}, {"up2", WM_BUTTON2UP},    {"down3", WM_BUTTON3DOWN},
                               {"up3", WM_BUTTON3UP}};
  for (const auto& k : kinds) {
    if (what != k.name) continue;
    // The pointer goes there on the desktop; the layer sends the message where PM would.
    POINTL at = {x, y};
    WinMapWindowPoints(Client(), HWND_DESKTOP, &at, 1);
    LxPointerInput(k.msg, at.x, at.y, 0);
  }
}

void Play(Script& s, const std::string& step) {
  std::stringstream in(step);
  std::string verb;
  in >> verb;
  if (verb != "wait") {
    std::printf("> %s\n", step.c_str());
    std::fflush(stdout);
  }
  if (verb == "wait") {
    int ms = 0;
    in >> ms;
    s.resume = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  } else if (verb == "key") {
    std::string chord;
    in >> chord;
    Key(chord);
  } else if (verb == "type") {
    std::string text;
    std::getline(in, text);
    for (char c : text.substr(text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' ')))
      PostKey(KC_CHAR, static_cast<UCHAR>(c), 0);
  } else if (verb == "menu") {
    int id = 0;
    in >> id;
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    HWND bar = WinWindowFromID(active ? active : s.frame, FID_MENU);
    if (!bar || !WinSendMsg(bar, MM_SELECTITEM, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(0, TRUE)))
      std::printf("> menu item %d cannot be chosen\n", id);
  } else if (verb == "close") {
    // As the system menu's Close does it.
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    WinPostMsg(active ? active : s.frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  } else {
    int x = 0, y = 0;
    in >> x >> y;
    Mouse(verb, x, y);
  }
}

MRESULT EXPENTRY ScriptProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  Script& s = Current();
  if (std::chrono::steady_clock::now() < s.resume) return 0;
  // Stopped with the last step: the program may end on it, and no timer is left running then.
  if (s.next + 1 >= s.steps.size()) WinStopTimer(s.hab, hwnd, 1);
  if (s.next < s.steps.size()) Play(s, s.steps[s.next++]);
  return 0;
}

}  // namespace

extern "C" HMQ __wrap_WinCreateMsgQueue(HAB hab, LONG cmsg) {
  HMQ hmq = __real_WinCreateMsgQueue(hab, cmsg);
  const char* text = std::getenv("PMPROG_SCRIPT");
  if (!hmq || !text) return hmq;
  Script& s = Current();
  s.hab = hab;
  s.steps = Split(text);
  WinRegisterClass(hab, "PmprogScript", ScriptProc, 0, 0);
  HWND hwnd = WinCreateWindow(HWND_OBJECT, "PmprogScript", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr,
                              nullptr);
  if (!hwnd || !WinStartTimer(hab, hwnd, 1, 20)) std::printf("> the script cannot start\n");
  return hmq;
}

extern "C" HWND __wrap_WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                          PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                                          PHWND phwndClient) {
  HWND frame = __real_WinCreateStdWindow(hwndParent, flStyle, pflCreateFlags, pszClientClass, pszTitle, styleClient,
                                         hmod, idResources, phwndClient);
  if (frame) Current().frame = frame;
  return frame;
}
