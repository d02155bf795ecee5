// The scroll bar control and a frame's scroll bars without a display: what clicks, a drag of
// the slider and keys tell the owner, the range and position messages, and the pixels drawn.
// Null driver, no Qt in this binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <os2lx.h>
#include <pmgpi.h>
#include <pmwin.h>

namespace {

struct Heard {
  HWND hwnd;
  ULONG msg;
  USHORT id;
  SHORT pos;
  USHORT cmd;
  bool operator==(const Heard& o) const {
    return hwnd == o.hwnd && msg == o.msg && id == o.id && pos == o.pos && cmd == o.cmd;
  }
};

std::vector<Heard>& Log() {
  static std::vector<Heard> log;
  return log;
}

MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_VSCROLL || msg == WM_HSCROLL)
    Log().push_back({hwnd, msg, SHORT1FROMMP(mp1), (SHORT)SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)});
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::string Describe(const std::vector<Heard>& log) {
  std::string out;
  for (const Heard& h : log)
    out += " [" + std::string(h.msg == WM_VSCROLL ? "V" : "H") + " id " + std::to_string(h.id) + " pos " +
           std::to_string(h.pos) + " cmd " + std::to_string(h.cmd) + "]";
  return out;
}

// Pointer input on the desktop, then the queue it was posted to, dispatched.
void Point(ULONG msg, LONG x, LONG y) {
  ASSERT_TRUE(LxPointerInput(msg, x, y, 0));
  QMSG q;
  while (WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &q);
}

void Click(LONG x, LONG y) {
  Point(WM_BUTTON1DOWN, x, y);
  Point(WM_BUTTON1UP, x, y);
}

class ScrollBar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(WinInitialize(0), NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(0, "Owner", OwnerProc, 0, 0));
  }
  // An owner at (100, 100) holding a vertical bar 16 wide and 200 high at its origin, and a
  // horizontal one 200 wide and 16 high at (50, 0): arrows 16 long, the slider 16 long in a
  // shaft of 168.
  void SetUp() override {
    Log().clear();
    owner = WinCreateWindow(HWND_DESKTOP, "Owner", "", WS_VISIBLE, 100, 100, 300, 300, NULLHANDLE, HWND_TOP, 0,
                            nullptr, nullptr);
    ASSERT_NE(owner, NULLHANDLE);
    vert = WinCreateWindow(owner, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 16, 200, owner, HWND_TOP, 7,
                           nullptr, nullptr);
    horz = WinCreateWindow(owner, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 50, 0, 200, 16, owner, HWND_TOP, 8,
                           nullptr, nullptr);
    ASSERT_NE(vert, NULLHANDLE);
    ASSERT_NE(horz, NULLHANDLE);
    for (HWND bar : {vert, horz})
      ASSERT_TRUE(WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 100)));
  }
  void TearDown() override { WinDestroyWindow(owner); }
  // Desktop coordinates of a place `t` pels along the vertical bar from its top.
  LONG VertY(LONG t) const { return 100 + 199 - t; }
  SHORT Pos(HWND bar) const { return (SHORT)SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, MPVOID, MPVOID)); }

 public:
  HWND owner = NULLHANDLE, vert = NULLHANDLE, horz = NULLHANDLE;
};

TEST_F(ScrollBar, RangeAndPositionAreKeptWithinTheRange) {
  EXPECT_EQ(LONGFROMMR(WinSendMsg(vert, SBM_QUERYRANGE, MPVOID, MPVOID)), LONG(MAKEULONG(0, 100)));
  ASSERT_TRUE(WinSendMsg(vert, SBM_SETPOS, MPFROMSHORT(40), MPVOID));
  EXPECT_EQ(Pos(vert), 40);
  WinSendMsg(vert, SBM_SETPOS, MPFROMSHORT(500), MPVOID);
  EXPECT_EQ(Pos(vert), 100);
  WinSendMsg(vert, SBM_SETSCROLLBAR, MPFROMSHORT(-5), MPFROM2SHORT(10, 20));
  EXPECT_EQ(Pos(vert), 10) << "a position below the new range starts it";
  EXPECT_EQ(LONGFROMMR(WinSendMsg(vert, SBM_QUERYRANGE, MPVOID, MPVOID)), LONG(MAKEULONG(10, 20)));
  EXPECT_TRUE(WinSendMsg(vert, SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 30), MPVOID));
  char cls[8] = "";
  WinQueryClassName(vert, sizeof cls, cls);
  EXPECT_STREQ(cls, "#8");
}

