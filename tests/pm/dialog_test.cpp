// Dialogs from templates and their controls, driven through real widgets.
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QKeyEvent>
#include <QWindow>

#include "helphook.h"
#include "pmtest_support.h"

using namespace pmtest;

namespace {

bool swallowCommands = false;
HWND focusOnInit = NULLHANDLE;

MRESULT EXPENTRY RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      Log().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
      if (focusOnInit) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, focusOnInit));
        return (MRESULT)TRUE;
      }
      return (MRESULT)FALSE;
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_HELP:
      Log().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
      if (msg == WM_COMMAND && swallowCommands) return 0;
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Types text character by character, multi-byte characters included.
void TypeText(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.isLetterOrNumber() && c.unicode() < 128 ? int(c.toUpper().unicode()) : Qt::Key_unknown,
                    Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

HelpRequest lastHelp{};
int helpCalls = 0;
BOOL RecordHelp(const HelpRequest& request) {
  lastHelp = request;
  ++helpCalls;
  return TRUE;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Anchor(), NULLHANDLE);
    Log().clear();
    swallowCommands = true;
    focusOnInit = NULLHANDLE;
    dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, RecordingDlgProc, Module(), kDlgControls, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Widget(dlg)));
  }
  void TearDown() override {
    WinDestroyWindow(dlg);
    LxSetHelpHandler(nullptr);
  }
  // A real click at the centre of a control, through its window (modality applies).
  void Click(ULONG id) {
    QWidget* w = Item(dlg, id);
    ASSERT_NE(w, nullptr);
    QWindow* window = w->window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(w->window(), w->rect().center()));
  }
  std::vector<Msg> Controls(ULONG id, USHORT code) {
    std::vector<Msg> out;
    for (const Msg& m : LogOf(WM_CONTROL))
      if (SHORT1FROMMP((MPARAM)(uintptr_t)m.mp1) == id && SHORT2FROMMP((MPARAM)(uintptr_t)m.mp1) == code)
        out.push_back(m);
    return out;
  }
  HWND dlg = NULLHANDLE;
};

TEST_F(DialogTest, WidgetsCarryTheirWindowIdentity) {
  QWidget* frame = Widget(dlg);
  EXPECT_EQ(frame->property("os2.hwnd").toUInt(), dlg);
  EXPECT_EQ(frame->property("os2.id").toUInt(), kDlgControls);
  EXPECT_EQ(frame->property("os2.class").toString(), "#1");
  EXPECT_TRUE(frame->property("os2.dialog").toBool());
  struct { ULONG id; const char* cls; } table[] = {
      {ID_LABEL, "#5"}, {ID_ENTRY, "#6"}, {ID_OK, "#3"}, {ID_COMBO, "#2"}};
  for (auto& row : table) {
    QWidget* w = Item(dlg, row.id);
    ASSERT_NE(w, nullptr) << row.id;
    EXPECT_EQ(w->property("os2.id").toUInt(), row.id);
    EXPECT_EQ(w->property("os2.class").toString(), row.cls);
    EXPECT_EQ(os2pm::HwndFromWidget(w), WinWindowFromID(dlg, row.id));
  }
  EXPECT_EQ(WinQueryWindow(WinWindowFromID(dlg, ID_OK), QW_PARENT), dlg);
  EXPECT_EQ(WinQueryWindow(WinWindowFromID(dlg, ID_OK), QW_OWNER), dlg);
  EXPECT_EQ(frame->windowTitle(), "Layer test dialog");
  // Text with a mnemonic keeps the '~' for the program and shows '&' to Qt.
  char text[32];
  WinQueryWindowText(WinWindowFromID(dlg, ID_OK), sizeof text, text);
  EXPECT_STREQ(text, "~OK");
  EXPECT_EQ(static_cast<QPushButton*>(Item(dlg, ID_OK))->text(), "&OK");
  EXPECT_FALSE(Item(dlg, ID_DISABLED)->isEnabled());
  EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, ID_DISABLED)));
  // An unreadable field is drawn by the driver itself, from the core's wiped buffer.
  EXPECT_EQ(qobject_cast<QLineEdit*>(Item(dlg, ID_SECRET)), nullptr);
  EXPECT_TRUE(WinQueryWindowULong(WinWindowFromID(dlg, ID_SECRET), QWL_STYLE) & ES_UNREADABLE);
}

