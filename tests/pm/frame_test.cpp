// Frames, client windows, menus, accelerators, painting, positions and the message loop.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "helphook.h"
#include "pmqueue.h"
#include "pmtest_support.h"

using namespace pmtest;

namespace {

int paints = 0;
bool drawText = true;

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      ++paints;
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
      RECTL rcl;
      WinQueryWindowRect(hwnd, &rcl);
      WinFillRect(hps, &rcl, CLR_BACKGROUND);
      if (drawText) {
        GpiSetColor(hps, CLR_BLACK);
        GpiSetBackColor(hps, CLR_BACKGROUND);
        POINTL at{5, 5};
        GpiCharStringAt(hps, &at, 8, "WWWWWWWW");
      }
      WinEndPaint(hps);
      return 0;
    }
    case WM_COMMAND:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_CLOSE:
    case WM_HELP:
      Log().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Anchor(), NULLHANDLE);
    static bool registered = WinRegisterClass(Anchor(), "PMTESTCLIENT", ClientProc, CS_SIZEREDRAW, 0);
    ASSERT_TRUE(registered);
    Log().clear();
    FRAMECDATA fcd{sizeof(FRAMECDATA), 0xDC3F, (USHORT)Module(), kFrameRes};
    frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Test frame", 0, 0, 0, 0, 0, HWND_DESKTOP, HWND_TOP, 1, &fcd,
                            nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    client = WinCreateWindow(frame, "PMTESTCLIENT", "PMTESTCLIENT", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                             HWND_TOP, FID_CLIENT, nullptr, nullptr);
    ASSERT_NE(client, NULLHANDLE);
    ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 40, 60, 420, 260,
                                SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(frame)));
  }
  void TearDown() override {
    WinDestroyWindow(client);
    WinDestroyWindow(frame);
    LxSetHelpHandler(nullptr);
  }
  QMenuBar* Bar() { return static_cast<QMenuBar*>(Widget(WinWindowFromID(frame, FID_MENU))); }
  QMenu* PullDown(int index) { return Bar()->actions().at(index)->menu(); }
  std::vector<Msg> Commands() { return LogOf(WM_COMMAND); }
  HWND frame = NULLHANDLE, client = NULLHANDLE;
};

TEST_F(FrameTest, FrameControlsComeFromTheResources) {
  QWidget* w = Widget(frame);
  EXPECT_EQ(w->windowTitle(), "Test frame");
  EXPECT_FALSE(w->windowIcon().isNull());
  EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  ASSERT_NE(Bar(), nullptr);
  ASSERT_EQ(Bar()->actions().size(), 3);
  EXPECT_EQ(Bar()->actions()[0]->text(), "&File");
  QList<QAction*> file = PullDown(0)->actions();
  ASSERT_EQ(file.size(), 3);
  EXPECT_TRUE(file[1]->isSeparator());
  EXPECT_EQ(file[2]->text(), "E&xit \tF3") << "the tab separates the accelerator text";
  // The client fills the frame below the action bar.
  QWidget* c = Widget(client);
  EXPECT_EQ(c->geometry().top(), Bar()->geometry().bottom() + 1);
  EXPECT_EQ(c->geometry().bottom(), w->height() - 1);
  EXPECT_EQ(c->width(), w->width());
}

