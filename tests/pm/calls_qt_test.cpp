// The calls every PM program uses, on real widgets: the mouse messages, a list box drawn by
// the core and clicked by the user, and text drawn over its own background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWindow>

#include <pmgpi.h>

#include "pmtest_support.h"

namespace {

using namespace pmtest;

constexpr ULONG kListId = 60;

std::vector<Msg>& Seen() {
  static std::vector<Msg> seen;
  return seen;
}

MRESULT EXPENTRY CallsClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if ((msg >= WM_MOUSEMOVE && msg <= WM_BUTTON3DBLCLK) || msg == WM_CONTROL || msg == WM_CHAR)
    Seen().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
  if (msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK) return (MRESULT)TRUE;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class CallsQt : public ::testing::Test {
 protected:
  void SetUp() override {
    Anchor();
    static bool registered = WinRegisterClass(Anchor(), "PMCALLSQT", CallsClientProc, 0, 0);
    ASSERT_TRUE(registered);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "PMCALLSQT", "Calls", 0, NULLHANDLE, 0, &client);
    ASSERT_NE(frame, NULLHANDLE);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 320, 240, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(frame)));
    Pump(20);
    Seen().clear();
  }
  void TearDown() override { WinDestroyWindow(frame); }

  std::vector<ULONG> Messages() {
    std::vector<ULONG> out;
    for (const Msg& m : Seen())
      if (m.msg != WM_MOUSEMOVE || out.empty() || out.back() != WM_MOUSEMOVE) out.push_back(m.msg);
    return out;
  }
  QWindow* Window() { return Widget(frame)->windowHandle(); }
  QPoint InFrame(HWND hwnd, QPoint at) { return Widget(hwnd)->mapTo(Widget(frame), at); }

  HWND frame = NULLHANDLE, client = NULLHANDLE;
};

// Showing a frame activates nothing; SWP_ACTIVATE does, on the display too. The offscreen
// platform activates every window it shows (and the core follows what the display did), so
// this runs on a real display: DISPLAY=:97 QT_QPA_PLATFORM=xcb under the README's Xvfb.
TEST_F(CallsQt, OnlySwpActivateActivatesAShownFrame) {
  if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "offscreen activates what it shows";
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Widget(frame)));
  ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND second = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "PMCALLSQT", "Second", 0, NULLHANDLE, 0, nullptr);
  ASSERT_NE(second, NULLHANDLE);
  WinSetWindowPos(second, HWND_TOP, 200, 200, 200, 100, SWP_MOVE | SWP_SIZE);
  WinShowWindow(second, TRUE);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(second)));
  Pump(20);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
  EXPECT_EQ(QApplication::activeWindow(), Widget(frame)) << "WinShowWindow activated the display's window";

  WinSetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE);
  EXPECT_TRUE(QTest::qWaitForWindowActive(Widget(second)));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), second);
  WinDestroyWindow(second);
}

TEST_F(CallsQt, ThePointerMovesWithoutAButtonAndAllThreeButtonsArrive) {
  QTest::mouseMove(Window(), InFrame(client, QPoint(30, 40)));
  Pump(10);
  QTest::mouseMove(Window(), InFrame(client, QPoint(31, 41)));
  Pump(10);
  ASSERT_FALSE(Seen().empty()) << "WM_MOUSEMOVE with no button held";
  const Msg move = Seen().back();
  EXPECT_EQ(move.msg, ULONG(WM_MOUSEMOVE));
  EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(move.mp1)), 31);
  EXPECT_EQ(SHORT2FROMMP(MPFROMLONG(move.mp1)), Widget(client)->height() - 1 - 41) << "counted from the bottom";

  Seen().clear();
  QTest::mouseClick(Window(), Qt::RightButton, {}, InFrame(client, QPoint(30, 40)));
  QTest::mouseClick(Window(), Qt::MiddleButton, {}, InFrame(client, QPoint(30, 40)));
  Pump(10);
  std::vector<ULONG> buttons;
  for (ULONG m : Messages())
    if (m != WM_MOUSEMOVE) buttons.push_back(m);
  EXPECT_EQ(buttons, (std::vector<ULONG>{WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON3DOWN, WM_BUTTON3UP}));

  // A double click as PM gives it: the second press is the WM_BUTTON1DBLCLK alone.
  Seen().clear();
  QTest::mouseDClick(Window(), Qt::LeftButton, {}, InFrame(client, QPoint(30, 40)));
  Pump(10);
  buttons.clear();
  for (ULONG m : Messages())
    if (m != WM_MOUSEMOVE) buttons.push_back(m);
  EXPECT_EQ(buttons, (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1UP}));
}