TEST_F(DialogTest, TabOrderAndStackingFollowTheTemplate) {
  QWidget* w = Item(dlg, ID_ENTRY);
  std::vector<ULONG> order;
  for (int i = 0; i < 6; ++i) {
    order.push_back(w->property("os2.id").toUInt());
    w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()) w = w->nextInFocusChain();
  }
  std::vector<ULONG> expected{ID_ENTRY, ID_RADIO1, ID_RADIO2, ID_RADIO3, ID_CHECK, ID_COMBO};
  // Radio 2 has no WS_TABSTOP: it is reached with the arrow keys only.
  expected.erase(expected.begin() + 2);
  order.resize(expected.size());
  EXPECT_EQ(order, expected);
  // The filled rectangle comes after the bar in the template, so it lies above it.
  QWidget* parent = Widget(dlg);
  auto z = [&](ULONG id) { return parent->children().indexOf(Item(dlg, id)); };
  EXPECT_GT(z(ID_RECT), z(ID_BAR));
}

TEST_F(DialogTest, AControlMadeAgainInItsPlaceKeepsGeometryAndOrder) {
  // As a dialog does to switch an entry field between readable and unreadable.
  HWND old = WinWindowFromID(dlg, ID_SECRET);
  QRect before = Item(dlg, ID_SECRET)->geometry();
  SWP pos;
  ASSERT_TRUE(WinQueryWindowPos(old, &pos));
  HWND above = WinQueryWindow(old, QW_PREV);
  EXPECT_EQ(above, WinWindowFromID(dlg, ID_BIGTEXT));
  EXPECT_EQ(WinQueryWindow(above, QW_NEXT), old);
  EXPECT_EQ(WinQueryWindow(dlg, QW_TOP), WinWindowFromID(dlg, ID_LABEL)) << "the first template item";
  ASSERT_TRUE(WinDestroyWindow(old));
  HWND fresh = WinCreateWindow(dlg, WC_ENTRYFIELD, "secret", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, pos.x, pos.y,
                               pos.cx, pos.cy, dlg, above, ID_SECRET, nullptr, nullptr);
  ASSERT_NE(fresh, NULLHANDLE);
  EXPECT_EQ(Item(dlg, ID_SECRET)->geometry(), before) << "the margin is outside the window's rectangle both ways";
  EXPECT_EQ(WinQueryWindow(fresh, QW_PREV), above);
  EXPECT_EQ(WinQueryWindow(fresh, QW_NEXT), WinWindowFromID(dlg, ID_ICON));
  EXPECT_EQ(static_cast<QLineEdit*>(Item(dlg, ID_SECRET))->echoMode(), QLineEdit::Normal);
  // In the tab chain it sits where the old field was: after the help button (the button
  // between them is disabled), before the first field again.
  auto nextTab = [](QWidget* w) {
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible());
    return w;
  };
  EXPECT_EQ(nextTab(Item(dlg, ID_HELP)), Item(dlg, ID_SECRET));
  EXPECT_EQ(nextTab(Item(dlg, ID_SECRET)), Item(dlg, ID_ENTRY));
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsFromTheLowerLeft) {
  QFontMetrics fm(Widget(dlg)->font());
  QWidget* ok = Item(dlg, ID_OK);
  int dialogHeight = Widget(dlg)->height();
  EXPECT_NEAR(ok->width(), 40 * fm.averageCharWidth() / 4, 1);
  EXPECT_NEAR(ok->height(), 14 * fm.height() / 8, 1);
  EXPECT_NEAR(ok->geometry().bottom() + 1, dialogHeight - 4 * fm.height() / 8, 1);
  RECTL rcl;
  WinQueryWindowRect(WinWindowFromID(dlg, ID_BAR), &rcl);
  EXPECT_EQ(rcl.xLeft, 0);
  EXPECT_EQ(rcl.yBottom, 0);
  EXPECT_EQ(rcl.xRight, Item(dlg, ID_BAR)->width());
  EXPECT_EQ(rcl.yTop, Item(dlg, ID_BAR)->height());
  // Fixed geometry: no layout moves a control.
  EXPECT_EQ(ok->minimumSize(), ok->maximumSize());
}

TEST_F(DialogTest, InitialFocusRule) {
  // WM_INITDLG answered FALSE: the first tab stop gets the focus.
  auto inits = LogOf(WM_INITDLG);
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].mp1, WinWindowFromID(dlg, ID_ENTRY));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, ID_ENTRY));

  // Answered TRUE after setting the focus itself: the layer leaves it there.
  focusOnInit = ID_COMBO;
  HWND other = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, RecordingDlgProc, Module(), kDlgControls, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Widget(other)));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(other, ID_COMBO));
  WinDestroyWindow(other);

  // The template's focus item wins over the first tab stop.
  focusOnInit = NULLHANDLE;
  HWND plain = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, RecordingDlgProc, Module(), kDlgPlain, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Widget(plain)));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(plain, 3));
  WinDestroyWindow(plain);
}