TEST_F(FrameTest, MenuOpensWithInitMenuAndItemsPostCommands) {
  QMenu* file = PullDown(0);
  file->popup(Widget(frame)->mapToGlobal(QPoint(0, Bar()->height())));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  auto inits = LogOf(WM_INITMENU);
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].mp1, IDM_FILE);
  HWND hwndMenu = inits[0].mp2;
  EXPECT_EQ(Widget(hwndMenu), file);
  // The handler of WM_INITMENU disables an item of the opened pull-down.
  EXPECT_TRUE(WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(IDM_OPEN, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)));
  EXPECT_FALSE(file->actions()[0]->isEnabled());
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_OPEN, TRUE), MPFROMSHORT(MIA_DISABLED))),
            MIA_DISABLED);
  ASSERT_TRUE(Widget(frame)->grab().save(QString::fromStdString(ScreenshotPath("pm_test_frame"))));
  {
    // The frame with its pull-down open, composed as the screen would show it.
    QImage shot = Widget(frame)->grab().toImage();
    QPainter p(&shot);
    p.drawPixmap(file->pos() - Widget(frame)->mapToGlobal(QPoint(0, 0)), file->grab());
    p.end();
    ASSERT_TRUE(shot.save(QString::fromStdString(ScreenshotPath("pm_test_frame_menu"))));
  }
  // A disabled item cannot be chosen; an enabled one posts WM_COMMAND to the frame, which hands it to the client.
  file->actions()[0]->trigger();
  file->actions()[2]->trigger();
  file->hide();
  EXPECT_TRUE(Commands().empty()) << "posted, not sent";
  ASSERT_TRUE(PumpUntil([&] { return !Commands().empty(); }));
  Pump(20);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0].hwnd, client);
  EXPECT_EQ(Commands()[0].mp1, IDM_EXIT);
  EXPECT_EQ(SHORT1FROMMP((MPARAM)(uintptr_t)Commands()[0].mp2), CMDSRC_MENU);
  // Re-enabled through the action bar, which searches its pull-downs.
  HWND bar = WinWindowFromID(frame, FID_MENU);
  EXPECT_TRUE(WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(IDM_OPEN, TRUE), MPFROM2SHORT(MIA_DISABLED, 0)));
  EXPECT_TRUE(file->actions()[0]->isEnabled());
}

// Opening a pull-down, moving onto an item and choosing it with Enter: PM's messages in PM's
// order, the command posted last with the keyboard as its source.
TEST_F(FrameTest, ChoosingAnItemSendsTheMenuMessagesInOrder) {
  QMenu* file = PullDown(0);
  file->popup(Widget(frame)->mapToGlobal(QPoint(0, Bar()->height())));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  file->setActiveAction(file->actions()[0]);
  QTest::keyClick(file, Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return !Commands().empty(); }));
  Pump(20);
  std::vector<Msg> seen;
  for (const Msg& m : Log())
    if (m.msg != WM_CLOSE && m.msg != WM_HELP) seen.push_back(m);
  const HWND hwndFile = WinWindowFromID(WinWindowFromID(frame, FID_MENU), IDM_FILE);
  struct Expected {
    ULONG msg, mp1, mp2;
  } expected[] = {
      {WM_INITMENU, IDM_FILE, hwndFile},
      {WM_MENUSELECT, IDM_OPEN, hwndFile},
      {WM_MENUSELECT, IDM_OPEN | (TRUE << 16), hwndFile},
      {WM_MENUEND, IDM_FILE, hwndFile},
      {WM_COMMAND, IDM_OPEN, CMDSRC_MENU},  // fPointer FALSE: by the keyboard
  };
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].msg, expected[i].msg) << i;
    EXPECT_EQ(seen[i].mp1, expected[i].mp1) << i;
    EXPECT_EQ(seen[i].mp2, expected[i].mp2) << i;
  }
  // Left with Esc: the menu ends, nothing is chosen.
  Log().clear();
  file->popup(Widget(frame)->mapToGlobal(QPoint(0, Bar()->height())));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  QTest::keyClick(file, Qt::Key_Escape);
  ASSERT_TRUE(PumpUntil([&] { return !LogOf(WM_MENUEND).empty(); }));
  Pump(20);
  EXPECT_EQ(LogOf(WM_MENUEND).size(), 1u);
  EXPECT_TRUE(Commands().empty());
}