// A window of a CS_HITTEST class that takes the pointer while disabled.
MRESULT EXPENTRY TakesPointerDisabledProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_HITTEST) {
    Seen().push_back({hwnd, msg, LONGFROMMP(mp1), 0});
    return (MRESULT)HT_NORMAL;
  }
  return CallsClientProc(hwnd, msg, mp1, mp2);
}

// The hit test decides for a disabled window too: by default it gets no pointer messages, but
// one whose WM_HITTEST answers HT_NORMAL does, as under the null driver.
TEST_F(CallsQt, ADisabledWindowGetsThePointerOnlyWhenItsHitTestTakesIt) {
  static bool registered = WinRegisterClass(Anchor(), "PMHITQT", TakesPointerDisabledProc, CS_HITTEST, 0);
  ASSERT_TRUE(registered);
  HWND taker = WinCreateWindow(client, "PMHITQT", "", WS_VISIBLE | WS_DISABLED, 10, 10, 60, 40, client, HWND_TOP, 7,
                               nullptr, nullptr);
  ASSERT_NE(taker, NULLHANDLE);
  Pump(20);
  Seen().clear();
  QTest::mouseClick(Window(), Qt::LeftButton, {}, Widget(taker)->mapTo(Widget(frame), QPoint(5, 5)));
  Pump(10);
  std::vector<ULONG> got;
  size_t hitTests = 0;
  for (const Msg& m : Seen()) {
    if (m.hwnd != taker || m.msg == WM_MOUSEMOVE) continue;
    if (m.msg == WM_HITTEST) ++hitTests;
    else got.push_back(m.msg);
  }
  EXPECT_EQ(got, (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP}));
  EXPECT_GE(hitTests, 2u) << "one before each";

  WinEnableWindow(client, FALSE);
  Seen().clear();
  QTest::mouseClick(Window(), Qt::LeftButton, {}, InFrame(client, QPoint(150, 100)));
  Pump(10);
  for (const Msg& m : Seen()) EXPECT_NE(m.msg, ULONG(WM_BUTTON1DOWN)) << "the default answer for a disabled window";
  WinEnableWindow(client, TRUE);
  WinDestroyWindow(taker);
}

// The capture is a pointer grab: moves over another window, no button held, reach the capture
// window in its coordinates; the grab ends with the capture and with the window.
TEST_F(CallsQt, TheCaptureGrabsThePointer) {
  ULONG flags = FCF_TITLEBAR;
  HWND otherClient = NULLHANDLE;
  HWND other = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "PMCALLSQT", "Other", 0, NULLHANDLE, 0, &otherClient);
  ASSERT_NE(other, NULLHANDLE);
  WinSetWindowPos(other, HWND_TOP, 500, 100, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(other)));
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, client));
  EXPECT_EQ(QWidget::mouseGrabber(), Widget(client));
  Seen().clear();
  QWindow* elsewhere = Widget(other)->windowHandle();
  QTest::mouseMove(elsewhere, Widget(otherClient)->mapTo(Widget(other), QPoint(20, 20)));
  Pump(10);
  ASSERT_FALSE(Seen().empty()) << "the move over the other window reached the capture window";
  EXPECT_EQ(Seen().back().hwnd, client);
  EXPECT_EQ(Seen().back().msg, ULONG(WM_MOUSEMOVE));
  EXPECT_GT(SHORT(SHORT1FROMMP(MPFROMLONG(Seen().back().mp1))), Widget(client)->width())
      << "in the capture window's coordinates, right of it";

  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, NULLHANDLE));
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, otherClient));
  EXPECT_EQ(QWidget::mouseGrabber(), Widget(otherClient));
  WinDestroyWindow(other);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

