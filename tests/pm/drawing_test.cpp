// GPI drawing, colours and presentation parameters against the null driver: what GpiQueryPel
// reads back is what the calls drew, in PM coordinates. No Qt in this binary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <os2lx.h>
#include <os2res.h>
#include <pmgpi.h>
#include <pmwin.h>

namespace {

constexpr char kClass[] = "DrawingLog";

struct Seen {
  HWND hwnd;
  ULONG msg;
  ULONG mp1;
};
std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

MRESULT EXPENTRY LogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PRESPARAMCHANGED || msg == WM_SYSCOLORCHANGE) Log().push_back({hwnd, msg, LONGFROMMP(mp1)});
  if (msg == WM_PAINT) {
    WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, nullptr));
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void Drain() {
  QMSG q;
  while (WinPeekMsg(0, &q, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &q);
}

ERRORID LastError() { return ERRORIDERROR(WinGetLastError(0)); }

class Gpi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(WinInitialize(0), NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(0, kClass, LogProc, 0, 0));
  }
  void SetUp() override {
    hwnd_ = WinCreateWindow(HWND_DESKTOP, kClass, "", WS_VISIBLE, 0, 0, 20, 12, NULLHANDLE, HWND_TOP, 0, nullptr,
                            nullptr);
    hps_ = WinGetPS(hwnd_);
    GpiErase(hps_);
    Log().clear();
  }
  void TearDown() override {
    WinReleasePS(hps_);
    WinDestroyWindow(hwnd_);
    Drain();
  }
  LONG Pel(LONG x, LONG y) {
    POINTL p{x, y};
    return GpiQueryPel(hps_, &p);
  }
  // A row as a picture: '#' where the pel has color, '.' elsewhere.
  std::string Row(LONG y, LONG color, LONG width = 20) {
    std::string row;
    for (LONG x = 0; x < width; ++x) row += Pel(x, y) == color ? '#' : '.';
    return row;
  }
  void Move(LONG x, LONG y) {
    POINTL p{x, y};
    GpiMove(hps_, &p);
  }
  POINTL Position() {
    POINTL at{-1, -1};
    GpiQueryCurrentPosition(hps_, &at);
    return at;
  }
  HWND hwnd_ = NULLHANDLE;
  HPS hps_ = NULLHANDLE;
};

TEST_F(Gpi, EveryMixCombinesTheColourWithWhatIsThere) {
  ASSERT_TRUE(GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr));
  constexpr LONG kDst = 0x00f0cc, kSrc = 0x0f0f33;
  struct Case {
    LONG mix;
    LONG result;
  } cases[] = {
      {FM_OVERPAINT, kSrc},        {FM_DEFAULT, kSrc},
      {FM_OR, kSrc | kDst},        {FM_XOR, kSrc ^ kDst},
      {FM_AND, kSrc & kDst},       {FM_LEAVEALONE, kDst},
      {FM_SUBTRACT, ~kSrc & kDst}, {FM_MASKSRCNOT, kSrc & ~kDst & 0xffffff},
      {FM_ZERO, 0},                {FM_ONE, 0xffffff},
      {FM_INVERT, ~kDst & 0xffffff}, {FM_NOTCOPYSRC, ~kSrc & 0xffffff},
      {FM_NOTXORSRC, ~(kSrc ^ kDst) & 0xffffff}, {FM_NOTMERGESRC, ~(kSrc | kDst) & 0xffffff},
      {FM_MERGESRCNOT, (kSrc | ~kDst) & 0xffffff}, {FM_MERGENOTSRC, (~kSrc | kDst) & 0xffffff},
      {FM_NOTMASKSRC, ~(kSrc & kDst) & 0xffffff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mix);
    POINTL p{3, 3};
    GpiSetMix(hps_, FM_OVERPAINT);
    GpiSetColor(hps_, kDst);
    GpiSetPel(hps_, &p);
    ASSERT_TRUE(GpiSetMix(hps_, c.mix));
    GpiSetColor(hps_, kSrc);
    GpiSetPel(hps_, &p);
    EXPECT_EQ(Pel(3, 3), c.result);
  }
  GpiSetMix(hps_, FM_DEFAULT);
  EXPECT_EQ(GpiQueryMix(hps_), FM_OVERPAINT);
  EXPECT_FALSE(GpiSetMix(hps_, 3));
  EXPECT_FALSE(GpiSetMix(hps_, 99));
  EXPECT_EQ(GpiQueryMix(hps_), FM_OVERPAINT);
  EXPECT_EQ(GpiQueryMix(0x7fff), FM_ERROR);
  EXPECT_EQ(LastError(), PMERR_INV_HPS);
}