// The action bar shows what the program does to its items after the frame was made.
TEST_F(FrameTest, ItemsChangedAtRunTimeShowInTheActionBar) {
  HWND bar = WinWindowFromID(frame, FID_MENU);
  HWND sub = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 500, nullptr, nullptr);
  ASSERT_NE(sub, NULLHANDLE);
  MENUITEM redo = {MIT_END, MIS_TEXT, 0, 501, NULLHANDLE, 0};
  WinSendMsg(sub, MM_INSERTITEM, MPFROMP(&redo), MPFROMP("~Redo"));
  MENUITEM edit = {1, MIS_TEXT | MIS_SUBMENU, 0, 500, sub, 0};
  ASSERT_EQ(SHORT1FROMMR(WinSendMsg(bar, MM_INSERTITEM, MPFROMP(&edit), MPFROMP("~Edit"))), 1);
  WinSendMsg(bar, MM_DELETEITEM, MPFROM2SHORT(IDM_TOOLS, FALSE), MPVOID);
  MENUITEM undo = {0, MIS_TEXT, MIA_CHECKED, 502, NULLHANDLE, 0};
  WinSendMsg(sub, MM_INSERTITEM, MPFROMP(&undo), MPFROMP("~Undo"));
  WinSendMsg(bar, MM_SETITEMTEXT, MPFROMSHORT(IDM_HELP), MPFROMP("~Info"));
  QStringList shown;
  for (QAction* a : Bar()->actions()) shown << a->text();
  EXPECT_EQ(shown, QStringList({"&File", "&Edit", "&Info"}));
  QMenu* editMenu = PullDown(1);
  ASSERT_NE(editMenu, nullptr);
  ASSERT_EQ(editMenu->actions().size(), 2);
  EXPECT_EQ(editMenu->actions()[0]->text(), "&Undo");
  EXPECT_TRUE(editMenu->actions()[0]->isChecked());
  EXPECT_EQ(Widget(sub), editMenu);
  // Its items choose as the resource's do, and a pull-down keeps its own changes.
  Log().clear();
  editMenu->actions()[1]->trigger();
  ASSERT_TRUE(PumpUntil([&] { return !Commands().empty(); }));
  EXPECT_EQ(Commands()[0].mp1, 501u);
  WinSendMsg(bar, MM_DELETEITEM, MPFROM2SHORT(502, TRUE), MPVOID);
  ASSERT_EQ(editMenu->actions().size(), 1);
  EXPECT_EQ(editMenu->actions()[0]->text(), "&Redo");
  // Deleting the submenu's item takes its window and its menu.
  QPointer<QMenu> gone = editMenu;
  WinSendMsg(bar, MM_DELETEITEM, MPFROM2SHORT(500, FALSE), MPVOID);
  EXPECT_FALSE(WinIsWindow(Anchor(), sub));
  ASSERT_TRUE(PumpUntil([&] { return gone.isNull(); }));
  EXPECT_EQ(Bar()->actions().size(), 2);
  // The bar's height still leaves the client below it.
  EXPECT_EQ(Widget(client)->geometry().top(), Bar()->geometry().bottom() + 1);
}

