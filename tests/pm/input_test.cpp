// Input without a display: where the pointer's messages go (hit testing, the capture), what an
// entry field does with keys that carry a control character, and the list box's selection
// styles. Null driver, no Qt in this binary.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <os2lx.h>
#include <pmwin.h>

namespace {

struct Seen {
  HWND hwnd;
  ULONG msg;
  ULONG mp1, mp2;
};

std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

// What each window answers to WM_HITTEST; a window not in the map leaves it to the default.
std::map<HWND, LONG>& Answers() {
  static std::map<HWND, LONG> answers;
  return answers;
}

MRESULT EXPENTRY PointerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_HITTEST || msg == WM_MOUSEMOVE || (msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK))
    Log().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
  if (msg == WM_HITTEST) {
    auto it = Answers().find(hwnd);
    if (it != Answers().end()) return (MRESULT)(intptr_t)it->second;
  }
  if (msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK) return (MRESULT)TRUE;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY ControlLogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CONTROL || msg == WM_COMMAND || msg == WM_CHAR) Log().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::string Describe(const std::vector<Seen>& log) {
  std::string out;
  for (const Seen& s : log) {
    char line[80];
    snprintf(line, sizeof line, " [%lx msg %lx mp1 %lx mp2 %lx]", (unsigned long)s.hwnd, (unsigned long)s.msg,
             (unsigned long)s.mp1, (unsigned long)s.mp2);
    out += line;
  }
  return out;
}

// Pointer input, then the queue it was posted to, dispatched.
BOOL Point(ULONG msg, LONG x, LONG y, ULONG fsKeys) {
  const BOOL ok = LxPointerInput(msg, x, y, fsKeys);
  QMSG q;
  while (WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &q);
  return ok;
}

class Input : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(WinInitialize(0), NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(0, "HitTested", PointerProc, CS_HITTEST, 0));
    ASSERT_TRUE(WinRegisterClass(0, "Plain", PointerProc, 0, 0));
    ASSERT_TRUE(WinRegisterClass(0, "ControlLog", ControlLogProc, 0, 0));
  }
  void SetUp() override {
    Log().clear();
    Answers().clear();
  }
  void TearDown() override {
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    for (HWND hwnd : made) WinDestroyWindow(hwnd);
  }
  HWND Make(HWND parent, const char* cls, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE) {
    HWND hwnd = WinCreateWindow(parent, cls, "", style, x, y, cx, cy, parent == HWND_DESKTOP ? NULLHANDLE : parent,
                                HWND_TOP, 0, nullptr, nullptr);
    EXPECT_NE(hwnd, NULLHANDLE);
    if (parent == HWND_DESKTOP) made.push_back(hwnd);
    return hwnd;
  }
  std::vector<HWND> made;
};

// A desktop window at (100, 100) holding `lower` at (10, 10) and `upper` over it at (50, 50),
// each 100 by 100. The pointer at (170, 170) is over both children, at (170, 230) over the
// upper one only.
struct Stack {
  HWND back, lower, upper;
};

