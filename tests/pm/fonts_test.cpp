// Logical fonts and saved space attributes against the null driver: its one face is a fixed
// cell scaled to the size asked for, so metrics and advances tell which font is selected.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <pmgpi.h>
#include <pmwin.h>

namespace {

constexpr char kClass[] = "FontsTest";

ERRORID LastError() { return ERRORIDERROR(WinGetLastError(0)); }

FATTRS Attrs(const char* face, LONG maxBaselineExt, LONG aveCharWidth, USHORT selection = 0, USHORT use = 0) {
  FATTRS fat;
  memset(&fat, 0, sizeof fat);
  fat.usRecordLength = sizeof fat;
  fat.fsSelection = selection;
  snprintf(fat.szFacename, sizeof fat.szFacename, "%s", face);
  fat.lMaxBaselineExt = maxBaselineExt;
  fat.lAveCharWidth = aveCharWidth;
  fat.fsFontUse = use;
  return fat;
}

class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(WinInitialize(0), NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(0, kClass, WinDefWindowProc, 0, 0));
  }
  void SetUp() override {
    hwnd_ = WinCreateWindow(HWND_DESKTOP, kClass, "", WS_VISIBLE, 0, 0, 40, 20, NULLHANDLE, HWND_TOP, 0, nullptr,
                            nullptr);
    hps_ = WinGetPS(hwnd_);
  }
  void TearDown() override {
    WinReleasePS(hps_);
    WinDestroyWindow(hwnd_);
  }
  FONTMETRICS Metrics() {
    FONTMETRICS fm;
    memset(&fm, 0, sizeof fm);
    EXPECT_TRUE(GpiQueryFontMetrics(hps_, sizeof fm, &fm));
    return fm;
  }
  LONG Advance(const char* text) {
    POINTL box[TXTBOX_COUNT];
    EXPECT_TRUE(GpiQueryTextBox(hps_, LONG(strlen(text)), const_cast<PCH>(text), TXTBOX_COUNT, box));
    return box[TXTBOX_CONCAT].x;
  }
  LONG Create(LONG lcid, FATTRS fat) {
    STR8 name = "font";
    return GpiCreateLogFont(hps_, &name, lcid, &fat);
  }
  HWND hwnd_ = NULLHANDLE;
  HPS hps_ = NULLHANDLE;
};

TEST_F(Fonts, ASelectedImageFontGivesTheMetricsTextBoxAndAdvance) {
  EXPECT_EQ(Metrics().lMaxBaselineExt, 12);
  ASSERT_EQ(Create(1, Attrs("System", 24, 10, FATTR_SEL_BOLD | FATTR_SEL_ITALIC)), FONT_MATCH);
  EXPECT_EQ(Metrics().lMaxBaselineExt, 12) << "created, not yet selected";
  ASSERT_TRUE(GpiSetCharSet(hps_, 1));
  EXPECT_EQ(GpiQueryCharSet(hps_), 1);
  const FONTMETRICS fm = Metrics();
  EXPECT_EQ(fm.lMaxBaselineExt, 24);
  EXPECT_EQ(fm.lMaxAscender, 18);
  EXPECT_EQ(fm.lAveCharWidth, 10);
  EXPECT_EQ(fm.fsSelection, FM_SEL_BOLD | FM_SEL_ITALIC);
  EXPECT_GT(fm.usWeightClass, 5);
  EXPECT_EQ(fm.fsDefn & FM_DEFN_OUTLINE, 0);
  EXPECT_EQ(Advance("abc"), 30);
  POINTL at{1, 5};
  ASSERT_EQ(GpiCharStringAt(hps_, &at, 3, "abc"), GPI_OK);
  POINTL now{};
  GpiQueryCurrentPosition(hps_, &now);
  EXPECT_EQ(now.x, 31) << "the string advances in the selected font";

  ASSERT_TRUE(GpiSetCharSet(hps_, LCID_DEFAULT));
  EXPECT_EQ(Advance("abc"), 18);
}

// The lines go where the selected font's metrics say: a third of the ascent up, half the descent down.
TEST_F(Fonts, UnderscoreAndStrikeoutFollowTheSelectedFont) {
  ASSERT_EQ(Create(1, Attrs("System", 24, 4)), FONT_MATCH);
  ASSERT_TRUE(GpiSetCharSet(hps_, 1));
  RECTL all{0, 0, 40, 20};
  WinFillRect(hps_, &all, CLR_WHITE);
  GpiSetColor(hps_, CLR_RED);
  POINTL at{2, 8};
  ASSERT_EQ(GpiCharStringPosAt(hps_, &at, nullptr, CHS_UNDERSCORE | CHS_STRIKEOUT, 3, "abc", nullptr), GPI_OK);
  auto red = [&](LONG x, LONG y) {
    POINTL p{x, y};
    return GpiQueryPel(hps_, &p) == CLR_RED;
  };
  EXPECT_TRUE(red(2, 5) && red(13, 5)) << "underscore at 8 - 6 / 2, under the three 4-pel cells";
  EXPECT_FALSE(red(14, 5));
  EXPECT_TRUE(red(2, 14) && red(13, 14)) << "strikeout at 8 + 18 / 3";
  EXPECT_FALSE(red(2, 7) || red(2, 11));
}