// Shift+Esc pops up the system menu from the core's items; Close there asks the client.
TEST_F(FrameTest, TheSystemMenuPopsUpFromTheKeyboardAndSendsWindowCommands) {
  HWND sysmenu = WinWindowFromID(frame, FID_SYSMENU);
  MENUITEM about = {MIT_END, MIS_TEXT, 0, 0x777, NULLHANDLE, 0};
  WinSendMsg(WinWindowFromID(sysmenu, SC_SYSMENU), MM_INSERTITEM, MPFROMP(&about), MPFROMP("~About"));
  while (QWidget* open = QApplication::activePopupWidget()) open->close();
  QTest::keyClick(Widget(frame), Qt::Key_Escape, Qt::ShiftModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "os2.sysmenu");
  QStringList shown;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) shown << a->text().section('\t', 0, 0);
  EXPECT_EQ(shown, QStringList({"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "&Close", "Window li&st",
                                "&About"}));
  ASSERT_EQ(LogOf(WM_INITMENU).size(), 1u);
  EXPECT_EQ(LogOf(WM_INITMENU)[0].mp1, ULONG(SC_SYSMENU));
  QAction* close = nullptr;
  for (QAction* a : menu->actions())
    if (a->property("os2.id").toUInt() == SC_CLOSE) close = a;
  ASSERT_NE(close, nullptr);
  menu->hide();
  close->trigger();
  ASSERT_TRUE(PumpUntil([&] { return !LogOf(WM_CLOSE).empty(); }));
  EXPECT_EQ(LogOf(WM_CLOSE)[0].hwnd, client);
  EXPECT_EQ(LogOf(WM_MENUEND).size(), 1u);
  // The client's default WM_CLOSE asked the loop to end: not this test's loop.
  QMSG quit;
  EXPECT_TRUE(WinPeekMsg(Anchor(), &quit, NULLHANDLE, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A menu loaded for the client pops up where the program asks, over the client.
TEST_F(FrameTest, APopupMenuShowsOverItsWindowAndPostsToItsOwner) {
  while (QWidget* open = QApplication::activePopupWidget()) open->close();
  HWND popup = WinLoadMenu(client, Module(), kFrameRes);
  ASSERT_NE(popup, NULLHANDLE);
  ASSERT_TRUE(WinPopupMenu(client, client, popup, 10, 20, IDM_TOOLS, PU_POSITIONONITEM | PU_MOUSEBUTTON1));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "os2.popup");
  ASSERT_EQ(menu->actions().size(), 3);
  const QPoint expected = Widget(client)->mapToGlobal(QPoint(10, Widget(client)->height() - 20));
  const QRect item = menu->actionGeometry(menu->actions()[1]).translated(menu->pos());
  EXPECT_TRUE(item.adjusted(-2, -2, 2, 2).contains(expected)) << "the item at the point, y up from the client's bottom";
  QMenu* tools = menu->actions()[1]->menu();
  ASSERT_NE(tools, nullptr);
  Log().clear();
  tools->actions()[0]->trigger();
  menu->close();
  ASSERT_TRUE(PumpUntil([&] { return !Commands().empty(); }));
  EXPECT_EQ(Commands()[0].mp1, IDM_GENERATE);
  EXPECT_EQ(Commands()[0].hwnd, client);
  WinDestroyWindow(popup);
}

// The icon the frame loaded is freed with it; one the program gave it stays the program's.
TEST(FrameIcons, AFrameFreesTheIconItLoadedAndNoneItWasGiven) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_ICON, (USHORT)Module(), kFrameRes};
  HWND first = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, HWND_DESKTOP, HWND_TOP, 1, &fcd, nullptr);
  auto loaded = HPOINTER(LONGFROMMR(WinSendMsg(first, WM_QUERYICON, MPVOID, MPVOID)));
  ASSERT_NE(loaded, NULLHANDLE);
  WinDestroyWindow(first);
  EXPECT_FALSE(WinDestroyPointer(loaded)) << "already freed with its frame";

  HWND second = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", 0, 0, 0, 0, 0, HWND_DESKTOP, HWND_TOP, 1, &fcd, nullptr);
  auto own = HPOINTER(LONGFROMMR(WinSendMsg(second, WM_QUERYICON, MPVOID, MPVOID)));
  HPOINTER given = WinLoadPointer(HWND_DESKTOP, Module(), kFrameRes);
  ASSERT_NE(given, NULLHANDLE);
  EXPECT_TRUE(WinSendMsg(second, WM_SETICON, MPFROMLONG(given), MPVOID));
  WinDestroyWindow(second);
  EXPECT_FALSE(WinDestroyPointer(own));
  EXPECT_TRUE(WinDestroyPointer(given)) << "the program's to free";
  EXPECT_FALSE(WinDestroyPointer(WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE)));
}

TEST_F(FrameTest, AcceleratorsPostCommands) {
  struct { int key; Qt::KeyboardModifiers mods; ULONG cmd; } table[] = {
      {Qt::Key_G, Qt::AltModifier, IDM_GENERATE},
      {Qt::Key_F3, Qt::NoModifier, IDM_EXIT},
  };
  for (auto& row : table) {
    Log().clear();
    QTest::keyClick(Widget(frame), Qt::Key(row.key), row.mods);
    ASSERT_TRUE(PumpUntil([&] { return !Commands().empty(); })) << row.cmd;
    EXPECT_EQ(Commands()[0].mp1, row.cmd);
    EXPECT_EQ(SHORT1FROMMP((MPARAM)(uintptr_t)Commands()[0].mp2), CMDSRC_ACCELERATOR);
  }
  Log().clear();
  QTest::keyClick(Widget(frame), Qt::Key_G);
  Pump(20);
  EXPECT_TRUE(Commands().empty()) << "g without Alt is no accelerator";
}