TEST_F(Gpi, XorLinesDrawEachPelOnceAndUndoThemselves) {
  GpiSetMix(hps_, FM_XOR);
  GpiSetColor(hps_, CLR_WHITE);
  POINTL path[] = {{6, 1}, {6, 5}, {1, 1}};
  auto draw = [&] {
    Move(1, 1);
    EXPECT_EQ(GpiPolyLine(hps_, 3, path), GPI_OK);
  };
  draw();
  // White xor white: the lines' pels turn black, the joints as well as the rest.
  EXPECT_EQ(Row(1, CLR_NEUTRAL), ".######.............");
  EXPECT_EQ(Pel(6, 5), CLR_NEUTRAL);
  EXPECT_EQ(Position().x, 1);
  draw();
  for (LONG y = 0; y < 12; ++y) EXPECT_EQ(Row(y, CLR_BACKGROUND), std::string(20, '#')) << y;
}

TEST_F(Gpi, LineTypesAndWidthsChooseThePelsOfALine) {
  GpiSetColor(hps_, CLR_RED);
  struct Case {
    LONG type;
    const char* row;
  } cases[] = {
      {LINETYPE_SOLID, "################...."},
      {LINETYPE_DOT, "#..#..#..#..#..#...."},
      {LINETYPE_ALTERNATE, "#.#.#.#.#.#.#.#....."},
      {LINETYPE_SHORTDASH, "####..####..####...."},
      {LINETYPE_INVISIBLE, "...................."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GpiErase(hps_);
    ASSERT_TRUE(GpiSetLineType(hps_, c.type));
    Move(0, 2);
    POINTL end{15, 2};
    GpiLine(hps_, &end);
    EXPECT_EQ(Row(2, CLR_RED), c.row);
  }
  EXPECT_EQ(GpiQueryLineType(hps_), LINETYPE_INVISIBLE);
  EXPECT_FALSE(GpiSetLineType(hps_, 42));
  GpiSetLineType(hps_, LINETYPE_DEFAULT);
  EXPECT_EQ(GpiQueryLineType(hps_), LINETYPE_SOLID);

  GpiErase(hps_);
  ASSERT_TRUE(GpiSetLineWidth(hps_, LINEWIDTH_THICK));
  EXPECT_EQ(GpiQueryLineWidth(hps_), LINEWIDTH_THICK);
  Move(2, 6);
  POINTL end{8, 6};
  GpiLine(hps_, &end);
  EXPECT_EQ(Row(6, CLR_RED), "..#######...........");
  EXPECT_EQ(Row(5, CLR_RED), "..#######...........") << "two pels wide";
  EXPECT_FALSE(GpiSetLineWidth(hps_, -1));
}

TEST_F(Gpi, PatternsFillWithTheForegroundAndTheBackgroundMixElsewhere) {
  GpiSetColor(hps_, CLR_BLUE);
  GpiSetBackColor(hps_, CLR_YELLOW);
  ASSERT_TRUE(GpiSetPattern(hps_, PATSYM_HALFTONE));
  Move(0, 0);
  POINTL corner{7, 1};
  GpiBox(hps_, DRO_FILL, &corner, 0, 0);
  EXPECT_EQ(Row(0, CLR_BLUE), "#.#.#.#.............");
  EXPECT_EQ(Row(1, CLR_BLUE), ".#.#.#.#............");
  EXPECT_EQ(Row(0, CLR_BACKGROUND), ".#.#.#.#############") << "the default background mix leaves the rest";

  ASSERT_TRUE(GpiSetBackMix(hps_, BM_OVERPAINT));
  ASSERT_TRUE(GpiSetPattern(hps_, PATSYM_VERT));
  Move(0, 4);
  POINTL far{17, 4};
  GpiBox(hps_, DRO_FILL, &far, 0, 0);
  EXPECT_EQ(Row(4, CLR_BLUE), "#.......#.......#...");
  EXPECT_EQ(Row(4, CLR_YELLOW), ".#######.#######.#..");

  GpiSetPattern(hps_, PATSYM_DEFAULT);
  EXPECT_EQ(GpiQueryPattern(hps_), PATSYM_SOLID);
  EXPECT_FALSE(GpiSetPattern(hps_, 20));
  EXPECT_TRUE(GpiSetPattern(hps_, PATSYM_BLANK));
}

TEST_F(Gpi, RoundedBoxesLeaveTheirCornersAndArcsCircleTheCurrentPosition) {
  GpiSetColor(hps_, CLR_RED);
  Move(0, 0);
  POINTL corner{10, 8};
  ASSERT_EQ(GpiBox(hps_, DRO_OUTLINE, &corner, 6, 6), GPI_OK);
  EXPECT_EQ(Pel(0, 0), CLR_BACKGROUND) << "the corner is rounded off";
  EXPECT_EQ(Pel(10, 8), CLR_BACKGROUND);
  EXPECT_EQ(Pel(5, 0), CLR_RED) << "the edges' middles are drawn";
  EXPECT_EQ(Pel(0, 4), CLR_RED);
  EXPECT_EQ(Pel(10, 4), CLR_RED);
  EXPECT_EQ(Pel(5, 8), CLR_RED);
  EXPECT_EQ(Pel(5, 4), CLR_BACKGROUND) << "an outline only";
  EXPECT_EQ(Position().x, 0);
  EXPECT_EQ(GpiBox(hps_, 0, &corner, 0, 0), GPI_ERROR);

  // A circle of radius 4 about (14, 5), filled in the outline's colour.
  GpiErase(hps_);
  Move(14, 5);
  ASSERT_EQ(GpiFullArc(hps_, DRO_OUTLINEFILL, MAKEFIXED(4, 0)), GPI_OK);
  for (POINTL p : {POINTL{18, 5}, POINTL{10, 5}, POINTL{14, 9}, POINTL{14, 1}, POINTL{14, 5}})
    EXPECT_EQ(Pel(p.x, p.y), CLR_RED) << p.x << "," << p.y;
  for (POINTL p : {POINTL{19, 5}, POINTL{14, 10}, POINTL{17, 9}, POINTL{11, 1}})
    EXPECT_EQ(Pel(p.x, p.y), CLR_BACKGROUND) << p.x << "," << p.y;
  EXPECT_EQ(Position().x, 14);

  // The arc parameters make it an ellipse twice as wide as high.
  GpiErase(hps_);
  ARCPARAMS wide{2, 1, 0, 0};
  ASSERT_TRUE(GpiSetArcParams(hps_, &wide));
  Move(10, 5);
  GpiFullArc(hps_, DRO_OUTLINE, MAKEFIXED(3, 0));
  EXPECT_EQ(Pel(16, 5), CLR_RED);
  EXPECT_EQ(Pel(4, 5), CLR_RED);
  EXPECT_EQ(Pel(10, 8), CLR_RED);
  EXPECT_EQ(Pel(10, 5), CLR_BACKGROUND);
  ARCPARAMS back{};
  GpiQueryArcParams(hps_, &back);
  EXPECT_EQ(back.lP, 2);
  EXPECT_EQ(GpiFullArc(hps_, DRO_OUTLINE, -1), GPI_ERROR);
}

TEST_F(Gpi, PointAndPartialArcsEndWhereTheyMoveTheCurrentPosition) {
  GpiSetColor(hps_, CLR_GREEN);
  // Through (2,5), (6,9) and (10,5): the upper half of the circle of radius 4 about (6,5).
  Move(2, 5);
  POINTL through[] = {{6, 9}, {10, 5}};
  ASSERT_EQ(GpiPointArc(hps_, through), GPI_OK);
  EXPECT_EQ(Pel(2, 5), CLR_GREEN);
  EXPECT_EQ(Pel(6, 9), CLR_GREEN);
  EXPECT_EQ(Pel(10, 5), CLR_GREEN);
  EXPECT_EQ(Pel(6, 1), CLR_BACKGROUND) << "not the lower half";
  EXPECT_EQ(Position().x, 10);
  // Three points on a line: a line.
  GpiErase(hps_);
  Move(0, 3);
  POINTL straight[] = {{4, 3}, {8, 3}};
  GpiPointArc(hps_, straight);
  EXPECT_EQ(Row(3, CLR_GREEN), "#########...........");

  // A quarter from 0 to 90 degrees about (10, 2), after a line from the current position.
  GpiErase(hps_);
  Move(0, 2);
  POINTL centre{10, 2};
  ASSERT_EQ(GpiPartialArc(hps_, &centre, MAKEFIXED(5, 0), MAKEFIXED(0, 0), MAKEFIXED(90, 0)), GPI_OK);
  EXPECT_EQ(Row(2, CLR_GREEN), "################....");
  EXPECT_EQ(Pel(10, 7), CLR_GREEN);
  EXPECT_EQ(Position().x, 10);
  EXPECT_EQ(Position().y, 7);
}

// Areas: what is drawn between GpiBeginArea and GpiEndArea outlines figures, filled at the end.
TEST_F(Gpi, AreasFillTheirFiguresByTheAlternateOrTheWindingRule) {
  // A star whose lines cross: its middle is inside by the winding rule only.
  auto star = [&](ULONG options) {
    GpiErase(hps_);
    GpiSetColor(hps_, CLR_BLUE);
    EXPECT_TRUE(GpiBeginArea(hps_, options));
    Move(10, 11);
    POINTL points[] = {{16, 0}, {1, 7}, {19, 7}, {4, 0}, {10, 11}};
    EXPECT_EQ(GpiPolyLine(hps_, 5, points), GPI_OK);
    EXPECT_EQ(Pel(16, 0), CLR_BACKGROUND) << "nothing drawn before the end";
    EXPECT_EQ(GpiEndArea(hps_), GPI_OK);
  };
  star(BA_ALTERNATE);
  EXPECT_EQ(Pel(10, 4), CLR_BACKGROUND) << "the middle, crossed twice";
  EXPECT_EQ(Pel(10, 9), CLR_BLUE) << "a point";
  EXPECT_EQ(Pel(5, 6), CLR_BLUE);
  star(BA_WINDING);
  EXPECT_EQ(Pel(10, 4), CLR_BLUE);
  EXPECT_EQ(Pel(10, 9), CLR_BLUE);

  // Two figures, the second a box: the boundary drawn in the line's attributes.
  GpiErase(hps_);
  GpiSetColor(hps_, CLR_RED);
  ASSERT_TRUE(GpiBeginArea(hps_, BA_BOUNDARY));
  EXPECT_FALSE(GpiBeginArea(hps_, 0)) << "one at a time";
  Move(0, 0);
  POINTL tri[] = {{6, 0}, {0, 6}};
  GpiPolyLine(hps_, 2, tri);
  Move(10, 2);
  POINTL corner{14, 6};
  GpiBox(hps_, DRO_OUTLINEFILL, &corner, 0, 0);
  ASSERT_EQ(GpiEndArea(hps_), GPI_OK);
  EXPECT_EQ(Pel(1, 1), CLR_RED);
  EXPECT_EQ(Pel(6, 6), CLR_BACKGROUND);
  EXPECT_EQ(Pel(3, 3), CLR_RED) << "the closing line";
  EXPECT_EQ(Pel(12, 4), CLR_RED);
  EXPECT_EQ(Row(6, CLR_RED), "#.........#####.....");
  EXPECT_EQ(GpiEndArea(hps_), GPI_ERROR) << "none open";
}

TEST_F(Gpi, MarkersCentreOnTheirPoints) {
  GpiSetColor(hps_, CLR_PINK);
  POINTL points[] = {{4, 4}, {12, 5}};
  ASSERT_EQ(GpiPolyMarker(hps_, 2, points), GPI_OK);
  for (LONG d : {0, 1, 3}) {
    EXPECT_EQ(Pel(4 + d, 4 + d), CLR_PINK) << "the default marker is a cross";
    EXPECT_EQ(Pel(12 - d, 5 + d), CLR_PINK);
  }
  EXPECT_EQ(Pel(5, 4), CLR_BACKGROUND);
  EXPECT_EQ(Position().x, 12);
  ASSERT_TRUE(GpiSetMarker(hps_, MARKSYM_PLUS));
  POINTL p{16, 10};
  GpiMarker(hps_, &p);
  EXPECT_EQ(Row(10, CLR_PINK), ".............#######");
  EXPECT_FALSE(GpiSetMarker(hps_, 11));
  EXPECT_EQ(GpiQueryMarker(hps_), MARKSYM_PLUS);
}

TEST_F(Gpi, ColourTablesMapIndexesAndRgbModeTakesValues) {
  // The default table: CLR_BACKGROUND and CLR_NEUTRAL are the system's window colours.
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, CLR_BACKGROUND), WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0));
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, CLR_NEUTRAL), WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0));
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, CLR_DEFAULT), GpiQueryRGBColor(hps_, 0, CLR_NEUTRAL));
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, CLR_RED), RGB_RED);
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, 16), GPI_ALTERROR) << "past the default table";
  EXPECT_EQ(GpiQueryColorIndex(hps_, 0, 0xf00000), CLR_RED) << "the nearest";
  EXPECT_EQ(GpiQueryLogColorTable(hps_, 0, 0, 0, nullptr), QLCT_NOTLOADED);
  EXPECT_FALSE(GpiSetColor(hps_, 16));
  EXPECT_EQ(LastError(), PMERR_PARAMETER_OUT_OF_RANGE);

  // Indexes 16 and 17 loaded after the default ones.
  LONG more[] = {0x123456, 0x654321};
  ASSERT_TRUE(GpiCreateLogColorTable(hps_, 0, LCOLF_CONSECRGB, 16, 2, more));
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, 17), 0x654321);
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, CLR_BLUE), RGB_BLUE);
  ASSERT_TRUE(GpiSetColor(hps_, 16));
  POINTL p{1, 1};
  GpiSetPel(hps_, &p);
  EXPECT_EQ(Pel(1, 1), 16);
  LONG read[4] = {};
  EXPECT_EQ(GpiQueryLogColorTable(hps_, 0, 15, 4, read), 3);
  EXPECT_EQ(read[1], 0x123456);

  // Pairs, after a reset to the default table; past the highest index loaded, none.
  LONG pairs[] = {3, 0x00ff80, 18, 0x111111};
  ASSERT_TRUE(GpiCreateLogColorTable(hps_, LCOL_RESET, LCOLF_INDRGB, 0, 4, pairs));
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, 3), 0x00ff80);
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, CLR_BLUE), RGB_BLUE);
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, 16), 0) << "a gap below a loaded index is black";
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, 19), GPI_ALTERROR);

  // RGB mode: colours are values; the pel reads back as its value.
  ASSERT_TRUE(GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr));
  EXPECT_EQ(GpiQueryLogColorTable(hps_, 0, 0, 0, nullptr), QLCT_RGB);
  ASSERT_TRUE(GpiSetColor(hps_, 0x102030));
  GpiSetPel(hps_, &p);
  EXPECT_EQ(Pel(1, 1), 0x102030);
  EXPECT_EQ(GpiQueryColorIndex(hps_, 0, 0x405060), 0x405060);
  EXPECT_FALSE(GpiSetColor(hps_, 0x1000000));

  EXPECT_FALSE(GpiCreateLogColorTable(hps_, 0, 9, 0, 0, nullptr));
  EXPECT_FALSE(GpiCreateLogColorTable(hps_, 0, LCOLF_INDRGB, 0, 1, pairs)) << "an odd count of pairs";
  EXPECT_FALSE(GpiCreateLogColorTable(hps_, 0, LCOLF_CONSECRGB, 0, 2, nullptr));
  ASSERT_TRUE(GpiCreateLogColorTable(hps_, 0, LCOLF_DEFAULT, 0, 0, nullptr));
  EXPECT_EQ(GpiQueryRGBColor(hps_, 0, CLR_BLUE), RGB_BLUE);
}