// Each click tells the owner its command, then SB_ENDSCROLL when the button is let go; the
// bar leaves its position to the owner.
TEST_F(ScrollBar, ClicksOnArrowsAndShaftTellTheOwner) {
  struct Case {
    const char* what;
    HWND ScrollBar::*bar;
    SHORT pos;
    LONG x, y;
    ULONG msg;
    USHORT id, cmd;
  };
  const Case cases[] = {
      {"up arrow", &ScrollBar::vert, 50, 108, VertY(5), WM_VSCROLL, 7, SB_LINEUP},
      {"down arrow", &ScrollBar::vert, 50, 108, VertY(195), WM_VSCROLL, 7, SB_LINEDOWN},
      {"shaft below the slider", &ScrollBar::vert, 0, 108, VertY(100), WM_VSCROLL, 7, SB_PAGEDOWN},
      {"shaft above the slider", &ScrollBar::vert, 100, 108, VertY(20), WM_VSCROLL, 7, SB_PAGEUP},
      {"left arrow", &ScrollBar::horz, 50, 155, 108, WM_HSCROLL, 8, SB_LINELEFT},
      {"right arrow", &ScrollBar::horz, 50, 345, 108, WM_HSCROLL, 8, SB_LINERIGHT},
      {"shaft right of the slider", &ScrollBar::horz, 0, 250, 108, WM_HSCROLL, 8, SB_PAGERIGHT},
      {"shaft left of the slider", &ScrollBar::horz, 100, 180, 108, WM_HSCROLL, 8, SB_PAGELEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND bar = this->*c.bar;
    WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(c.pos), MPVOID);
    Log().clear();
    Click(c.x, c.y);
    const std::vector<Heard> want{{owner, c.msg, c.id, 0, c.cmd}, {owner, c.msg, c.id, 0, SB_ENDSCROLL}};
    EXPECT_EQ(Log(), want) << Describe(Log());
    EXPECT_EQ(Pos(bar), c.pos);
  }
}

// The slider follows the pointer with SB_SLIDERTRACK; the release gives SB_SLIDERPOSITION at
// the place it was let go, then SB_ENDSCROLL.
TEST_F(ScrollBar, DraggingTheSliderTracksThenPositions) {
  Point(WM_BUTTON1DOWN, 108, VertY(20));  // 4 pels into the slider at 0
  EXPECT_TRUE(Log().empty()) << Describe(Log());
  Point(WM_MOUSEMOVE, 108, VertY(20 + 76));  // half the 152 pels the slider can go
  Point(WM_MOUSEMOVE, 108, VertY(20 + 76));  // no move, nothing new
  Point(WM_MOUSEMOVE, 400, 0);               // beyond the end, held: the last position
  Point(WM_BUTTON1UP, 400, 0);
  const std::vector<Heard> want{{owner, WM_VSCROLL, 7, 50, SB_SLIDERTRACK},
                                {owner, WM_VSCROLL, 7, 100, SB_SLIDERTRACK},
                                {owner, WM_VSCROLL, 7, 100, SB_SLIDERPOSITION},
                                {owner, WM_VSCROLL, 7, 0, SB_ENDSCROLL}};
  EXPECT_EQ(Log(), want) << Describe(Log());
  EXPECT_EQ(Pos(vert), 0) << "the owner sets the position";
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(ScrollBar, AnEmptyRangeTakesNoClicks) {
  WinSendMsg(vert, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 0));
  Click(108, VertY(195));
  Click(108, VertY(100));
  EXPECT_TRUE(Log().empty()) << Describe(Log());
}