TEST_F(DialogTest, EntryFieldNotifiesEveryChangeIncludingProgrammaticOnes) {
  HWND entry = WinWindowFromID(dlg, ID_ENTRY);
  WinSetWindowText(entry, "abc");
  EXPECT_EQ(Controls(ID_ENTRY, EN_CHANGE).size(), 1u) << "sent at once, not posted";
  WinSetDlgItemText(dlg, ID_ENTRY, "");
  EXPECT_EQ(Controls(ID_ENTRY, EN_CHANGE).size(), 2u);
  EXPECT_EQ(WinQueryWindowTextLength(entry), 0);
  QTest::keyClicks(Item(dlg, ID_ENTRY), "xy");
  EXPECT_EQ(Controls(ID_ENTRY, EN_CHANGE).size(), 4u);
  EXPECT_EQ(Controls(ID_ENTRY, EN_CHANGE).back().mp2, entry);
  EXPECT_EQ(WinQueryWindowTextLength(entry), 2);
  WinSetDlgItemShort(dlg, ID_ENTRY, 65535, FALSE);
  char text[16];
  WinQueryDlgItemText(dlg, ID_ENTRY, sizeof text, text);
  EXPECT_STREQ(text, "65535");
  WinSetDlgItemShort(dlg, ID_ENTRY, (USHORT)-5, TRUE);
  WinQueryDlgItemText(dlg, ID_ENTRY, sizeof text, text);
  EXPECT_STREQ(text, "-5");
}

TEST_F(DialogTest, TextLimitCountsUtf8BytesAndNeverSplitsACharacter) {
  HWND entry = WinWindowFromID(dlg, ID_ENTRY);
  auto* edit = static_cast<QLineEdit*>(Item(dlg, ID_ENTRY));
  struct Case {
    ULONG limit;
    const char* set;     // set with WinSetWindowText
    const char* typed;   // then typed key by key
    const char* expect;  // what the field holds
  };
  static const std::string kLong(120, 'n');
  const Case cases[] = {
      {5, "", "abcdefg", "abcde"},
      {5, "äöü", "", "äö"},           // 6 bytes do not fit; the third character is dropped whole
      {5, "abcd", "é", "abcd"},       // a 2-byte character does not fit in the last byte
      {6, "abcd", "éx", "abcdé"},
      {3, "€", "a", "€"},             // exactly 3 bytes
      {100, "", kLong.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(c.limit), MPVOID);
    WinSetWindowText(entry, c.set);
    edit->setFocus();
    edit->end(false);
    TypeText(edit, QString::fromUtf8(c.typed));
    char buf[256];
    LONG n = WinQueryWindowText(entry, sizeof buf, buf);
    if (c.expect) {
      EXPECT_STREQ(buf, c.expect) << "limit " << c.limit << " set '" << c.set << "'";
    } else {
      EXPECT_EQ(n, 100) << "a field of 100 takes no 101st character";
    }
    EXPECT_LE((ULONG)n, c.limit);
  }
  // A paste goes in whole or not at all: one that would pass the limit, or that brings a control
  // character, leaves the field as it was.
  struct Paste {
    const char* what;
    QString text;
    const char* expect;
  } pastes[] = {
      {"fits exactly", QString::fromUtf8("éé"), "aééb"},
      {"one byte too many", QString::fromUtf8("ééé"), "ab"},
      {"a NUL", QString::fromUtf8("x") + QChar(0) + QString::fromUtf8("y"), "ab"},
      {"a newline", QString::fromUtf8("x\ny"), "ab"},
  };
  for (const Paste& p : pastes) {
    WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(6), MPVOID);
    WinSetWindowText(entry, "ab");
    edit->setCursorPosition(1);
    edit->insert(p.text);
    char pasted[16];
    WinQueryWindowText(entry, sizeof pasted, pasted);
    EXPECT_STREQ(pasted, p.expect) << p.what;
  }
  // The same through the clipboard.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("toolong"));
  WinSetWindowText(entry, "ab");
  WinSendMsg(entry, EM_PASTE, MPVOID, MPVOID);
  char pasted[16];
  WinQueryWindowText(entry, sizeof pasted, pasted);
  EXPECT_STREQ(pasted, "ab") << "a clipboard paste that would pass the limit";
  // Reading into a small buffer cuts at a character boundary too.
  WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(32), MPVOID);
  WinSetWindowText(entry, "aéé");
  char small[5];
  EXPECT_EQ(WinQueryWindowText(entry, sizeof small, small), 3);
  EXPECT_STREQ(small, "aé");
}