TEST_F(Fonts, AnUnknownFaceGivesTheDefaultFaceAtTheSizeAskedFor) {
  ASSERT_EQ(Create(2, Attrs("No Such Face", 16, 0, FATTR_SEL_UNDERSCORE)), FONT_DEFAULT);
  ASSERT_EQ(Create(3, Attrs("", 0, 0)), FONT_DEFAULT);
  ASSERT_TRUE(GpiSetCharSet(hps_, 2));
  const FONTMETRICS fm = Metrics();
  EXPECT_STREQ(fm.szFacename, "System");
  EXPECT_EQ(fm.lMaxBaselineExt, 16);
  EXPECT_EQ(fm.lAveCharWidth, 8) << "no width asked: the face's proportion";
  EXPECT_EQ(fm.fsSelection, FM_SEL_UNDERSCORE);
}

TEST_F(Fonts, AnOutlineFontIsSizedByTheCharBoxEvenAfterSelection) {
  SIZEF box{};
  ASSERT_TRUE(GpiQueryCharBox(hps_, &box));
  EXPECT_EQ(box.cx, MAKEFIXED(6, 0)) << "the default font's cell";
  EXPECT_EQ(box.cy, MAKEFIXED(12, 0));
  ASSERT_EQ(Create(1, Attrs("System", 0, 0, 0, FATTR_FONTUSE_OUTLINE)), FONT_MATCH);
  ASSERT_TRUE(GpiSetCharSet(hps_, 1));
  SIZEF big{MAKEFIXED(20, 0), MAKEFIXED(40, 0x8000)};
  ASSERT_TRUE(GpiSetCharBox(hps_, &big));
  ASSERT_TRUE(GpiQueryCharBox(hps_, &box));
  EXPECT_EQ(box.cy, big.cy);
  FONTMETRICS fm = Metrics();
  EXPECT_EQ(fm.lMaxBaselineExt, 41) << "rounded to the pel";
  EXPECT_EQ(fm.lAveCharWidth, 20);
  EXPECT_EQ(fm.fsDefn & FM_DEFN_OUTLINE, FM_DEFN_OUTLINE);
  SIZEF mirrored{MAKEFIXED(-10, 0), MAKEFIXED(-20, 0)};
  ASSERT_TRUE(GpiSetCharBox(hps_, &mirrored));
  EXPECT_EQ(Metrics().lMaxBaselineExt, 20);
  EXPECT_EQ(Advance("ab"), 20);
}

TEST_F(Fonts, DeletingTheCurrentSetSelectsTheDefaultFont) {
  ASSERT_EQ(Create(1, Attrs("System", 24, 12)), FONT_MATCH);
  ASSERT_EQ(Create(254, Attrs("System", 36, 18)), FONT_MATCH);
  EXPECT_EQ(GpiQueryNumberSetIds(hps_), 2);
  LONG types[2] = {}, ids[2] = {};
  STR8 names[2] = {};
  ASSERT_TRUE(GpiQuerySetIds(hps_, 2, types, names, ids));
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 254);
  EXPECT_EQ(types[1], LCIDT_FONT);
  EXPECT_EQ(std::string(names[1], 4), "font");
  ASSERT_TRUE(GpiSetCharSet(hps_, 254));
  ASSERT_TRUE(GpiDeleteSetId(hps_, 254));
  EXPECT_EQ(GpiQueryCharSet(hps_), LCID_DEFAULT);
  EXPECT_EQ(Metrics().lMaxBaselineExt, 12);
  ASSERT_EQ(Create(254, Attrs("System", 48, 24)), FONT_MATCH) << "the identifier is free again";
  ASSERT_TRUE(GpiSetCharSet(hps_, 1));
  ASSERT_TRUE(GpiDeleteSetId(hps_, LCID_ALL));
  EXPECT_EQ(GpiQueryNumberSetIds(hps_), 0);
  EXPECT_EQ(GpiQueryCharSet(hps_), LCID_DEFAULT);
}

