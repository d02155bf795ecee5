// Presentation parameters on real widgets: a static's text takes the colour it is given, its
// own or inherited, and goes back when the parameter is removed.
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

}  // namespace