// WM_CHAR as PM lays it out: Tab carries its character and its scan code, its release is
// KC_KEYUP with KC_PREVDOWN, and KC_LONEKEY when no other key came between.
TEST_F(CallsQt, AKeysMessageCarriesItsCharacterScanCodeAndLoneKey) {
  QWidget* w = Widget(client);
  constexpr int kEvdevTab = 15, kEvdevA = 30;
  auto send = [w](QEvent::Type type, int key, int evdev, const QString& text) {
    QKeyEvent e(type, key, Qt::NoModifier, quint32(evdev + 8), 0, 0, text);
    QApplication::sendEvent(w, &e);
  };
  Seen().clear();
  send(QEvent::KeyPress, Qt::Key_Tab, kEvdevTab, "\t");
  send(QEvent::KeyRelease, Qt::Key_Tab, kEvdevTab, "\t");
  send(QEvent::KeyPress, Qt::Key_Tab, kEvdevTab, "\t");
  send(QEvent::KeyPress, Qt::Key_A, kEvdevA, "a");
  send(QEvent::KeyRelease, Qt::Key_Tab, kEvdevTab, "\t");
  std::vector<Msg> keys;
  for (const Msg& m : Seen())
    if (m.msg == WM_CHAR) keys.push_back(m);
  ASSERT_EQ(keys.size(), 5u);
  const USHORT down = KC_CHAR | KC_VIRTUALKEY | KC_SCANCODE;
  EXPECT_EQ(keys[0].mp1, MAKEULONG(down, MAKEUSHORT(1, kEvdevTab)));
  EXPECT_EQ(keys[0].mp2, MAKEULONG(0x09, VK_TAB));
  EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(keys[1].mp1)), down | KC_KEYUP | KC_PREVDOWN | KC_LONEKEY);
  EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(keys[3].mp1)), KC_CHAR | KC_SCANCODE);
  EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(keys[4].mp1)), down | KC_KEYUP | KC_PREVDOWN) << "another key came between";

  // Shift alone is a virtual key of its own (whether KC_SHIFT is set with it is left to Qt).
  constexpr int kEvdevShift = 42;
  Seen().clear();
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, quint32(kEvdevShift + 8), 0, 0, QString());
  QApplication::sendEvent(w, &shift);
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, quint32(kEvdevShift + 8), 0, 0, QString());
  QApplication::sendEvent(w, &shiftUp);
  keys.clear();
  for (const Msg& m : Seen())
    if (m.msg == WM_CHAR) keys.push_back(m);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].mp1 & ~ULONG(KC_SHIFT), MAKEULONG(KC_VIRTUALKEY | KC_SCANCODE, MAKEUSHORT(1, kEvdevShift)));
  EXPECT_EQ(keys[0].mp2, MAKEULONG(0, VK_SHIFT));
  EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(keys[1].mp1)) & ~KC_SHIFT,
            KC_VIRTUALKEY | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN | KC_LONEKEY);
}