TEST_F(Fonts, BadIdentifiersAttributesAndSpacesFailWithPmsErrors) {
  ASSERT_EQ(Create(1, Attrs("System", 12, 6)), FONT_MATCH);
  FATTRS shortRecord = Attrs("System", 12, 6);
  shortRecord.usRecordLength = 10;
  const struct {
    const char* what;
    LONG lcid;
    FATTRS fat;
    ERRORID error;
  } creates[] = {
      {"identifier 0", 0, Attrs("System", 12, 6), PMERR_INV_SETID},
      {"identifier 255", 255, Attrs("System", 12, 6), PMERR_INV_SETID},
      {"in use", 1, Attrs("System", 12, 6), PMERR_SETID_IN_USE},
      {"record length", 2, shortRecord, PMERR_INV_FONT_ATTRS},
      {"negative size", 2, Attrs("System", -1, 6), PMERR_INV_FONT_ATTRS},
  };
  for (const auto& c : creates) {
    EXPECT_EQ(Create(c.lcid, c.fat), GPI_ERROR) << c.what;
    EXPECT_EQ(LastError(), c.error) << c.what;
  }
  EXPECT_EQ(GpiCreateLogFont(hps_, nullptr, 2, nullptr), GPI_ERROR);
  EXPECT_EQ(LastError(), PMERR_INV_FONT_ATTRS);
  EXPECT_EQ(GpiQueryNumberSetIds(hps_), 1) << "nothing half made";

  EXPECT_FALSE(GpiSetCharSet(hps_, 7));
  EXPECT_EQ(LastError(), PMERR_SETID_NOT_FOUND);
  EXPECT_FALSE(GpiSetCharSet(hps_, 300));
  EXPECT_EQ(LastError(), PMERR_INV_SETID);
  EXPECT_FALSE(GpiDeleteSetId(hps_, 7));
  EXPECT_EQ(LastError(), PMERR_SETID_NOT_FOUND);
  EXPECT_FALSE(GpiSetCharBox(hps_, nullptr));

  const HPS bad = 0xdead;
  FATTRS fat = Attrs("System", 12, 6);
  EXPECT_EQ(GpiCreateLogFont(bad, nullptr, 1, &fat), GPI_ERROR);
  EXPECT_EQ(LastError(), PMERR_INV_HPS);
  EXPECT_EQ(GpiQueryCharSet(bad), LCID_ERROR);
  EXPECT_EQ(GpiQueryNumberSetIds(bad), GPI_ALTERROR);
  EXPECT_EQ(GpiSavePS(bad), GPI_ERROR);
  EXPECT_EQ(LastError(), PMERR_INV_HPS);
}

TEST_F(Fonts, QueryFontsListsTheFaceItHasAndCountsWhatDidNotFit) {
  FONTMETRICS fm[2];
  LONG count = 2;
  EXPECT_EQ(GpiQueryFonts(hps_, QF_PUBLIC, "System", &count, sizeof(FONTMETRICS), fm), 0);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(fm[0].szFacename, "System");
  EXPECT_EQ(fm[0].lMatch, 1);
  count = 0;
  EXPECT_EQ(GpiQueryFonts(hps_, QF_PUBLIC, nullptr, &count, 0, nullptr), 1) << "one left: none asked for";
  count = 2;
  EXPECT_EQ(GpiQueryFonts(hps_, QF_PUBLIC, "No Such Face", &count, sizeof(FONTMETRICS), fm), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(GpiQueryFonts(hps_, QF_PUBLIC, nullptr, nullptr, 0, nullptr), GPI_ALTERROR);
}

TEST_F(Fonts, RestoringASavedStateDropsTheLaterOnes) {
  ASSERT_EQ(Create(1, Attrs("System", 24, 12)), FONT_MATCH);
  ASSERT_EQ(Create(2, Attrs("System", 36, 18)), FONT_MATCH);
  GpiSetColor(hps_, CLR_RED);
  EXPECT_EQ(GpiSavePS(hps_), 1);
  GpiSetColor(hps_, CLR_BLUE);
  GpiSetCharSet(hps_, 1);
  POINTL p{7, 3};
  GpiMove(hps_, &p);
  EXPECT_EQ(GpiSavePS(hps_), 2);
  GpiSetColor(hps_, CLR_GREEN);
  GpiSetCharSet(hps_, 2);
  EXPECT_EQ(GpiSavePS(hps_), 3);

  ASSERT_TRUE(GpiRestorePS(hps_, -2)) << "counted back from the last";
  EXPECT_EQ(GpiQueryColor(hps_), CLR_BLUE);
  EXPECT_EQ(GpiQueryCharSet(hps_), 1);
  POINTL at{};
  GpiQueryCurrentPosition(hps_, &at);
  EXPECT_EQ(at.x, 7);
  EXPECT_FALSE(GpiRestorePS(hps_, 2)) << "dropped by restoring it";
  EXPECT_EQ(LastError(), PMERR_INV_ID);

  GpiSetCharSet(hps_, 2);
  EXPECT_EQ(GpiSavePS(hps_), 2);
  ASSERT_TRUE(GpiDeleteSetId(hps_, 2));
  ASSERT_TRUE(GpiRestorePS(hps_, -1));
  EXPECT_EQ(GpiQueryCharSet(hps_), LCID_DEFAULT) << "the saved set was deleted since";
  ASSERT_TRUE(GpiRestorePS(hps_, 1));
  EXPECT_EQ(GpiQueryColor(hps_), CLR_RED);
  EXPECT_FALSE(GpiRestorePS(hps_, -1)) << "nothing left";
  EXPECT_FALSE(GpiRestorePS(hps_, 0));
}

}  // namespace