TEST_F(Input, ThePointersMessageGoesWhereTheHitTestSendsIt) {
  Stack s;
  s.back = Make(HWND_DESKTOP, "HitTested", 100, 100, 300, 300);
  s.lower = Make(s.back, "HitTested", 10, 10, 100, 100);
  s.upper = Make(s.back, "HitTested", 50, 50, 100, 100);
  POINTL over{170, 170};
  ASSERT_EQ(WinWindowFromPoint(HWND_DESKTOP, &over, TRUE), s.upper);

  struct Case {
    const char* what;
    LONG upperAnswer;
    LONG x, y;
    HWND Stack::*gets;  // nullptr: nobody
    ULONG mp1, hit;     // where it arrives, in the receiver's coordinates
    std::vector<HWND Stack::*> asked;
  };
  const Case cases[] = {
      {"normal", HT_NORMAL, 170, 170, &Stack::upper, MAKEULONG(20, 20), 0, {&Stack::upper}},
      {"an answer of the window's own", 7, 170, 170, &Stack::upper, MAKEULONG(20, 20), 7, {&Stack::upper}},
      {"transparent over a sibling", HT_TRANSPARENT, 170, 170, &Stack::lower, MAKEULONG(60, 60), 0,
       {&Stack::upper, &Stack::lower}},
      {"transparent over the parent only", HT_TRANSPARENT, 170, 230, &Stack::back, MAKEULONG(70, 130), 0,
       {&Stack::upper, &Stack::back}},
      {"discard", HT_DISCARD, 170, 170, nullptr, 0, 0, {&Stack::upper}},
      {"error", HT_ERROR, 170, 170, nullptr, 0, 0, {&Stack::upper}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log().clear();
    Answers()[s.upper] = c.upperAnswer;
    ASSERT_TRUE(Point(WM_BUTTON1DOWN, c.x, c.y, KC_SHIFT));
    std::vector<Seen> log = Log();
    SCOPED_TRACE("messages:" + Describe(log));
    size_t i = 0;
    for (HWND Stack::*asked : c.asked) {
      ASSERT_LT(i, log.size());
      EXPECT_EQ(log[i].hwnd, s.*asked);
      EXPECT_EQ(log[i].msg, ULONG(WM_HITTEST));
      ++i;
    }
    if (!c.gets) {
      EXPECT_EQ(log.size(), i);
      continue;
    }
    ASSERT_EQ(log.size(), i + 1);
    EXPECT_EQ(log[i].hwnd, s.*c.gets);
    EXPECT_EQ(log[i].msg, ULONG(WM_BUTTON1DOWN));
    EXPECT_EQ(log[i].mp1, c.mp1);
    EXPECT_EQ(log[i].mp2, MAKEULONG(c.hit, KC_SHIFT));
  }
  // The hit test gets the point in the window's coordinates.
  EXPECT_EQ(Log().front().mp1, MAKEULONG(20, 20));
}

// A class without CS_HITTEST is not asked; a disabled window of it gets nothing, as
// WinDefWindowProc's answer would have it, and a window of a CS_HITTEST class that leaves the
// message to WinDefWindowProc is treated the same.
TEST_F(Input, ADisabledWindowGetsNoPointerMessages) {
  for (const char* cls : {"Plain", "HitTested"}) {
    SCOPED_TRACE(cls);
    HWND hwnd = Make(HWND_DESKTOP, cls, 500, 100, 50, 50);
    Log().clear();
    ASSERT_TRUE(Point(WM_MOUSEMOVE, 510, 110, 0));
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back().msg, ULONG(WM_MOUSEMOVE));
    EXPECT_EQ(Log().front().msg, std::string(cls) == "Plain" ? ULONG(WM_MOUSEMOVE) : ULONG(WM_HITTEST));

    WinEnableWindow(hwnd, FALSE);
    Log().clear();
    ASSERT_TRUE(Point(WM_BUTTON1DOWN, 510, 110, 0));
    for (const Seen& seen : Log()) EXPECT_EQ(seen.msg, ULONG(WM_HITTEST)) << Describe(Log());
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_HITTEST, MPFROM2SHORT(1, 1), MPVOID)), HT_ERROR);
    WinEnableWindow(hwnd, TRUE);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwnd, WM_HITTEST, MPFROM2SHORT(1, 1), MPVOID)), HT_NORMAL);
    WinDestroyWindow(hwnd);
    made.pop_back();
  }
}