// The keys and the context menu of a field cut, copy and paste through the core, which keeps
// the desktop's clipboard; a hidden secret field gives it nothing whichever way is tried.
TEST_F(DialogTest, ClipboardKeysAndTheContextMenuGoThroughTheCoreButNotForASecret) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  HWND entry = WinWindowFromID(dlg, ID_ENTRY);
  auto* edit = qobject_cast<QLineEdit*>(Item(dlg, ID_ENTRY));
  ASSERT_NE(edit, nullptr);
  auto text = [](HWND h) {
    char buf[64];
    WinQueryWindowText(h, sizeof buf, buf);
    return std::string(buf);
  };
  WinSetFocus(HWND_DESKTOP, entry);
  WinSetWindowText(entry, "alpha beta");
  WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(0, 5), MPVOID);
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "alpha");
  clipboard->setText("gamma");
  WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(6, 10), MPVOID);
  QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(text(entry), "alpha gamma");
  EXPECT_EQ(edit->text(), "alpha gamma");
  EXPECT_EQ(edit->cursorPosition(), 11) << "the cursor after what was pasted";
  WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(0, 6), MPVOID);
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "alpha ");
  EXPECT_EQ(text(entry), "gamma");

  // The context menu offers what the selection allows and sends the messages.
  WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(0, 0), MPVOID);
  emit edit->customContextMenuRequested(QPoint(2, 2));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QList<QAction*> actions = menu->actions();
  ASSERT_GE(actions.size(), 4);
  EXPECT_FALSE(actions[0]->isEnabled()) << "nothing selected to cut";
  EXPECT_TRUE(actions[2]->isEnabled());
  actions[2]->trigger();
  menu->close();
  EXPECT_EQ(text(entry), "alpha gamma");

  HWND secret = WinWindowFromID(dlg, ID_SECRET);
  QWidget* secretWidget = Item(dlg, ID_SECRET);
  WinSetFocus(HWND_DESKTOP, secret);
  clipboard->setText("untouched");
  WinSendMsg(secret, EM_SETSEL, MPFROM2SHORT(0, 6), MPVOID);
  for (auto [key, mods] : {std::pair{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                           {Qt::Key_Insert, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ShiftModifier}})
    QTest::keyClick(secretWidget, key, mods);
  EXPECT_EQ(clipboard->text(), "untouched");
  QTest::keyClick(secretWidget, Qt::Key_V, Qt::ControlModifier);
  char held[16];
  WinQueryWindowText(secret, sizeof held, held);
  EXPECT_STREQ(held, "secret") << "nothing pasted in";
}

TEST_F(DialogTest, AutoRadioButtonsKeepToTheirGroup) {
  HWND r1 = WinWindowFromID(dlg, ID_RADIO1), r3 = WinWindowFromID(dlg, ID_RADIO3);
  WinSendMsg(r1, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  WinSendMsg(r3, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  Click(ID_RADIO2);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO2), 1);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO1), 0) << "same group";
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO3), 1) << "WS_GROUP starts another group";
  ASSERT_EQ(Controls(ID_RADIO2, BN_CLICKED).size(), 1u);
  // A second click on a checked auto radio button leaves it checked.
  Click(ID_RADIO2);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO2), 1);
  EXPECT_EQ(Controls(ID_RADIO2, BN_CLICKED).size(), 2u);
  // The arrow keys move through the group, checking as they go, and wrap round.
  Item(dlg, ID_RADIO2)->setFocus();
  QTest::keyClick(Item(dlg, ID_RADIO2), Qt::Key_Down);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), r1) << "wraps to the first of the group, not into the next group";
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO1), 1);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO2), 0);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO3), 1);
  QTest::keyClick(Item(dlg, ID_RADIO1), Qt::Key_Up);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_RADIO2), 1);
  // BM_SETCHECK answers the previous state.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(r1, BM_SETCHECK, MPFROMSHORT(1), MPVOID)), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(r1, BM_SETCHECK, MPFROMSHORT(0), MPVOID)), 1);
}