// The keyboard comes back to the frame when a modal dialog it opened ends: the next key a user
// types (to whatever has Qt's focus, or the active window) reaches the frame's accelerators.
TEST_F(FrameTest, AfterAModalDialogTheKeysAreTheFramesAgain) {
  auto keyTarget = [] { return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(); };
  QTimer::singleShot(100, [&] {
    ASSERT_TRUE(PumpUntil([&] { return keyTarget() && keyTarget()->window() != Widget(frame); }));
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
  });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, client, WinDefDlgProc, Module(), kDlgPlain, nullptr), ULONG(DID_CANCEL));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
  ASSERT_TRUE(PumpUntil([&] { return keyTarget() && keyTarget()->window() == Widget(frame); }));
  Log().clear();
  QTest::keyClick(keyTarget(), Qt::Key_F3);
  ASSERT_TRUE(PumpUntil([&] { return !Commands().empty(); }));
  EXPECT_EQ(Commands()[0].mp1, IDM_EXIT);
}

HelpRequest menuHelp{};
BOOL RecordMenuHelp(const HelpRequest& r) {
  menuHelp = r;
  return TRUE;
}

TEST_F(FrameTest, F10GoesToTheActionBar) {
  QTest::keyClick(Widget(frame), Qt::Key_F10);
  EXPECT_EQ(Bar()->activeAction(), Bar()->actions().at(0));
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  // Alt pressed and let go alone does the same, as in PM.
  Bar()->setActiveAction(nullptr);
  QTest::keyPress(Widget(frame), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(Widget(frame), Qt::Key_Alt);
  EXPECT_EQ(Bar()->activeAction(), Bar()->actions().at(0));
  QTest::keyClick(Widget(frame), Qt::Key_Escape);
  // And the program's MM_STARTMENUMODE.
  Bar()->setActiveAction(nullptr);
  EXPECT_TRUE(WinSendMsg(WinWindowFromID(frame, FID_MENU), MM_STARTMENUMODE, MPFROM2SHORT(FALSE, FALSE), MPVOID));
  EXPECT_EQ(Bar()->activeAction(), Bar()->actions().at(0));
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  Bar()->setActiveAction(nullptr);
}

TEST_F(FrameTest, F1OverAHighlightedMenuItemAsksTheHelpHook) {
  LxSetHelpHandler(RecordMenuHelp);
  menuHelp = {};
  QMenu* help = PullDown(2);
  help->popup(Widget(frame)->mapToGlobal(QPoint(0, Bar()->height())));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  help->setActiveAction(help->actions()[0]);
  QTest::keyClick(help, Qt::Key_F1);
  EXPECT_TRUE(menuHelp.fMenu);
  EXPECT_EQ(menuHelp.idItem, IDM_HELPINDEX);
  EXPECT_EQ(menuHelp.hwndActive, frame);
  EXPECT_EQ(menuHelp.idWindow, 1u);
  help->hide();
}

TEST_F(FrameTest, PaintingUsesPmCoordinatesAndResizeRepaintsAll) {
  QWidget* c = Widget(client);
  Pump(20);
  QImage img = c->grab().toImage();
  EXPECT_GT(paints, 0);
  // Text at y = 5 from the bottom: dark pixels near the bottom edge, none near the top.
  auto darkIn = [&](const QImage& im, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 120 && x < im.width(); ++x)
        if (im.pixelColor(x, y).lightness() < 60) ++n;
    return n;
  };
  EXPECT_GT(darkIn(img, img.height() - 30, img.height()), 20);
  EXPECT_EQ(darkIn(img, 0, 30), 0);
  int before = paints;
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 500, 300, SWP_SIZE);
  Pump(30);
  img = c->grab().toImage();
  EXPECT_GT(paints, before) << "CS_SIZEREDRAW repaints after a resize";
  EXPECT_GT(darkIn(img, img.height() - 30, img.height()), 20) << "the text stays at the lower left";
}