// The capture window gets every pointer message, over other windows and over none, in its own
// coordinates, without a hit test; it holds the capture no longer once it is gone.
TEST_F(Input, TheCaptureBypassesHitTestingUntilReleased) {
  HWND holder = Make(HWND_DESKTOP, "HitTested", 100, 100, 100, 100);
  HWND other = Make(HWND_DESKTOP, "HitTested", 400, 100, 100, 100);
  Answers()[holder] = HT_DISCARD;
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, holder));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), holder);
  for (POINTL at : {POINTL{410, 120}, POINTL{800, 700}}) {
    Log().clear();
    ASSERT_TRUE(Point(WM_MOUSEMOVE, at.x, at.y, KC_CTRL));
    ASSERT_EQ(Log().size(), 1u) << Describe(Log());
    EXPECT_EQ(Log()[0].hwnd, holder);
    EXPECT_EQ(Log()[0].msg, ULONG(WM_MOUSEMOVE));
    EXPECT_EQ(Log()[0].mp1, MAKEULONG(USHORT(at.x - 100), USHORT(at.y - 100)));
    EXPECT_EQ(Log()[0].mp2, MAKEULONG(0, KC_CTRL));
    POINTL pointer;
    ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &pointer));
    EXPECT_EQ(pointer.x, at.x);
  }
  // Posted, as PM's pointer messages are: a loop taking only those sees it.
  ASSERT_TRUE(LxPointerInput(WM_BUTTON1DOWN, 410, 120, 0));
  QMSG q;
  ASSERT_TRUE(WinPeekMsg(0, &q, NULLHANDLE, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(q.hwnd, holder);
  EXPECT_EQ(q.msg, ULONG(WM_BUTTON1DOWN));

  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, NULLHANDLE));
  Log().clear();
  ASSERT_TRUE(Point(WM_MOUSEMOVE, 410, 120, 0));
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().back().hwnd, other);
  Log().clear();
  ASSERT_TRUE(Point(WM_MOUSEMOVE, 800, 700, 0));
  EXPECT_TRUE(Log().empty()) << "over no window nothing comes";

  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, other));
  WinDestroyWindow(other);
  made.pop_back();
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  EXPECT_FALSE(WinSetCapture(HWND_DESKTOP, other));
  EXPECT_FALSE(LxPointerInput(WM_CHAR, 0, 0, 0)) << "only pointer messages";
}

// WinGetKeyState follows the pointer's buttons and the shift keys its messages carried.
TEST_F(Input, KeyStateFollowsThePointersButtonsAndShiftKeys) {
  Make(HWND_DESKTOP, "Plain", 100, 100, 100, 100);
  auto down = [](LONG vk) { return (WinGetKeyState(HWND_DESKTOP, vk) & 0x8000) != 0; };
  ASSERT_TRUE(Point(WM_BUTTON1DOWN, 120, 120, KC_SHIFT));
  EXPECT_TRUE(down(VK_BUTTON1));
  EXPECT_TRUE(down(VK_SHIFT));
  EXPECT_FALSE(down(VK_BUTTON2));
  EXPECT_FALSE(down(VK_CTRL));
  ASSERT_TRUE(Point(WM_BUTTON1UP, 120, 120, 0));
  EXPECT_FALSE(down(VK_BUTTON1));
  EXPECT_FALSE(down(VK_SHIFT));
  EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, 0x1234), 0) << "no such key";
}

TEST_F(Input, WinWindowFromPointFindsTheChildOrItsDeepestDescendant) {
  HWND back = Make(HWND_DESKTOP, "Plain", 100, 100, 300, 300);
  HWND child = Make(back, "Plain", 10, 10, 100, 100);
  HWND grandchild = Make(child, "Plain", 5, 5, 20, 20);
  Make(back, "Plain", 200, 200, 50, 50, 0);  // hidden: never found
  struct Case {
    HWND parent;
    POINTL at;
    BOOL children;
    HWND found;
  } cases[] = {
      {HWND_DESKTOP, {120, 120}, FALSE, back}, {HWND_DESKTOP, {120, 120}, TRUE, grandchild},
      {back, {20, 20}, FALSE, child},          {back, {50, 50}, TRUE, child},
      {back, {210, 210}, TRUE, back},          {back, {-5, 20}, TRUE, NULLHANDLE},
      {HWND_DESKTOP, {20, 20}, TRUE, NULLHANDLE},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    EXPECT_EQ(WinWindowFromPoint(c.parent, &c.at, c.children), c.found);
  }
}