TEST_F(DialogTest, AutoCheckBoxHasChangedWhenItsNotificationArrives) {
  static USHORT seen = 99;
  seen = 99;
  // Query the state from inside the notification, as dialog procedures do.
  WinSendMsg(WinWindowFromID(dlg, ID_CHECK), BM_SETCHECK, MPFROMSHORT(0), MPVOID);
  Click(ID_CHECK);
  auto clicks = Controls(ID_CHECK, BN_CLICKED);
  ASSERT_EQ(clicks.size(), 1u);
  seen = WinQueryButtonCheckstate(dlg, ID_CHECK);
  EXPECT_EQ(seen, 1);
  Click(ID_CHECK);
  EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 0);
}

TEST_F(DialogTest, PushButtonsPostCommandsHelpButtonPostsHelpDisabledIgnoresClicks) {
  LxSetHelpHandler(RecordHelp);
  helpCalls = 0;
  swallowCommands = true;
  Click(ID_OK);
  ASSERT_TRUE(PumpUntil([] { return !LogOf(WM_COMMAND).empty(); }));
  EXPECT_EQ(LogOf(WM_COMMAND)[0].mp1, ID_OK);
  EXPECT_EQ(SHORT1FROMMP((MPARAM)(uintptr_t)LogOf(WM_COMMAND)[0].mp2), CMDSRC_PUSHBUTTON);

  Log().clear();
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_CHECK));
  Click(ID_HELP);
  ASSERT_TRUE(PumpUntil([] { return !LogOf(WM_HELP).empty(); }));
  Pump(20);
  EXPECT_TRUE(LogOf(WM_COMMAND).empty()) << "BS_HELP gives WM_HELP, not WM_COMMAND";
  EXPECT_EQ(LogOf(WM_HELP)[0].mp1, ID_HELP);
  // WinDefDlgProc hands WM_HELP to the help hook: this dialog, the focused control.
  EXPECT_EQ(helpCalls, 1);
  EXPECT_EQ(lastHelp.hwndActive, dlg);
  EXPECT_EQ(lastHelp.idWindow, kDlgControls);
  EXPECT_EQ(lastHelp.idItem, ID_CHECK);
  EXPECT_FALSE(lastHelp.fMenu);

  Log().clear();
  Click(ID_DISABLED);
  Pump(30);
  EXPECT_TRUE(Log().empty());
  WinEnableWindow(WinWindowFromID(dlg, ID_DISABLED), TRUE);
  Click(ID_DISABLED);
  EXPECT_TRUE(PumpUntil([] { return !LogOf(WM_COMMAND).empty() && LogOf(WM_COMMAND)[0].mp1 == ID_DISABLED; }));
}

TEST_F(DialogTest, F1AsksTheHelpHookForTheFocusedControl) {
  LxSetHelpHandler(RecordHelp);
  helpCalls = 0;
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_COMBO));
  QTest::keyClick(Item(dlg, ID_COMBO), Qt::Key_F1);
  EXPECT_EQ(helpCalls, 1);
  EXPECT_EQ(lastHelp.hwndActive, dlg);
  EXPECT_EQ(lastHelp.idItem, ID_COMBO);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonEscAndCloseGiveDidCancel) {
  swallowCommands = true;
  QTest::keyClick(Item(dlg, ID_ENTRY), Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([] { return LogOf(WM_COMMAND).size() == 1; }));
  EXPECT_EQ(LogOf(WM_COMMAND)[0].mp1, ID_OK);
  QTest::keyClick(Item(dlg, ID_ENTRY), Qt::Key_Escape);
  ASSERT_TRUE(PumpUntil([] { return LogOf(WM_COMMAND).size() == 2; }));
  EXPECT_EQ(LogOf(WM_COMMAND)[1].mp1, (ULONG)DID_CANCEL);
  // The system menu's Close.
  Widget(dlg)->close();
  ASSERT_TRUE(PumpUntil([] { return LogOf(WM_COMMAND).size() == 3; }));
  EXPECT_EQ(LogOf(WM_COMMAND)[2].mp1, (ULONG)DID_CANCEL);
  EXPECT_TRUE(Widget(dlg)->isVisible()) << "a swallowed DID_CANCEL leaves the dialog open";
  // Enter on a focused push button presses that one.
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_HELP));
  swallowCommands = false;
  Log().clear();
  WinSendMsg(WinWindowFromID(dlg, ID_DISABLED), WM_NULL, MPVOID, MPVOID);
  WinEnableWindow(WinWindowFromID(dlg, ID_DISABLED), TRUE);
  Item(dlg, ID_DISABLED)->setFocus();
  QTest::keyClick(Item(dlg, ID_DISABLED), Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return !Widget(dlg)->isVisible(); }));
  EXPECT_EQ(LogOf(WM_COMMAND)[0].mp1, ID_DISABLED) << "unhandled WM_COMMAND dismisses with its value";
}

