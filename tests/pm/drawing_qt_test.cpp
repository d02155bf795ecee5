// Drawing on real widgets: a static's text takes the colour its presentation parameters give,
// its own or inherited, and goes back when one is removed; pointers draw their pictures.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include "pmtest_support.h"

using namespace pmtest;

namespace {

QColor LabelColor(HWND dlg) {
  return QAccessible::queryAccessibleInterface(Item(dlg, ID_LABEL))->foregroundColor();
}

TEST(PresParamsQt, AStaticsColourFollowsItsOwnAndItsDialogsParameters) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, Module(), kDlgControls, nullptr);
  ASSERT_NE(dlg, NULLHANDLE);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(dlg)));
  HWND label = WinWindowFromID(dlg, ID_LABEL);
  EXPECT_EQ(LabelColor(dlg), QColor(0x006400)) << "the template's";

  ULONG blue = 0x0000c0, brown = 0x804000;
  ASSERT_TRUE(WinSetPresParam(label, PP_FOREGROUNDCOLOR, sizeof blue, &blue));
  EXPECT_EQ(LabelColor(dlg), QColor(0x0000c0));
  ASSERT_TRUE(WinSetPresParam(dlg, PP_FOREGROUNDCOLOR, sizeof brown, &brown));
  EXPECT_EQ(LabelColor(dlg), QColor(0x0000c0)) << "its own stands";
  ASSERT_TRUE(WinRemovePresParam(label, PP_FOREGROUNDCOLOR));
  EXPECT_EQ(LabelColor(dlg), QColor(0x804000)) << "the dialog's, inherited";
  ASSERT_TRUE(WinRemovePresParam(dlg, PP_FOREGROUNDCOLOR));
  EXPECT_EQ(LabelColor(dlg), Widget(dlg)->palette().color(QPalette::WindowText));

  // Drawn so: the label's pixels hold the colour.
  ASSERT_TRUE(WinSetPresParam(label, PP_FOREGROUNDCOLOR, sizeof blue, &blue));
  Pump(20);
  const QImage shot = Item(dlg, ID_LABEL)->grab().toImage();
  bool drawn = false;
  for (int y = 0; y < shot.height() && !drawn; ++y)
    for (int x = 0; x < shot.width() && !drawn; ++x) drawn = shot.pixelColor(x, y) == QColor(0x0000c0);
  EXPECT_TRUE(drawn);
  WinDestroyWindow(dlg);
}

TEST(DrawingQt, APointerDrawsItsPictureAtItsLowerLeftCorner) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Pointer", 0, 100, 100, 120, 90, NULLHANDLE, HWND_TOP, 0,
                               nullptr, nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  WinShowWindow(frame, TRUE);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(frame)));
  HPS hps = WinGetPS(frame);
  RECTL all{0, 0, 120, 90};
  WinFillRect(hps, &all, CLR_WHITE);
  HPOINTER icon = WinQuerySysPointer(HWND_DESKTOP, SPTR_ICONINFORMATION, FALSE);
  ASSERT_TRUE(WinDrawPointer(hps, 10, 10, icon, DP_NORMAL));
  EXPECT_FALSE(WinDrawPointer(hps, 10, 10, NULLHANDLE, DP_NORMAL));
  auto drawnIn = [&](LONG x0, LONG y0, LONG size) {
    int n = 0;
    for (POINTL p{x0, y0}; p.y < y0 + size; ++p.y)
      for (p.x = x0; p.x < x0 + size; ++p.x) n += GpiQueryPel(hps, &p) != CLR_BACKGROUND && GpiQueryPel(hps, &p) != 0xffffff;
    return n;
  };
  EXPECT_GT(drawnIn(10, 10, 32), 50);
  EXPECT_EQ(drawnIn(50, 10, 32), 0);
  WinReleasePS(hps);
  WinDestroyWindow(frame);
}

// A logical font reaches the drawing: bolder, slanted and larger text inks other pels.
TEST(DrawingQt, LogicalFontsDrawBoldItalicAndLargerText) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Fonts", 0, 100, 100, 320, 120, NULLHANDLE, HWND_TOP, 0,
                               nullptr, nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  WinShowWindow(frame, TRUE);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(frame)));
  HPS hps = WinGetPS(frame);
  auto font = [&](LONG lcid, LONG height, USHORT selection) {
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    fat.fsSelection = selection;
    fat.lMaxBaselineExt = height;
    return GpiCreateLogFont(hps, nullptr, lcid, &fat);
  };
  ASSERT_EQ(font(1, 20, 0), FONT_DEFAULT);
  ASSERT_EQ(font(2, 20, FATTR_SEL_BOLD), FONT_DEFAULT);
  ASSERT_EQ(font(3, 20, FATTR_SEL_ITALIC), FONT_DEFAULT);
  ASSERT_EQ(font(4, 40, 0), FONT_DEFAULT);
  // Each drawn alone on white: its pels, as a picture, and how many are inked.
  auto draw = [&](LONG lcid, LONG* inked) {
    RECTL all{0, 0, 320, 120};
    WinFillRect(hps, &all, CLR_WHITE);
    POINTL corner{319, 119};
    const LONG white = GpiQueryPel(hps, &corner);
    GpiSetColor(hps, CLR_BLACK);
    EXPECT_TRUE(GpiSetCharSet(hps, lcid));
    POINTL at{10, 40};
    EXPECT_EQ(GpiCharStringAt(hps, &at, 6, "Wagtel"), GPI_OK);
    std::string picture;
    *inked = 0;
    for (POINTL p{0, 20}; p.y < 100; ++p.y)
      for (p.x = 0; p.x < 200; ++p.x) {
        const bool ink = GpiQueryPel(hps, &p) != white;
        picture += ink ? '#' : '.';
        *inked += ink;
      }
    return picture;
  };
  LONG regular = 0, bold = 0, italic = 0, large = 0;
  const std::string regularPicture = draw(1, &regular);
  draw(2, &bold);
  const std::string italicPicture = draw(3, &italic);
  draw(4, &large);
  EXPECT_GT(regular, 20);
  EXPECT_GT(bold, regular);
  EXPECT_NE(italicPicture, regularPicture);
  EXPECT_GT(large, regular * 2);
  FONTMETRICS fm;
  ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
  EXPECT_GT(fm.lMaxBaselineExt, 30) << "the large font's";
  WinReleasePS(hps);
  WinDestroyWindow(frame);
}

TEST(DrawingQt, TheTextCursorShowsOnTheWidget) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Cursor", 0, 100, 100, 120, 80, NULLHANDLE, HWND_TOP, 0,
                               nullptr, nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  WinShowWindow(frame, TRUE);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(frame)));
  HPS hps = WinGetPS(frame);
  RECTL all{0, 0, 120, 80};
  WinFillRect(hps, &all, CLR_WHITE);
  WinReleasePS(hps);
  // The pels of the widget as it shows them that are black: only the cursor's.
  auto blackPels = [&] {
    QCoreApplication::processEvents();
    const QImage shot = Widget(frame)->grab().toImage();
    int black = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) black += shot.pixelColor(x, y) == QColor(Qt::black);
    return black;
  };
  ASSERT_TRUE(WinCreateCursor(frame, 20, 20, 4, 10, CURSOR_SOLID, nullptr));
  EXPECT_EQ(blackPels(), 0) << "made hidden";
  ASSERT_TRUE(WinShowCursor(frame, TRUE));
  EXPECT_EQ(blackPels(), 40);
  ASSERT_TRUE(WinDestroyCursor(frame));
  EXPECT_EQ(blackPels(), 0);
  WinDestroyWindow(frame);
}

}  // namespace