// Keys that carry a control character (PM gives Tab, Enter, Esc and Backspace one) are no
// text: Backspace edits, the others go on to the owner, where a dialog would take them.
TEST_F(Input, AnEntryFieldTypesNoControlCharacter) {
  HWND owner = Make(HWND_DESKTOP, "ControlLog", 0, 0, 200, 100);
  HWND entry = WinCreateWindow(owner, WC_ENTRYFIELD, "ab", WS_VISIBLE, 5, 5, 100, 20, owner, HWND_TOP, 1, nullptr,
                               nullptr);
  ASSERT_NE(entry, NULLHANDLE);
  struct Case {
    const char* key;
    USHORT fs, ch, vk;
    const char* text;  // after the key
    bool passedOn;
  } cases[] = {
      {"Tab", KC_CHAR | KC_VIRTUALKEY, 0x09, VK_TAB, "ab", true},
      {"Enter", KC_CHAR | KC_VIRTUALKEY, 0x0d, VK_NEWLINE, "ab", true},
      {"Esc", KC_CHAR | KC_VIRTUALKEY, 0x1b, VK_ESC, "ab", true},
      {"a control character alone", KC_CHAR, 0x01, 0, "ab", true},
      {"a letter", KC_CHAR, 'c', 0, "abc", false},
      {"Space", KC_CHAR | KC_VIRTUALKEY, ' ', VK_SPACE, "abc ", false},
      {"Backspace", KC_CHAR | KC_VIRTUALKEY, 0x08, VK_BACKSPACE, "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Log().clear();
    WinSendMsg(entry, WM_CHAR, MPFROMSH2CH(c.fs | KC_SCANCODE, 1, 0x0f), MPFROM2SHORT(c.ch, c.vk));
    char text[32];
    WinQueryWindowText(entry, sizeof text, text);
    EXPECT_STREQ(text, c.text);
    bool passed = false;
    for (const Seen& seen : Log()) passed = passed || (seen.hwnd == owner && seen.msg == WM_CHAR);
    EXPECT_EQ(passed, c.passedOn);
  }
}

// Typing replaces the selection set with EM_SETSEL, as PM's entry field does; with none it
// types at the cursor. Backspace takes the selection, or the character before the cursor.
TEST_F(Input, AnEntryFieldTypesOverItsSelection) {
  HWND owner = Make(HWND_DESKTOP, "ControlLog", 0, 0, 200, 100);
  HWND entry = WinCreateWindow(owner, WC_ENTRYFIELD, "", WS_VISIBLE, 5, 5, 100, 20, owner, HWND_TOP, 1, nullptr,
                               nullptr);
  ASSERT_NE(entry, NULLHANDLE);
  struct Case {
    const char* text;
    SHORT first, last;
    USHORT fs, ch, vk;
    const char* after;
    USHORT cursor;
  } cases[] = {
      {"hello", 1, 4, KC_CHAR, 'X', 0, "hXo", 2},
      {"hello", 0, 0x7fff, KC_CHAR, 'Z', 0, "Z", 1},
      {"hello", 2, 2, KC_CHAR, '-', 0, "he-llo", 3},
      {"hello", 1, 4, KC_CHAR | KC_VIRTUALKEY, 0x08, VK_BACKSPACE, "ho", 1},
      {"hello", 2, 2, KC_CHAR | KC_VIRTUALKEY, 0x08, VK_BACKSPACE, "hllo", 1},
      {"h\xc3\xa4y", 3, 3, KC_CHAR | KC_VIRTUALKEY, 0x08, VK_BACKSPACE, "hy", 1},
      {"hello", 0, 0, KC_CHAR | KC_VIRTUALKEY, 0x08, VK_BACKSPACE, "hello", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.first) + ".." + std::to_string(c.last));
    WinSetWindowText(entry, c.text);
    WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(c.first, c.last), MPVOID);
    WinSendMsg(entry, WM_CHAR, MPFROMSH2CH(c.fs | KC_SCANCODE, 1, 0x0f), MPFROM2SHORT(c.ch, c.vk));
    char text[32];
    WinQueryWindowText(entry, sizeof text, text);
    EXPECT_STREQ(text, c.after);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(entry, EM_QUERYSEL, MPVOID, MPVOID)), MAKEULONG(c.cursor, c.cursor));
  }
}

}  // namespace