TEST_F(ScrollBar, KeysScrollAsTheArrowsAndShaftDo) {
  auto key = [&](HWND bar, USHORT vk, bool up) {
    const USHORT fs = KC_VIRTUALKEY | (up ? KC_KEYUP | KC_PREVDOWN : 0);
    return WinSendMsg(bar, WM_CHAR, MPFROM2SHORT(fs, 1), MPFROM2SHORT(0, vk)) != 0;
  };
  EXPECT_TRUE(key(vert, VK_DOWN, false));
  EXPECT_TRUE(key(vert, VK_DOWN, true));
  EXPECT_TRUE(key(vert, VK_PAGEUP, false));
  EXPECT_TRUE(key(horz, VK_RIGHT, false));
  key(vert, VK_LEFT, false);  // not a vertical bar's key
  const std::vector<Heard> want{{owner, WM_VSCROLL, 7, 0, SB_LINEDOWN},
                                {owner, WM_VSCROLL, 7, 0, SB_ENDSCROLL},
                                {owner, WM_VSCROLL, 7, 0, SB_PAGEUP},
                                {owner, WM_HSCROLL, 8, 0, SB_LINERIGHT}};
  EXPECT_EQ(Log(), want) << Describe(Log());
}

// The colour drawn at (x, y) of a window, as RGB, once it is painted (`update`).
LONG Pel(HWND hwnd, LONG x, LONG y, bool update = true) {
  if (update) WinUpdateWindow(hwnd);
  HPS hps = WinGetPS(hwnd);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  POINTL at{x, y};
  const LONG value = GpiQueryPel(hps, &at);
  WinReleasePS(hps);
  return value;
}

// The slider is drawn where the position is: its pels move from the top to the bottom.
TEST_F(ScrollBar, TheSliderIsDrawnAtThePosition) {
  auto pel = [&](LONG t) { return Pel(vert, 8, 199 - t); };
  const LONG sliderAtTop = pel(24), shaftAtBottom = pel(175);
  EXPECT_NE(sliderAtTop, shaftAtBottom);
  WinSendMsg(vert, SBM_SETPOS, MPFROMSHORT(100), MPVOID);
  EXPECT_EQ(pel(24), shaftAtBottom);
  EXPECT_EQ(pel(175), sliderAtTop);
}

// FCF_VERTSCROLL and FCF_HORZSCROLL: bars right of and below the client, which hears what
// they tell the frame.
TEST_F(ScrollBar, AFramesBarsLieBesideTheClientAndTellIt) {
  ULONG fcf = FCF_VERTSCROLL | FCF_HORZSCROLL;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Owner", "Scrolled", 0, NULLHANDLE, 1, &client);
  ASSERT_NE(frame, NULLHANDLE);
  ASSERT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 400, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW));
  HWND vbar = WinWindowFromID(frame, FID_VERTSCROLL), hbar = WinWindowFromID(frame, FID_HORZSCROLL);
  ASSERT_NE(vbar, NULLHANDLE);
  ASSERT_NE(hbar, NULLHANDLE);
  SWP c, v, h;
  WinQueryWindowPos(client, &c);
  WinQueryWindowPos(vbar, &v);
  WinQueryWindowPos(hbar, &h);
  EXPECT_EQ(v.x, c.x + c.cx);
  EXPECT_EQ(v.y, c.y);
  EXPECT_EQ(v.cy, c.cy);
  EXPECT_EQ(h.y + h.cy, c.y);
  EXPECT_EQ(h.x, c.x);
  EXPECT_EQ(h.cx, c.cx);
  EXPECT_GT(v.cx, 0);
  EXPECT_GT(h.cy, 0);

  WinSendMsg(vbar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 10));
  // Made before the frame had a size, the bar draws at the size it was given.
  EXPECT_NE(Pel(vbar, v.cx / 2, v.cy - v.cx - 4), Pel(vbar, v.cx / 2, v.cx + 4)) << "slider and shaft";
  POINTL downArrow{v.cx / 2, 2};
  WinMapWindowPoints(vbar, HWND_DESKTOP, &downArrow, 1);
  Log().clear();
  Click(downArrow.x, downArrow.y);
  const std::vector<Heard> want{{client, WM_VSCROLL, FID_VERTSCROLL, 0, SB_LINEDOWN},
                                {client, WM_VSCROLL, FID_VERTSCROLL, 0, SB_ENDSCROLL}};
  EXPECT_EQ(Log(), want) << Describe(Log());
  WinDestroyWindow(frame);
}