TEST_F(Gpi, SystemColoursAreTheCoresAndDrawWhereverTheyAreUsed) {
  const LONG before = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  LONG set[] = {SYSCLR_BUTTONDARK, 0x224466};
  ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_INDRGB, 0, 2, set));
  EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0), 0x224466);
  bool told = false;
  for (const Seen& s : Log()) told |= s.hwnd == hwnd_ && s.msg == WM_SYSCOLORCHANGE;
  EXPECT_TRUE(told) << "top-level windows hear of it";
  RECTL r{0, 0, 4, 4};
  WinFillRect(hps_, &r, SYSCLR_BUTTONDARK);
  GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr);
  EXPECT_EQ(Pel(1, 1), 0x224466);

  LONG consecutive[] = {WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0), before};
  static_assert(SYSCLR_BUTTONMIDDLE + 1 == SYSCLR_BUTTONDARK);
  ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_CONSECRGB, SYSCLR_BUTTONMIDDLE, 2, consecutive));
  EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0), before);
  EXPECT_FALSE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_CONSECRGB, SYSCLR_HELPHILITE, 2, consecutive));
  // LCOL_RESET: the desktop's colours again.
  ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_INDRGB, 0, 2, set));
  ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, LCOL_RESET, LCOLF_INDRGB, 0, 0, nullptr));
  EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0), before);
  LONG bad[] = {5, 0};
  EXPECT_FALSE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_INDRGB, 0, 2, bad));
  EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, 5, 0), CLR_ERROR);
}