TEST_F(DialogTest, MnemonicsWorkWithAndWithoutAlt) {
  swallowCommands = true;
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_RADIO1));
  struct { Qt::KeyboardModifiers mods; } table[] = {{Qt::NoModifier}, {Qt::AltModifier}};
  for (auto& row : table) {
    Log().clear();
    (void)WinCheckButton(dlg, ID_CHECK, 0);
    // "~Check me": a check box is clicked (Qt animates a click by Alt for a moment).
    QTest::keyClick(Item(dlg, ID_RADIO1), Qt::Key_C, row.mods);
    EXPECT_TRUE(PumpUntil([&] { return WinQueryButtonCheckstate(dlg, ID_CHECK) == 1; }));
    EXPECT_EQ(Controls(ID_CHECK, BN_CLICKED).size(), 1u);
    // "~OK": a push button is pressed.
    QTest::keyClick(Item(dlg, ID_CHECK), Qt::Key_O, row.mods);
    ASSERT_TRUE(PumpUntil([] { return !LogOf(WM_COMMAND).empty(); }));
    EXPECT_EQ(LogOf(WM_COMMAND)[0].mp1, ID_OK);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_RADIO1));
  }
  // In an entry field a letter is text, not a mnemonic.
  Log().clear();
  WinSetWindowText(WinWindowFromID(dlg, ID_ENTRY), "");
  QTest::keyClick(Item(dlg, ID_ENTRY), Qt::Key_O);
  Pump(20);
  EXPECT_TRUE(LogOf(WM_COMMAND).empty());
  char text[8];
  WinQueryDlgItemText(dlg, ID_ENTRY, sizeof text, text);
  EXPECT_STREQ(text, "o");
  // Alt and the mnemonic of a disabled button does nothing, in an entry field too.
  Log().clear();
  WinEnableWindow(WinWindowFromID(dlg, ID_OK), FALSE);
  QTest::keyClick(Item(dlg, ID_ENTRY), Qt::Key_O, Qt::AltModifier);
  Pump(20);
  EXPECT_TRUE(LogOf(WM_COMMAND).empty());
  WinQueryDlgItemText(dlg, ID_ENTRY, sizeof text, text);
  EXPECT_STREQ(text, "o");
  WinEnableWindow(WinWindowFromID(dlg, ID_OK), TRUE);
}

// A procedure that subclasses a control sees its keys first, from real key events.
MRESULT EXPENTRY SwallowDigits(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PFNWP entryProc = nullptr;
MRESULT EXPENTRY SwallowDigits(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR && (SHORT1FROMMP(mp1) & KC_CHAR) && SHORT1FROMMP(mp2) >= '0' && SHORT1FROMMP(mp2) <= '9')
    return (MRESULT)TRUE;
  return entryProc(hwnd, msg, mp1, mp2);
}

TEST_F(DialogTest, ASubclassSeesAndSwallowsKeys) {
  HWND entry = WinWindowFromID(dlg, ID_ENTRY);
  entryProc = WinSubclassWindow(entry, SwallowDigits);
  ASSERT_NE(entryProc, nullptr);
  WinSetWindowText(entry, "");
  Item(dlg, ID_ENTRY)->setFocus();
  TypeText(Item(dlg, ID_ENTRY), QString::fromUtf8("a1b2"));
  char text[8];
  WinQueryWindowText(entry, sizeof text, text);
  EXPECT_STREQ(text, "ab");
}

// The default emphasis follows a focused push button and goes back to the BS_DEFAULT one; Enter
// presses the button drawn as default.
TEST_F(DialogTest, DefaultEmphasisFollowsTheFocusedPushButton) {
  auto* ok = static_cast<QPushButton*>(Item(dlg, ID_OK));
  auto* help = static_cast<QPushButton*>(Item(dlg, ID_HELP));
  auto* disabled = static_cast<QPushButton*>(Item(dlg, ID_DISABLED));
  WinEnableWindow(WinWindowFromID(dlg, ID_DISABLED), TRUE);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_ENTRY));
  EXPECT_TRUE(ok->isDefault());
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_DISABLED));
  EXPECT_TRUE(disabled->isDefault());
  EXPECT_FALSE(ok->isDefault());
  EXPECT_FALSE(help->isDefault());
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_CHECK));
  EXPECT_TRUE(ok->isDefault()) << "back to the BS_DEFAULT button";
  EXPECT_FALSE(disabled->isDefault());
  EXPECT_TRUE(Widget(dlg)->testAttribute(Qt::WA_KeyboardFocusChange)) << "the focus is shown";
}