TEST_F(CallsQt, ClosingTheWindowFollowsItsSystemMenu) {
  QMSG q;
  Widget(frame)->close();
  EXPECT_TRUE(WinPeekMsg(Anchor(), &q, frame, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) << "Close is SC_CLOSE";
  HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
  WinSendMsg(sysmenu, MM_SETITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
  Widget(frame)->close();
  EXPECT_FALSE(WinPeekMsg(Anchor(), &q, frame, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) << "Close is disabled";
  WinSendMsg(sysmenu, MM_DELETEITEM, MPFROM2SHORT(SC_CLOSE, TRUE), MPVOID);
  Widget(frame)->close();
  EXPECT_FALSE(WinPeekMsg(Anchor(), &q, frame, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) << "Close is gone";
  EXPECT_TRUE(Widget(frame)->isVisible());
}

TEST_F(CallsQt, AListBoxShowsItsSelectionAndTakesAClick) {
  HWND lb = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP, 10, 10, 150, 120, client, HWND_TOP,
                            kListId, nullptr, nullptr);
  ASSERT_NE(lb, NULLHANDLE);
  for (const char* item : {"Alpha", "Beta", "Gamma", "Delta"})
    WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item));
  WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  Pump(30);
  QWidget* w = Widget(lb);
  ASSERT_NE(w, nullptr);
  const QImage shot = w->grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromStdString(ScreenshotPath("pm_listbox"))));

  // The rows of the highlight colour: the second item's band, under the first.
  const QColor highlight = w->palette().color(QPalette::Highlight);
  std::vector<int> rows;
  for (int y = 0; y < shot.height(); ++y)
    if (shot.pixelColor(shot.width() - 10, y) == highlight) rows.push_back(y);
  ASSERT_FALSE(rows.empty()) << "the selected item is drawn highlighted";
  const int band = rows.back() - rows.front() + 1;
  EXPECT_EQ(int(rows.size()), band) << "one band";
  EXPECT_GT(rows.front(), band / 2) << "not the first item";
  EXPECT_LT(rows.back(), 3 * band) << "the second item";

  // A click on the fourth item selects it and tells the owner.
  Seen().clear();
  QTest::mouseClick(Window(), Qt::LeftButton, {}, InFrame(lb, QPoint(40, rows.front() + 2 * band + band / 2)));
  Pump(20);
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)), 3);
  bool told = false;
  for (const Msg& m : Seen())
    told |= m.msg == WM_CONTROL && LOUSHORT(m.mp1) == kListId && HIUSHORT(m.mp1) == LN_SELECT;
  EXPECT_TRUE(told);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), lb);
}

TEST_F(CallsQt, OverpaintFillsTheBoxOfTheTextDrawn) {
  HPS hps = WinGetPS(client);
  RECTL all{0, 0, 320, 200};
  WinFillRect(hps, &all, CLR_WHITE);
  RECTL plain{10, 100, 300, 130}, painted{10, 40, 300, 70};
  WinDrawText(hps, -1, "Text", &plain, CLR_BLACK, CLR_RED, DT_LEFT | DT_TOP);
  ASSERT_TRUE(GpiSetBackMix(hps, BM_OVERPAINT));
  WinDrawText(hps, -1, "Text", &painted, CLR_BLACK, CLR_RED, DT_LEFT | DT_TOP);
  WinReleasePS(hps);
  Pump(20);
  const QImage shot = Widget(client)->grab().toImage();
  const int h = Widget(client)->height();
  auto reds = [&](const RECTL& r) {
    int n = 0;
    for (int y = h - r.yTop; y < h - r.yBottom; ++y)
      for (int x = r.xLeft; x < r.xRight; ++x) n += shot.pixelColor(x, y) == QColor(Qt::red);
    return n;
  };
  EXPECT_EQ(reds(plain), 0) << "the default background mix leaves the background alone";
  EXPECT_GT(reds(painted), 20) << "the text's box is filled";
  EXPECT_EQ(shot.pixelColor(280, h - 45), QColor(Qt::white)) << "past the text's box nothing is filled";
}