TEST_F(FrameTest, PositionRoundTripsWithoutDriftAndStaysReachable) {
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(frame, &swp));
  EXPECT_EQ(swp.x, 40);
  EXPECT_EQ(swp.y, 60);
  EXPECT_EQ(swp.cx, 420);
  EXPECT_EQ(swp.cy, 260);
  for (int i = 0; i < 3; ++i) {
    WinSetWindowPos(frame, HWND_TOP, swp.x, swp.y, swp.cx, swp.cy, SWP_SIZE | SWP_MOVE);
    SWP again;
    WinQueryWindowPos(frame, &again);
    EXPECT_EQ(again.x, swp.x);
    EXPECT_EQ(again.y, swp.y);
    EXPECT_EQ(again.cx, swp.cx);
    EXPECT_EQ(again.cy, swp.cy);
  }
  // Far off the screen: pulled back so that the window can still be reached.
  WinSetWindowPos(frame, HWND_TOP, 100000, -100000, 420, 260, SWP_MOVE);
  WinQueryWindowPos(frame, &swp);
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_LT(swp.x, screen.width());
  EXPECT_LT(swp.y + swp.cy, screen.height() + 1);
  EXPECT_GT(swp.y + swp.cy, 0);
  RECTL rcl;
  WinQueryWindowRect(frame, &rcl);
  EXPECT_EQ(rcl.xRight, 420);
  EXPECT_EQ(rcl.yTop, 260);
}

TEST_F(FrameTest, CloseFromTheSystemMenuEndsTheMessageLoop) {
  Widget(frame)->close();
  QMSG qmsg;
  int dispatched = 0;
  while (WinGetMsg(Anchor(), &qmsg, NULLHANDLE, 0, 0)) {
    WinDispatchMsg(Anchor(), &qmsg);
    ASSERT_LT(++dispatched, 1000);
  }
  EXPECT_EQ(qmsg.msg, (ULONG)WM_QUIT);
  ASSERT_EQ(LogOf(WM_CLOSE).size(), 1u);
  EXPECT_EQ(LogOf(WM_CLOSE)[0].hwnd, client);
  EXPECT_TRUE(Widget(frame)->isVisible()) << "the program decides what closing means";
}

TEST(Resources, StringsAreCutAtACharacterBoundary) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  char buf[64];
  EXPECT_EQ(WinLoadString(Anchor(), Module(), 1, sizeof buf, buf), 10);
  EXPECT_STREQ(buf, "Plain text");
  EXPECT_EQ(WinLoadString(Anchor(), Module(), 1, 6, buf), 5);
  EXPECT_STREQ(buf, "Plain");
  // "Grüße": the ü takes two bytes; a limit that would split it stops before it.
  EXPECT_EQ(WinLoadString(Anchor(), Module(), 2, 4, buf), 2);
  EXPECT_STREQ(buf, "Gr");
  EXPECT_EQ(WinLoadString(Anchor(), Module(), 99, sizeof buf, buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(WinLoadString(Anchor(), NULLHANDLE + 4242, 1, sizeof buf, buf), 0);
}

TEST(Pointers, WaitPointerIsTheOverrideCursorUntilTheArrow) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  ASSERT_NE(wait, arrow);
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, wait));
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  WinSetPointer(HWND_DESKTOP, wait);  // twice, restored once
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, arrow));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
}