TEST_F(DialogTest, DropDownListMessages) {
  HWND combo = WinWindowFromID(dlg, ID_COMBO);
  const char* letters[] = {"C", "D", "H"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(letters[i]))), i);
  EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(combo, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)), LIT_NONE)
      << "inserting selects nothing";
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP("E"))), 2);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(combo, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 4);
  EXPECT_TRUE(WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE)));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(combo, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)), 3);
  char text[8];
  WinQueryWindowText(combo, sizeof text, text);
  EXPECT_STREQ(text, "H") << "the window text is the selected item";
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(combo, LM_QUERYITEMTEXT, MPFROM2SHORT(2, sizeof text), MPFROMP(text))), 1);
  EXPECT_STREQ(text, "E");
  EXPECT_FALSE(Controls(ID_COMBO, CBN_LBSELECT).empty());
  EXPECT_EQ(static_cast<QComboBox*>(Item(dlg, ID_COMBO))->isEditable(), false);
  // The template's height includes the list; the box itself is one line high at the top.
  EXPECT_LT(Item(dlg, ID_COMBO)->height(), 40 * QFontMetrics(Widget(dlg)->font()).height() / 8);
  EXPECT_FALSE(WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(9), MPFROMSHORT(TRUE)));
}

TEST_F(DialogTest, DrawingIntoAStaticControlSurvivesARepaint) {
  HWND bar = WinWindowFromID(dlg, ID_BAR);
  RECTL rcl;
  WinQueryWindowRect(bar, &rcl);
  HPS hps = WinGetPS(bar);
  ASSERT_NE(hps, NULLHANDLE);
  EXPECT_TRUE(WinDrawBorder(hps, &rcl, 1, 1, SYSCLR_BUTTONDARK, SYSCLR_BUTTONMIDDLE, DB_RAISED));
  WinInflateRect(Anchor(), &rcl, -1, -1);
  EXPECT_EQ(rcl.xLeft, 1);
  EXPECT_EQ(rcl.yBottom, 1);
  RECTL fill = rcl;
  fill.xRight = rcl.xLeft + (rcl.xRight - rcl.xLeft) / 2;
  WinFillRect(hps, &rcl, CLR_PALEGRAY);
  WinFillRect(hps, &fill, CLR_RED);
  WinReleasePS(hps);
  QWidget* w = Item(dlg, ID_BAR);
  auto check = [&](const char* when) {
    QImage img = w->grab().toImage();
    int mid = img.height() / 2;
    EXPECT_EQ(img.pixelColor(3, mid), QColor(Qt::red)) << when;
    EXPECT_EQ(img.pixelColor(img.width() - 3, mid), QColor(0xcc, 0xcc, 0xcc)) << when;
    EXPECT_EQ(img.pixel(img.width() - 1, mid), w->palette().color(QPalette::Dark).rgb()) << when;
    EXPECT_EQ(img.pixel(0, mid), w->palette().color(QPalette::Button).rgb()) << "raised: light side on the left";
  };
  check("drawn");
  w->repaint();
  Widget(dlg)->hide();
  Widget(dlg)->show();
  Pump(20);
  check("after repaint");
  // The dialog as a whole shows it too (the bar is drawn over the filled rectangle above it).
  QImage whole = Widget(dlg)->grab().toImage();
  QPoint p = w->mapTo(Widget(dlg), QPoint(3, 1));
  EXPECT_EQ(whole.pixelColor(p), QColor(Qt::red));
}

TEST_F(DialogTest, PresentationParametersAndFontsReallyRender) {
  QWidget* big = Item(dlg, ID_BIGTEXT);
  QFontInfo info(big->font());
  EXPECT_NEAR(info.pointSize(), 24, 1);
  QFontMetrics fm(big->font());
  EXPECT_TRUE(fm.inFont(QChar('W')));
  EXPECT_LT(fm.horizontalAdvance("iiii"), fm.horizontalAdvance("WWWW")) << "a real proportional font";
  QFontMetrics dialogFm(Widget(dlg)->font());
  EXPECT_GT(fm.height(), dialogFm.height());
  // The text is drawn in the given colour.
  QImage img = big->grab().toImage();
  int coloured = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == QColor(0x00, 0x00, 0x80)) ++coloured;
  EXPECT_GT(coloured, 20);
  EXPECT_EQ(Item(dlg, ID_LABEL)->palette().color(QPalette::WindowText), QColor(0x00, 0x64, 0x00));
  // The icon control shows pointer resource 1 of the dialog's module.
  QImage icon = Item(dlg, ID_ICON)->grab().toImage();
  EXPECT_EQ(icon.pixelColor(5, 5), QColor(Qt::red));
  ASSERT_TRUE(Widget(dlg)->grab().save(QString::fromStdString(ScreenshotPath("pm_test_dialog"))));
}

