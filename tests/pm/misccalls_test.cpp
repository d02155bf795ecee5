// The window calls that need no window state. PM's rectangles hold their left and bottom
// edges, not their right and top ones, and an empty result is answered FALSE with an empty
// rectangle.
#include <gtest/gtest.h>

#include <os2.h>

namespace {

bool Same(const RECTL& a, const RECTL& b) {
  return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

const RECTL kEmpty{0, 0, 0, 0};

TEST(Rects, IntersectUnionAndSubtract) {
  struct Case {
    const char* what;
    BOOL (*call)(HAB, PRECTL, const RECTL*, const RECTL*);
    RECTL a, b;
    BOOL result;
    RECTL want;
  };
  const Case cases[] = {
      {"overlap", WinIntersectRect, {0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}},
      {"edges touch", WinIntersectRect, {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, kEmpty},
      {"apart", WinIntersectRect, {0, 0, 10, 10}, {30, 30, 40, 40}, FALSE, kEmpty},
      {"union", WinUnionRect, {0, 0, 10, 10}, {5, -5, 20, 5}, TRUE, {0, -5, 20, 10}},
      {"union with empty", WinUnionRect, {3, 3, 3, 9}, {1, 2, 4, 5}, TRUE, {1, 2, 4, 5}},
      {"union of empties", WinUnionRect, {3, 3, 3, 9}, {1, 2, 1, 5}, FALSE, kEmpty},
      {"subtract covered", WinSubtractRect, {2, 2, 8, 8}, {0, 0, 10, 10}, FALSE, kEmpty},
      {"subtract bottom", WinSubtractRect, {0, 0, 10, 10}, {-1, -1, 11, 4}, TRUE, {0, 4, 10, 10}},
      {"subtract right", WinSubtractRect, {0, 0, 10, 10}, {6, -1, 11, 11}, TRUE, {0, 0, 6, 10}},
      {"subtract a hole", WinSubtractRect, {0, 0, 10, 10}, {4, 4, 6, 6}, TRUE, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    RECTL out{-1, -1, -1, -1};
    EXPECT_EQ(c.call(0, &out, &c.a, &c.b), c.result) << c.what;
    EXPECT_TRUE(Same(out, c.want)) << c.what << ": " << out.xLeft << "," << out.yBottom << "," << out.xRight << ","
                                   << out.yTop;
  }
  RECTL out;
  EXPECT_FALSE(WinIntersectRect(0, nullptr, &kEmpty, &kEmpty));
  EXPECT_FALSE(WinUnionRect(0, &out, nullptr, &kEmpty));
}

TEST(Rects, PointsEmptinessAndCopies) {
  const RECTL r{0, 0, 10, 5};
  const POINTL in[] = {{0, 0}, {9, 4}, {5, 2}}, out[] = {{10, 0}, {0, 5}, {-1, 2}};
  for (const POINTL& p : in) EXPECT_TRUE(WinPtInRect(0, &r, &p)) << p.x << "," << p.y;
  for (const POINTL& p : out) EXPECT_FALSE(WinPtInRect(0, &r, &p)) << p.x << "," << p.y;
  const RECTL empties[] = {{0, 0, 0, 5}, {0, 5, 10, 5}, {10, 0, 0, 5}};
  for (const RECTL& e : empties) EXPECT_TRUE(WinIsRectEmpty(0, &e));
  EXPECT_FALSE(WinIsRectEmpty(0, &r));
  RECTL copy;
  ASSERT_TRUE(WinCopyRect(0, &copy, &r));
  EXPECT_TRUE(WinEqualRect(0, &copy, &r));
  ASSERT_TRUE(WinOffsetRect(0, &copy, 3, -2));
  EXPECT_TRUE(Same(copy, RECTL{3, -2, 13, 3}));
  EXPECT_FALSE(WinEqualRect(0, &copy, &r));
  ASSERT_TRUE(WinSetRectEmpty(0, &copy));
  EXPECT_TRUE(Same(copy, kEmpty));
}

TEST(Rects, DesktopAndObjectWindows) {
  EXPECT_EQ(WinQueryDesktopWindow(0, NULLHANDLE), HWND_DESKTOP);
  EXPECT_EQ(WinQueryObjectWindow(HWND_DESKTOP), HWND_OBJECT);
  EXPECT_EQ(WinQueryObjectWindow(12345), NULLHANDLE);
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HWND);
}

TEST(Clock, CurrentTimeIsTheControlProgramsMillisecondCount) {
  ULONG before = WinGetCurrentTime(0), count = 0;
  ASSERT_EQ(DosSleep(30), NO_ERROR);
  ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &count, sizeof count), NO_ERROR);
  ULONG after = WinGetCurrentTime(0);
  EXPECT_GE(after - before, 30u);
  EXPECT_LE(count - before, after - before);
}

TEST(SysValues, TheDisplaysAndTheLayersOwn) {
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXICON), 32);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYPOINTER), 32);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CMOUSEBUTTONS), 3);
  EXPECT_GT(WinQuerySysValue(HWND_DESKTOP, SV_CYMENU), 0);
  EXPECT_GT(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 0);
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, 9999), 0);
}

// A C++ window procedure reads its parameters through PM's message records too.
MRESULT EXPENTRY RecordsProc(HWND, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CHAR:
      return MRFROM2SHORT(CHARMSG(&msg)->chr + CHARMSG(&msg)->scancode, CHARMSG(&msg)->fs);
    case WM_BUTTON1DOWN:
      return MRFROMLONG(MOUSEMSG(&msg)->x * 1000 + MOUSEMSG(&msg)->y);
    case WM_COMMAND:
      return MRFROM2SHORT(COMMANDMSG(&msg)->cmd, COMMANDMSG(&msg)->source);
  }
  return 0;
}

TEST(MessageRecords, ReadTheParametersAsPmLaysThemOut) {
  MRESULT r = RecordsProc(0, WM_CHAR, MPFROMSH2CH(KC_CHAR | KC_SHIFT, 1, 30), MPFROM2SHORT('A', 0));
  EXPECT_EQ(SHORT1FROMMR(r), 'A' + 30);
  EXPECT_EQ(SHORT2FROMMR(r), KC_CHAR | KC_SHIFT);
  r = RecordsProc(0, WM_BUTTON1DOWN, MPFROM2SHORT(-7, 12), MPFROM2SHORT(HT_NORMAL, 0));
  EXPECT_EQ(LONG(LONGFROMMR(r)), -7 * 1000 + 12);
  r = RecordsProc(0, WM_COMMAND, MPFROMSHORT(101), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  EXPECT_EQ(SHORT1FROMMR(r), 101);
  EXPECT_EQ(SHORT2FROMMR(r), CMDSRC_MENU);
}

}  // namespace