// WinScrollWindow moves the pixels, tells the area uncovered and invalidates it; the children
// in the scrolled rectangle go with SW_SCROLLCHILDREN.
TEST_F(ScrollBar, WinScrollWindowMovesPixelsAndTellsTheUncoveredArea) {
  HWND win = WinCreateWindow(HWND_DESKTOP, "Owner", "", WS_VISIBLE, 500, 100, 100, 100, NULLHANDLE, HWND_TOP, 0,
                             nullptr, nullptr);
  ASSERT_NE(win, NULLHANDLE);
  HWND child = WinCreateWindow(win, "Owner", "", WS_VISIBLE, 60, 60, 10, 10, win, HWND_TOP, 1, nullptr, nullptr);
  WinUpdateWindow(win);
  HPS hps = WinGetPS(win);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL all{0, 0, 100, 100}, mark{10, 10, 20, 20};
  WinFillRect(hps, &all, 0xffffff);
  WinFillRect(hps, &mark, 0x000000);
  WinReleasePS(hps);
  HRGN hrgn = GpiCreateRegion(NULLHANDLE, 0, nullptr);

  RECTL update{};
  EXPECT_EQ(WinScrollWindow(win, 0, 30, nullptr, nullptr, hrgn, &update, SW_INVALIDATERGN), RGN_RECT);
  EXPECT_EQ(Pel(win, 15, 45, false), 0x000000);
  EXPECT_EQ(Pel(win, 15, 35, false), 0xffffff) << "from below the mark";
  EXPECT_EQ(update.xLeft, 0);
  EXPECT_EQ(update.yBottom, 0);
  EXPECT_EQ(update.xRight, 100);
  EXPECT_EQ(update.yTop, 30);
  RECTL box{};
  EXPECT_EQ(GpiQueryRegionBox(NULLHANDLE, hrgn, &box), RGN_RECT);
  EXPECT_EQ(box.yTop, 30);
  RECTL invalid{};
  WinQueryUpdateRect(win, &invalid);
  EXPECT_EQ(invalid.yTop, 30);
  EXPECT_EQ(invalid.xRight, 100);

  // Left and down within the upper right quarter: a strip below, one at the right.
  RECTL quarter{50, 50, 100, 100};
  EXPECT_EQ(WinScrollWindow(win, -5, -10, &quarter, nullptr, NULLHANDLE, &update, SW_SCROLLCHILDREN), RGN_COMPLEX);
  EXPECT_EQ(update.xLeft, 50);
  EXPECT_EQ(update.yBottom, 50);
  EXPECT_EQ(update.xRight, 100);
  EXPECT_EQ(update.yTop, 100);
  SWP swp;
  WinQueryWindowPos(child, &swp);
  EXPECT_EQ(swp.x, 55);
  EXPECT_EQ(swp.y, 50);
  EXPECT_EQ(Pel(win, 15, 45, false), 0x000000) << "outside the rectangle nothing moved";

  EXPECT_EQ(WinScrollWindow(win, 0, 0, nullptr, nullptr, NULLHANDLE, nullptr, 0), RGN_NULL);
  GpiDestroyRegion(NULLHANDLE, hrgn);
  WinDestroyWindow(win);
  EXPECT_EQ(WinScrollWindow(win, 0, 10, nullptr, nullptr, NULLHANDLE, nullptr, 0), RGN_ERROR);
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HWND);
}

}  // namespace