// A border drawn again over itself is skipped; one drawn over pixels changed since, or in a new
// palette, is drawn anew.
TEST_F(CallsQt, ABorderDrawnAgainShowsOverWhatChangedItAndInANewPalette) {
  RECTL bar{10, 10, 110, 30};
  auto draw = [&] {
    HPS hps = WinGetPS(client);
    RECTL r = bar;
    WinDrawBorder(hps, &r, 1, 1, SYSCLR_BUTTONDARK, SYSCLR_BUTTONMIDDLE, DB_RAISED);
    WinReleasePS(hps);
    Pump(20);
  };
  const int h = Widget(client)->height();
  auto bottomEdge = [&] { return Widget(client)->grab().toImage().pixel(60, h - 10 - 1); };
  draw();
  const QRgb dark = Widget(client)->palette().color(QPalette::Dark).rgb();
  ASSERT_EQ(bottomEdge(), dark);
  HPS hps = WinGetPS(client);
  RECTL over{10, 10, 110, 11};
  WinFillRect(hps, &over, CLR_RED);
  WinReleasePS(hps);
  Pump(20);
  ASSERT_EQ(bottomEdge(), QColor(Qt::red).rgb());
  draw();
  EXPECT_EQ(bottomEdge(), dark) << "drawn over the fill";
  // System colours are the desktop's: a new application palette.
  const QPalette before = QApplication::palette();
  QPalette pal = before;
  pal.setColor(QPalette::Dark, QColor(Qt::blue));
  QApplication::setPalette(pal);
  draw();
  EXPECT_EQ(bottomEdge(), QColor(Qt::blue).rgb()) << "drawn in the new palette";
  QApplication::setPalette(before);
}

// A status line set several times between two paints: what reaches the screen is its last text,
// after every round, and after it was changed while hidden.
TEST_F(CallsQt, AStaticSetOftenShowsItsLastTextOnTheScreen) {
  HWND status = WinCreateWindow(client, WC_STATIC, "Inactive", WS_VISIBLE | SS_TEXT | DT_LEFT, 10, 10, 200, 20,
                                client, HWND_TOP, 77, nullptr, nullptr);
  ASSERT_NE(status, NULLHANDLE);
  Pump(20);
  QWidget* w = Widget(status);
  auto onScreen = [&] {
    const QPoint at = w->mapTo(Widget(frame), QPoint(0, 0));
    return Window()->screen()->grabWindow(Window()->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
  };
  auto rendered = [&] { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  const QImage inactive = onScreen().convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(inactive == rendered());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const char* text : {"Reading...", "Decrypting...", "Writing..."}) WinSetWindowText(status, text);
    Pump(20);
    const QImage shown = onScreen().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(shown == inactive);
    EXPECT_TRUE(shown == rendered()) << "the screen shows \"Writing...\"";
    WinSetWindowText(status, "Inactive");
    Pump(20);
    EXPECT_TRUE(onScreen().convertToFormat(QImage::Format_RGB32) == inactive);
  }
  WinShowWindow(status, FALSE);
  WinSetWindowText(status, "Complete.");
  Pump(20);
  WinShowWindow(status, TRUE);
  Pump(20);
  const QImage complete = onScreen().convertToFormat(QImage::Format_RGB32);
  EXPECT_FALSE(complete == inactive);
  EXPECT_TRUE(complete == rendered());
  WinDestroyWindow(status);
}

// Programs lay out their own scroll bars and borders from these: none may be zero.
TEST_F(CallsQt, BordersAndScrollBarsHaveTheStylesSizes) {
  const LONG values[] = {SV_CXBORDER,     SV_CYBORDER,       SV_CXDLGFRAME,     SV_CYDLGFRAME,
                         SV_CXSIZEBORDER, SV_CYSIZEBORDER,   SV_CXVSCROLL,      SV_CYHSCROLL,
                         SV_CYTITLEBAR,   SV_CYVSCROLLARROW, SV_CXHSCROLLARROW, SV_CXMINMAXBUTTON};
  for (LONG sv : values) EXPECT_GT(WinQuerySysValue(HWND_DESKTOP, sv), 0) << "system value " << sv;
  const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (extent >= 8) EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL), extent);
  EXPECT_GE(WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER));
}

}  // namespace