// Object windows and the order of messages.
std::vector<std::pair<ULONG, uintptr_t>> received;
MRESULT EXPENTRY ObjectProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg >= WM_USER) {
    received.emplace_back(msg, (uintptr_t)mp1);
    return (MRESULT)(uintptr_t)(msg + 1);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Messages, SentRunsAtOncePostedWaitsForTheLoopInOrder) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  ASSERT_TRUE(WinRegisterClass(Anchor(), "PMTESTOBJECT", ObjectProc, 0, 0));
  HWND owner = WinCreateWindow(HWND_OBJECT, "PMTESTOBJECT", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  HWND obj = WinCreateWindow(HWND_OBJECT, "PMTESTOBJECT", "", 0, 0, 0, 0, 0, owner, HWND_TOP, 7, nullptr, nullptr);
  ASSERT_NE(obj, NULLHANDLE);
  EXPECT_EQ(WinQueryWindow(obj, QW_OWNER), owner);
  EXPECT_EQ(WinQueryWindow(obj, QW_PARENT), HWND_OBJECT);
  EXPECT_EQ(os2pm::WidgetFromHwnd(obj), nullptr);
  received.clear();
  WinPostMsg(obj, WM_USER + 1, MPFROMLONG(1), MPVOID);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(obj, WM_USER + 2, MPFROMLONG(2), MPVOID)), (ULONG)WM_USER + 3);
  WinPostMsg(obj, WM_USER + 3, MPFROMLONG(3), MPVOID);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, (ULONG)WM_USER + 2);
  WinPostMsg(owner, WM_QUIT, MPVOID, MPVOID);
  QMSG qmsg;
  while (WinGetMsg(Anchor(), &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(Anchor(), &qmsg);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1].second, 1u);
  EXPECT_EQ(received[2].second, 3u);
  // A destroyed window takes no more posts, and what was queued for it is dropped.
  WinPostMsg(obj, WM_USER + 9, MPVOID, MPVOID);
  EXPECT_TRUE(WinDestroyWindow(owner));
  EXPECT_FALSE(WinIsWindow(Anchor(), obj)) << "owned windows go with their owner";
  EXPECT_FALSE(WinPostMsg(obj, WM_USER, MPVOID, MPVOID));
  Pump(20);
  EXPECT_EQ(received.size(), 3u);
}

// A worker posting 100,000 messages a second while the loop runs and dialogs open over it.
constexpr uintptr_t kPosts = 200000;
std::atomic<HWND> dialog1{NULLHANDLE}, dialog2{NULLHANDLE};
uintptr_t nextExpected = 0;
bool outOfOrder = false;
uintptr_t receivedDuringDialogs = 0;
int dialogsOpen = 0;

MRESULT EXPENTRY NestedDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      if (!dialog1) {
        dialog1 = hwnd;
        WinPostMsg(hwnd, WM_USER + 50, MPVOID, MPVOID);
      } else {
        dialog2 = hwnd;
      }
      ++dialogsOpen;
      return (MRESULT)FALSE;
    case WM_USER + 50:
      // A dialog opened from inside a dialog.
      WinDlgBox(HWND_DESKTOP, hwnd, NestedDlgProc, Module(), kDlgPlain, nullptr);
      WinDismissDlg(hwnd, 1);
      return 0;
    case WM_COMMAND:
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY CountingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER + 1) {
    uintptr_t n = (uintptr_t)mp1;
    if (n != nextExpected) outOfOrder = true;
    nextExpected = n + 1;
    if (dialogsOpen == 2) ++receivedDuringDialogs;
    if (n == 1000) {
      // Open the dialogs in the middle of the stream; they stay up until the stream ends.
      WinDlgBox(HWND_DESKTOP, hwnd, NestedDlgProc, Module(), kDlgControls, nullptr);
    }
    if (n == kPosts - 1) {
      if (dialog2) WinDismissDlg(dialog2, 2);
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    }
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Messages, WorkerPostsAreAllDeliveredInOrderAlsoUnderNestedDialogs) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  ASSERT_TRUE(WinRegisterClass(Anchor(), "PMTESTCOUNTER", CountingProc, 0, 0));
  HWND target = WinCreateWindow(HWND_OBJECT, "PMTESTCOUNTER", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  ASSERT_NE(target, NULLHANDLE);
  std::atomic<bool> allPosted{true};
  std::thread worker([&] {
    // 100,000 a second: 100 messages every millisecond.
    auto start = std::chrono::steady_clock::now();
    for (uintptr_t i = 0; i < kPosts; ++i) {
      if (!WinPostMsg(target, WM_USER + 1, (MPARAM)i, MPVOID)) allPosted = false;
      if (i % 100 == 99) std::this_thread::sleep_until(start + std::chrono::microseconds(10 * (i + 1)));
    }
  });
  QMSG qmsg;
  while (WinGetMsg(Anchor(), &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(Anchor(), &qmsg);
  worker.join();
  EXPECT_TRUE(allPosted);
  EXPECT_FALSE(outOfOrder);
  EXPECT_EQ(nextExpected, kPosts);
  EXPECT_EQ(dialogsOpen, 2);
  EXPECT_GT(receivedDuringDialogs, kPosts / 2) << "the nested dialog's loop kept handling posts";
  WinDestroyWindow(target);
}

}  // namespace

namespace {

TEST(Classes, RegistrationFailsWhenAskedToAndForBadArguments) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  ASSERT_EQ(LxSetFault("WinRegisterClass", 1, 0), 0u);
  EXPECT_FALSE(WinRegisterClass(Anchor(), "PMTESTFAULT", WinDefWindowProc, 0, 0));
  EXPECT_TRUE(WinRegisterClass(Anchor(), "PMTESTFAULT", WinDefWindowProc, 0, 0)) << "only the nth call fails";
  EXPECT_FALSE(WinRegisterClass(Anchor(), WC_BUTTON, WinDefWindowProc, 0, 0));
  EXPECT_FALSE(WinRegisterClass(Anchor(), "PMTESTNOPROC", nullptr, 0, 0));
  EXPECT_EQ(WinCreateWindow(HWND_OBJECT, "PMTESTUNKNOWN", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr),
            NULLHANDLE);
  LxClearFaults();
}

}  // namespace