TEST_F(Gpi, TextStringsDrawAtTheCurrentPositionAndCanLeaveIt) {
  GpiSetBackColor(hps_, CLR_CYAN);
  RECTL r{2, 2, 10, 6};
  Move(3, 3);
  ASSERT_EQ(GpiCharStringPos(hps_, &r, CHS_OPAQUE | CHS_LEAVEPOS, 2, "ab", nullptr), GPI_OK);
  EXPECT_EQ(Row(4, CLR_CYAN), "..########..........") << "the rectangle is filled first";
  EXPECT_EQ(Position().x, 3);
  LONG increments[] = {5, 5};
  POINTL at{1, 1};
  ASSERT_EQ(GpiCharStringPosAt(hps_, &at, nullptr, CHS_VECTOR, 2, "ab", increments), GPI_OK);
  EXPECT_EQ(Position().x, 11) << "moved by the increments";
  EXPECT_EQ(GpiCharStringPos(hps_, nullptr, CHS_OPAQUE, 2, "ab", nullptr), GPI_ERROR);
  EXPECT_EQ(GpiCharStringPos(hps_, nullptr, CHS_VECTOR, 2, "ab", nullptr), GPI_ERROR);
}

// Double buffering: a memory context's space draws into its bitmap, which GpiBitBlt copies
// into the window with a raster operation.
TEST_F(Gpi, MemorySpacesDrawIntoBitmapsThatBitBltCopies) {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
  ASSERT_NE(hdc, NULLHANDLE);
  SIZEL size{8, 4};
  HPS mem = GpiCreatePS(0, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  ASSERT_NE(mem, NULLHANDLE);
  LONG formats[2] = {};
  ASSERT_TRUE(GpiQueryDeviceBitmapFormats(mem, 2, formats));
  BITMAPINFOHEADER2 header = {};
  header.cbFix = sizeof header;
  header.cx = 8;
  header.cy = 4;
  header.cPlanes = USHORT(formats[0]);
  header.cBitCount = USHORT(formats[1]);
  HBITMAP hbm = GpiCreateBitmap(mem, &header, 0, nullptr, nullptr);
  ASSERT_NE(hbm, NULLHANDLE);
  EXPECT_EQ(GpiSetBitmap(mem, hbm), HBITMAP(NULLHANDLE));
  EXPECT_EQ(GpiSetBitmap(hps_, hbm), HBM_ERROR) << "a window's space takes no bitmap";

  // Drawn into the bitmap only.
  GpiSetColor(mem, CLR_RED);
  POINTL origin{0, 0}, corner{7, 3};
  GpiMove(mem, &origin);
  GpiBox(mem, DRO_FILL, &corner, 0, 0);
  GpiSetColor(mem, CLR_BLUE);
  POINTL pel{2, 1};
  GpiSetPel(mem, &pel);
  EXPECT_EQ(GpiQueryPel(mem, &pel), CLR_BLUE);
  EXPECT_EQ(Pel(2, 1), CLR_BACKGROUND);

  POINTL copy[] = {{10, 5}, {18, 9}, {0, 0}};
  ASSERT_EQ(GpiBitBlt(hps_, mem, 3, copy, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(Row(5, CLR_RED), "..........########..");
  EXPECT_EQ(Pel(12, 6), CLR_BLUE);
  EXPECT_EQ(Row(9, CLR_RED), "....................") << "the upper right is outside";

  // Stretched to twice the size, and operations with the target and the pattern.
  POINTL stretch[] = {{0, 0}, {4, 2}, {2, 1}, {4, 2}};
  ASSERT_EQ(GpiBitBlt(hps_, mem, 4, stretch, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(Row(0, CLR_BLUE), "##..................");
  EXPECT_EQ(Row(1, CLR_RED), "..##................");
  POINTL invert[] = {{10, 5}, {12, 6}};
  ASSERT_EQ(GpiBitBlt(hps_, NULLHANDLE, 2, invert, ROP_DSTINVERT, 0), GPI_OK);
  EXPECT_EQ(Row(5, CLR_CYAN), "..........##........") << "red inverted";
  GpiSetColor(hps_, CLR_GREEN);
  POINTL paint[] = {{0, 11}, {3, 12}};
  ASSERT_EQ(GpiBitBlt(hps_, NULLHANDLE, 2, paint, ROP_PATCOPY, 0), GPI_OK);
  EXPECT_EQ(Row(11, CLR_GREEN), "###.................");
  EXPECT_EQ(GpiBitBlt(hps_, NULLHANDLE, 3, copy, ROP_SRCCOPY, 0), GPI_ERROR) << "no source";

  BITMAPINFOHEADER params{};
  ASSERT_TRUE(GpiQueryBitmapParameters(hbm, &params));
  EXPECT_EQ(params.cx, 8);
  EXPECT_EQ(params.cy, 4);
  EXPECT_FALSE(GpiDeleteBitmap(hbm)) << "set in a space";
  EXPECT_EQ(GpiSetBitmap(mem, NULLHANDLE), hbm);
  EXPECT_TRUE(GpiDeleteBitmap(hbm));
  EXPECT_TRUE(GpiDestroyPS(mem));
  EXPECT_FALSE(GpiDestroyPS(mem));
  EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
}

TEST_F(Gpi, BitmapsAreMadeFromDataRowsFromTheBottom) {
  // Two rows of two pels, 24 bits, each row padded to 4 bytes: blue, green below; red, white above.
  const BYTE data[] = {0xff, 0, 0, 0, 0xff, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0};
  BITMAPINFO2 info = {};
  info.cbFix = 16;
  info.cx = 2;
  info.cy = 2;
  info.cPlanes = 1;
  info.cBitCount = 24;
  HBITMAP hbm = GpiCreateBitmap(hps_, reinterpret_cast<PBITMAPINFOHEADER2>(&info), CBM_INIT,
                                const_cast<PBYTE>(data), &info);
  ASSERT_NE(hbm, NULLHANDLE);
  POINTL at{4, 4};
  ASSERT_TRUE(WinDrawBitmap(hps_, hbm, nullptr, &at, 0, 0, DBM_NORMAL));
  EXPECT_EQ(Pel(4, 4), CLR_BLUE);
  EXPECT_EQ(Pel(5, 4), CLR_GREEN);
  EXPECT_EQ(Pel(4, 5), CLR_RED);
  EXPECT_EQ(Pel(5, 5), CLR_BACKGROUND);
  GpiDeleteBitmap(hbm);

  // One bit a pel through a colour table of two.
  struct {
    BITMAPINFO2 head;
    RGB2 second;
  } mono = {};
  mono.head.cbFix = 16;
  mono.head.cx = 3;
  mono.head.cy = 1;
  mono.head.cPlanes = 1;
  mono.head.cBitCount = 1;
  mono.head.argbColor[0] = RGB2{0, 0, 0, 0};
  mono.second = RGB2{0, 0, 0xff, 0};
  const BYTE bits[] = {0xa0, 0, 0, 0};  // 1, 0, 1
  hbm = GpiCreateBitmap(hps_, reinterpret_cast<PBITMAPINFOHEADER2>(&mono.head), CBM_INIT, const_cast<PBYTE>(bits),
                        &mono.head);
  ASSERT_NE(hbm, NULLHANDLE);
  POINTL low{0, 0};
  WinDrawBitmap(hps_, hbm, nullptr, &low, 0, 0, DBM_NORMAL);
  EXPECT_EQ(Row(0, CLR_RED, 4), "#.#.");
  EXPECT_EQ(Pel(1, 0), CLR_NEUTRAL);
  GpiDeleteBitmap(hbm);
  info.cBitCount = 7;
  EXPECT_EQ(GpiCreateBitmap(hps_, reinterpret_cast<PBITMAPINFOHEADER2>(&info), CBM_INIT, const_cast<PBYTE>(data),
                            &info),
            HBITMAP(NULLHANDLE));
}

// A space of the window's own device context is kept, and WinBeginPaint takes it for a paint.
TEST_F(Gpi, AWindowContextsSpaceServesItsPaints) {
  HDC hdc = WinOpenWindowDC(hwnd_);
  ASSERT_NE(hdc, NULLHANDLE);
  EXPECT_EQ(WinOpenWindowDC(hwnd_), hdc);
  SIZEL size{0, 0};
  HPS own = GpiCreatePS(0, hdc, &size, PU_PELS | GPIA_ASSOC);
  ASSERT_NE(own, NULLHANDLE);
  EXPECT_EQ(GpiQueryDevice(own), hdc);
  WinInvalidateRect(hwnd_, nullptr, FALSE);
  RECTL paint;
  EXPECT_EQ(WinBeginPaint(hwnd_, own, &paint), own);
  GpiSetColor(own, CLR_DARKGREEN);
  POINTL p{3, 3};
  GpiSetPel(own, &p);
  EXPECT_TRUE(WinEndPaint(own));
  EXPECT_EQ(Pel(3, 3), CLR_DARKGREEN) << "drawn into the window";
  EXPECT_EQ(GpiQueryColor(own), CLR_DARKGREEN) << "the space stays, with its attributes";
  EXPECT_FALSE(WinReleasePS(own)) << "GpiDestroyPS's to end";
  EXPECT_TRUE(GpiDestroyPS(own));
}

// Presentation parameters.
class PresParams : public Gpi {};

ULONG Query(HWND hwnd, ULONG id1, ULONG id2, ULONG fs, ULONG* value, ULONG* found = nullptr) {
  return WinQueryPresParam(hwnd, id1, id2, found, sizeof *value, value, fs);
}

size_t Told(HWND hwnd, ULONG id) {
  size_t n = 0;
  for (const Seen& s : Log()) n += s.hwnd == hwnd && s.msg == WM_PRESPARAMCHANGED && s.mp1 == id;
  return n;
}

TEST_F(PresParams, OwnedWindowsInheritAndHearOfChanges) {
  HWND child = WinCreateWindow(hwnd_, kClass, "", WS_VISIBLE, 0, 0, 5, 5, hwnd_, HWND_TOP, 1, nullptr, nullptr);
  HWND own = WinCreateWindow(hwnd_, kClass, "", WS_VISIBLE, 5, 0, 5, 5, hwnd_, HWND_TOP, 2, nullptr, nullptr);
  HWND unowned = WinCreateWindow(hwnd_, kClass, "", WS_VISIBLE, 10, 0, 5, 5, NULLHANDLE, HWND_TOP, 3, nullptr, nullptr);
  ULONG green = 0x008000, red = 0xff0000, value = 0, found = 0;
  ASSERT_TRUE(WinSetPresParam(own, PP_FOREGROUNDCOLOR, sizeof red, &red));
  Log().clear();
  ASSERT_TRUE(WinSetPresParam(hwnd_, PP_FOREGROUNDCOLOR, sizeof green, &green));
  EXPECT_EQ(Told(hwnd_, PP_FOREGROUNDCOLOR), 1u);
  EXPECT_EQ(Told(child, PP_FOREGROUNDCOLOR), 1u) << "it inherits the change";
  EXPECT_EQ(Told(own, PP_FOREGROUNDCOLOR), 0u) << "its own value stands";
  EXPECT_EQ(Told(unowned, PP_FOREGROUNDCOLOR), 0u);

  EXPECT_EQ(Query(child, PP_FOREGROUNDCOLOR, 0, 0, &value, &found), sizeof value);
  EXPECT_EQ(value, green);
  EXPECT_EQ(found, ULONG(PP_FOREGROUNDCOLOR));
  EXPECT_EQ(Query(child, PP_FOREGROUNDCOLOR, 0, QPF_NOINHERIT, &value), 0u);
  EXPECT_EQ(Query(own, PP_FOREGROUNDCOLOR, 0, 0, &value), sizeof value);
  EXPECT_EQ(value, red);
  EXPECT_EQ(Query(unowned, PP_FOREGROUNDCOLOR, 0, 0, &value), 0u);

  // An index attribute answers the first of the pair found, as RGB where asked.
  LONG index = CLR_BLUE;
  ASSERT_TRUE(WinSetPresParam(child, PP_FOREGROUNDCOLORINDEX, sizeof index, &index));
  EXPECT_EQ(Query(child, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, QPF_ID2COLORINDEX, &value, &found), sizeof value);
  EXPECT_EQ(found, ULONG(PP_FOREGROUNDCOLORINDEX)) << "the window's own before its owner's";
  EXPECT_EQ(value, ULONG(RGB_BLUE));
  Query(child, PP_FOREGROUNDCOLORINDEX, 0, 0, &value);
  EXPECT_EQ(value, ULONG(CLR_BLUE));

  Log().clear();
  EXPECT_TRUE(WinRemovePresParam(hwnd_, PP_FOREGROUNDCOLOR));
  EXPECT_EQ(Told(child, PP_FOREGROUNDCOLOR), 1u);
  EXPECT_FALSE(WinRemovePresParam(hwnd_, PP_FOREGROUNDCOLOR));
  EXPECT_EQ(Query(child, PP_FOREGROUNDCOLOR, 0, 0, &value), 0u);
  EXPECT_FALSE(WinSetPresParam(0x7fff, PP_FOREGROUNDCOLOR, sizeof red, &red));
  EXPECT_EQ(LastError(), PMERR_INVALID_HWND);
  EXPECT_EQ(WinQueryPresParam(0x7fff, PP_FOREGROUNDCOLOR, 0, nullptr, 4, &value, 0), 0u);

  // The window thread's calls: another thread is refused.
  std::thread([&] {
    EXPECT_FALSE(WinSetPresParam(child, PP_FOREGROUNDCOLOR, sizeof red, &red));
    EXPECT_EQ(LastError(), PMERR_CALL_FROM_WRONG_THREAD);
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0), CLR_ERROR);
  }).join();
}

TEST_F(PresParams, CreationAndTemplatesGiveThem) {
  // WinCreateWindow's block: a colour and a font.
  struct {
    ULONG cb;
    ULONG id1, cb1, value1;
    ULONG id2, cb2;
    char font[8];
  } block = {sizeof block - sizeof(ULONG), PP_BACKGROUNDCOLOR, 4, 0x336699, PP_FONTNAMESIZE, 8, "10.Helv"};
  HWND made = WinCreateWindow(hwnd_, kClass, "", 0, 0, 0, 5, 5, hwnd_, HWND_TOP, 9, nullptr, &block);
  ULONG value = 0;
  EXPECT_EQ(Query(made, PP_BACKGROUNDCOLOR, 0, QPF_NOINHERIT, &value), sizeof value);
  EXPECT_EQ(value, 0x336699u);
  char font[16] = {};
  EXPECT_EQ(WinQueryPresParam(made, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, QPF_NOINHERIT), 8u);
  EXPECT_STREQ(font, "10.Helv");

  // A template's, on the control and, for the dialog's, inherited by its controls.
  static const PRESPARAMDEF dlgParams[] = {{PP_BACKGROUNDCOLOR, 0x00c0c0, nullptr}};
  static const PRESPARAMDEF labelParams[] = {{PP_FOREGROUNDCOLOR, 0x006400, nullptr}};
  static const DLGITEMDEF items[] = {
      {90, WC_FRAME, "Params", FS_DLGBORDER, 10, 10, 100, 80, 0, 1, dlgParams},
      {91, WC_STATIC, "Status", WS_VISIBLE | SS_TEXT, 4, 4, 40, 10, 0, 1, labelParams},
  };
  static const DLGTEMPLATEDEF tpl = {850, 0, 2, items};
  HWND dlg = WinCreateDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, &tpl, nullptr);
  ASSERT_NE(dlg, NULLHANDLE);
  HWND label = WinWindowFromID(dlg, 91);
  EXPECT_EQ(Query(label, PP_FOREGROUNDCOLOR, 0, 0, &value), sizeof value);
  EXPECT_EQ(value, 0x006400u);
  EXPECT_EQ(Query(label, PP_BACKGROUNDCOLOR, 0, 0, &value), sizeof value);
  EXPECT_EQ(value, 0x00c0c0u);
  WinDestroyWindow(dlg);
}

}  // namespace
