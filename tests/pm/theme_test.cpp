// Colours under other palettes: a program's fixed colours stay legible, and stay exactly as
// they were on the style's own palette.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QStyle>
#include <QTest>
#include <cmath>

#include "pmtest_support.h"

using namespace pmtest;

namespace {

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(QColor c) { return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF()); }
double Contrast(QColor a, QColor b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette Themed(QColor window, QColor text, QColor highlight) {
  QPalette p = QApplication::style()->standardPalette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::Button, window);
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::Highlight, highlight);
  }
  return p;
}

// A bar as the job dialogs draw one: a pale grey trough, its left half filled.
void DrawBar(HWND bar) {
  RECTL rcl;
  WinQueryWindowRect(bar, &rcl);
  HPS hps = WinGetPS(bar);
  WinFillRect(hps, &rcl, CLR_PALEGRAY);
  rcl.xRight /= 2;
  WinFillRect(hps, &rcl, SYSCLR_ACTIVETITLE);
  WinReleasePS(hps);
}

struct Case {
  const char* name;
  QPalette palette;
};

TEST(Themes, FixedColoursReadOnEveryPaletteAndStayOnTheDefaultOne) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  const QPalette standard = QApplication::palette();
  const Case cases[] = {
      {"default", standard},
      {"dark", Themed(QColor(0x2b2b2b), QColor(0xe0e0e0), QColor(0x3daee9))},
      {"high contrast", Themed(Qt::black, Qt::white, QColor(0xffff00))},
      {"light", Themed(QColor(0xffffff), Qt::black, QColor(0xffd54f))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QApplication::setPalette(c.palette);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, Module(), kDlgControls, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(dlg)));
    const QColor background = Widget(dlg)->palette().color(QPalette::Window);
    // The label's dark green presentation parameter, as the driver draws it.
    QColor status = QAccessible::queryAccessibleInterface(Item(dlg, ID_LABEL))->foregroundColor();
    if (&c == &cases[0]) {
      EXPECT_EQ(status, QColor(0x006400));
    } else {
      EXPECT_GE(Contrast(status, background), 4.5) << status.name().toStdString();
      EXPECT_NEAR(status.hslHueF(), QColor(0x006400).hslHueF(), 0.01) << "the same green";
    }
    DrawBar(WinWindowFromID(dlg, ID_BAR));
    QImage shot = Item(dlg, ID_BAR)->grab().toImage();
    QColor fill = shot.pixelColor(shot.width() / 4, shot.height() / 2);
    QColor trough = shot.pixelColor(shot.width() * 3 / 4, shot.height() / 2);
    if (&c == &cases[0]) {
      EXPECT_EQ(fill, standard.color(QPalette::Highlight));
      EXPECT_EQ(trough, QColor(0xcccccc));
    } else {
      EXPECT_GE(Contrast(fill, trough), 3.0) << fill.name().toStdString() << " on " << trough.name().toStdString();
    }
    WinDestroyWindow(dlg);
  }
  QApplication::setPalette(standard);
}

}  // namespace