namespace {

// A flood of posts to a dialog that updates a number and redraws a bar for each, as a
// job dialog does: everything arrives in order, and Qt repaints while the backlog lasts.
constexpr uintptr_t kFlood = 200000;
uintptr_t floodNext = 0;
bool floodOutOfOrder = false;
std::thread floodWorker;

MRESULT EXPENTRY FloodDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      floodWorker = std::thread([hwnd] {
        for (uintptr_t i = 0; i < kFlood; ++i) WinPostMsg(hwnd, WM_USER + 1, (MPARAM)i, MPVOID);
        WinPostMsg(hwnd, WM_USER + 2, MPVOID, MPVOID);
      });
      return (MRESULT)FALSE;
    case WM_USER + 1: {
      uintptr_t n = (uintptr_t)mp1;
      if (n != floodNext) floodOutOfOrder = true;
      floodNext = n + 1;
      WinSetDlgItemShort(hwnd, ID_LABEL, (USHORT)(n * 100 / kFlood), FALSE);
      HWND bar = WinWindowFromID(hwnd, ID_BAR);
      RECTL rcl;
      WinQueryWindowRect(bar, &rcl);
      HPS hps = WinGetPS(bar);
      WinDrawBorder(hps, &rcl, 1, 1, SYSCLR_BUTTONDARK, SYSCLR_BUTTONMIDDLE, DB_RAISED);
      WinInflateRect(0, &rcl, -1, -1);
      rcl.xRight = rcl.xLeft + (LONG)((rcl.xRight - rcl.xLeft) * n / kFlood);
      WinFillRect(hps, &rcl, SYSCLR_ACTIVETITLE);
      WinReleasePS(hps);
      return 0;
    }
    case WM_USER + 2:
      WinDismissDlg(hwnd, 7);
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class PaintCounter : public QObject {
 public:
  int duringBacklog = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && os2pmq::PendingCount() > 1000) ++duringBacklog;
    return false;
  }
};

TEST(Messages, FloodOfPostsKeepsOrderAndLetsQtRepaint) {
  ASSERT_NE(Anchor(), NULLHANDLE);
  PaintCounter counter;
  // Install the counter on the bar as soon as the dialog exists.
  QTimer hook;
  QObject::connect(&hook, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->property("os2.dialog").toBool())
        if (HWND dlg = os2pm::HwndFromWidget(top); dlg && Item(dlg, ID_BAR) && !Item(dlg, ID_BAR)->property("counted").toBool()) {
          Item(dlg, ID_BAR)->installEventFilter(&counter);
          Item(dlg, ID_BAR)->setProperty("counted", true);
        }
  });
  hook.start(1);
  ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, FloodDlgProc, Module(), kDlgControls, nullptr);
  floodWorker.join();
  EXPECT_EQ(result, 7u);
  EXPECT_FALSE(floodOutOfOrder);
  EXPECT_EQ(floodNext, kFlood);
  EXPECT_GE(counter.duringBacklog, 2) << "batches are capped in time so that Qt repaints meanwhile";
}

}  // namespace