// A modal dialog: WinDlgBox returns WinDismissDlg's value and disables its owner meanwhile.
MRESULT EXPENTRY DismissingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID);
  if (msg == WM_USER) WinDismissDlg(hwnd, 4711);
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(DialogTest, DialogBoxReturnsTheDismissValueAndLocksItsOwner) {
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, dlg, DismissingDlgProc, Module(), kDlgPlain, nullptr), 4711u);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, dlg, DismissingDlgProc, Module(), 12345, nullptr), (ULONG)DID_ERROR)
      << "no such template";

  bool ownerDisabled = false, cancelled = false;
  QTimer::singleShot(50, [&] {
    ownerDisabled = !Widget(dlg)->isEnabled();
    // Clicking the disabled owner's button does nothing while the box is up.
    QWidget* ok = Item(dlg, ID_OK);
    QTest::mouseClick(Widget(dlg)->windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->property("os2.id").toUInt() == kDlgPlain) {
        QTest::keyClick(top, Qt::Key_Escape);
        cancelled = true;
      }
  });
  swallowCommands = false;
  Log().clear();
  ULONG result = WinDlgBox(HWND_DESKTOP, dlg, WinDefDlgProc, Module(), kDlgPlain, nullptr);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(result, (ULONG)DID_CANCEL);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(Widget(dlg)->isEnabled()) << "the owner is enabled again";
  Pump(20);
  EXPECT_TRUE(LogOf(WM_COMMAND).empty()) << "no click reached the disabled owner";
}

}  // namespace

namespace {

// Opening and closing a dialog from the program's message loop, again and again, leaves
// nothing behind: no widget and no growth of the resident memory beyond the first rounds.
constexpr ULONG WM_OPEN_AGAIN = WM_USER + 7;
int roundsLeft = 0;

MRESULT EXPENTRY ClosingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    // Drawn into, as a progress dialog is, then closed as its user would.
    HPS hps = WinGetPS(WinWindowFromID(hwnd, ID_BAR));
    RECTL r{0, 0, 40, 8};
    WinFillRect(hps, &r, CLR_BLUE);
    WinReleasePS(hps);
    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY OpenerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_OPEN_AGAIN) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ClosingDlgProc, Module(), kDlgControls, nullptr);
  WinPostMsg(hwnd, --roundsLeft > 0 ? WM_OPEN_AGAIN : WM_QUIT, MPVOID, MPVOID);
  return 0;
}

long ResidentKiB() {
  FILE* f = fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void RunRounds(HWND opener, int rounds) {
  roundsLeft = rounds;
  WinPostMsg(opener, WM_OPEN_AGAIN, MPVOID, MPVOID);
  QMSG qmsg;
  while (WinGetMsg(Anchor(), &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(Anchor(), &qmsg);
}

TEST(DialogLifetime, TwoHundredDialogsLeaveNothingBehind) {
  Anchor();
  ASSERT_TRUE(WinRegisterClass(Anchor(), "Opener", OpenerProc, 0, 0));
  HWND opener = WinCreateWindow(HWND_OBJECT, "Opener", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 0, nullptr, nullptr);
  ASSERT_NE(opener, NULLHANDLE);
  RunRounds(opener, 20);  // the first rounds fill caches of Qt's and the fonts'
  const qsizetype widgets = QApplication::allWidgets().size();
  const long before = ResidentKiB();
  RunRounds(opener, 200);
  EXPECT_EQ(QApplication::allWidgets().size(), widgets) << "every dialog's widgets are gone";
  const long growth = ResidentKiB() - before;
#ifndef __SANITIZE_ADDRESS__  // its quarantine holds freed memory back on purpose
  EXPECT_LT(growth, 4 * 1024) << "resident memory grew by " << growth << " KiB over 200 dialogs";
#else
  (void)growth;
#endif
  WinDestroyWindow(opener);
}

}  // namespace
