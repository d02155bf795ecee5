// WinMessageBox: buttons, default and escape answers of each style, owner, and the queue while open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <thread>

#include "helphook.h"
#include <os2test.h>
#include "testdlg.h"

using namespace os2test;
using namespace testdlg;

namespace {

struct Style {
  const char* name;
  ULONG style;
  std::vector<ULONG> buttons;  // left to right
  ULONG enter;                 // the default button's answer
  ULONG escape;                // 0: Esc does nothing
};

const Style kStyles[] = {
    {"ok", MB_OK, {MBID_OK}, MBID_OK, MBID_OK},
    {"okcancel", MB_OKCANCEL | MB_INFORMATION, {MBID_OK, MBID_CANCEL}, MBID_OK, MBID_CANCEL},
    {"retrycancel", MB_RETRYCANCEL, {MBID_RETRY, MBID_CANCEL}, MBID_RETRY, MBID_CANCEL},
    {"abortretryignore", MB_ABORTRETRYIGNORE | MB_ERROR, {MBID_ABORT, MBID_RETRY, MBID_IGNORE}, MBID_ABORT, 0},
    {"yesno_warning", MB_YESNO | MB_WARNING, {MBID_YES, MBID_NO}, MBID_YES, MBID_NO},
    {"yesnocancel_error", MB_YESNOCANCEL | MB_ERROR, {MBID_YES, MBID_NO, MBID_CANCEL}, MBID_YES, MBID_CANCEL},
    {"yesno_def2", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {MBID_YES, MBID_NO}, MBID_NO, MBID_NO},
    {"yesnocancel_def3", MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3, {MBID_YES, MBID_NO, MBID_CANCEL},
     MBID_CANCEL, MBID_CANCEL},
    {"ok_def3_out_of_range", MB_OK | MB_DEFBUTTON3, {MBID_OK}, MBID_OK, MBID_OK},
    {"cancel", MB_CANCEL, {MBID_CANCEL}, MBID_CANCEL, MBID_CANCEL},
    {"enter", MB_ENTER, {MBID_ENTER}, MBID_ENTER, MBID_ENTER},
    {"entercancel", MB_ENTERCANCEL, {MBID_ENTER, MBID_CANCEL}, MBID_ENTER, MBID_CANCEL},
    {"ok_help", MB_OK | MB_HELP, {MBID_OK, MBID_HELP}, MBID_OK, MBID_OK},
};

void PrintTo(const Style& s, std::ostream* os) { *os << s.name; }

class MessageBoxes : public ::testing::TestWithParam<Style> {
 protected:
  void SetUp() override { Session(); }
};

// Opens a box on the GUI thread, runs script against it; returns the box's answer.
ULONG Ask(ULONG style, const std::function<void()>& script, HWND owner = NULLHANDLE, const char* title = "Title") {
  ULONG result = 0;
  RunScript(script, [&] { result = WinMessageBox(HWND_DESKTOP, owner, "Text of the box", title, 0, style); });
  return result;
}

std::vector<ULONG> ButtonsOfOpenBox() {
  return OnGuiValue<std::vector<ULONG>>([] {
    std::vector<QPushButton*> buttons;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "os2.messagebox" && w->isVisible())
        for (QPushButton* b : w->findChildren<QPushButton*>())
          if (b->objectName().startsWith("mbid.") && b->isVisible()) buttons.push_back(b);
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    std::vector<ULONG> ids;
    for (QPushButton* b : buttons) ids.push_back(b->objectName().mid(5).toUInt());
    return ids;
  });
}

TEST_P(MessageBoxes, ShowsItsButtonsAndAnswersEach) {
  const Style& s = GetParam();
  for (ULONG answer : s.buttons) {
    if (answer == MBID_HELP) continue;  // Help asks the owner for help and keeps the box open
    const ULONG result = Ask(s.style, [&] {
      MessageBoxInfo info;
      ASSERT_TRUE(WaitForMessageBox(&info));
      EXPECT_EQ(info.text, "Text of the box");
      EXPECT_EQ(info.title, "Title");
      EXPECT_EQ(info.style, s.style);
      EXPECT_EQ(info.owner, NULLHANDLE);
      EXPECT_EQ(ButtonsOfOpenBox(), s.buttons);
      EXPECT_TRUE(AnswerMessageBox(answer));
    });
    EXPECT_EQ(result, answer) << s.name;
  }
}

TEST_P(MessageBoxes, EnterChoosesTheDefaultAndEscTheCancellingAnswer) {
  const Style& s = GetParam();
  const ULONG entered = Ask(s.style, [&] {
    ASSERT_TRUE(WaitForMessageBox(nullptr));
    EXPECT_TRUE(PressKey(NULLHANDLE, Qt::Key_Return));
  });
  EXPECT_EQ(entered, s.enter);
  const ULONG escaped = Ask(s.style, [&] {
    ASSERT_TRUE(WaitForMessageBox(nullptr));
    EXPECT_TRUE(PressKey(NULLHANDLE, Qt::Key_Escape));
    if (s.escape == 0) {
      // Still open: there is nothing to cancel with.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_TRUE(WaitForMessageBox(nullptr, 0));
      EXPECT_TRUE(AnswerMessageBox(MBID_IGNORE));
    }
  });
  EXPECT_EQ(escaped, s.escape ? s.escape : ULONG(MBID_IGNORE));
}

INSTANTIATE_TEST_SUITE_P(Styles, MessageBoxes, ::testing::ValuesIn(kStyles),
                         [](const ::testing::TestParamInfo<Style>& info) { return std::string(info.param.name); });

class MessageBox : public ::testing::Test {
 protected:
  void SetUp() override { Session(); }
};

TEST_F(MessageBox, MnemonicsAnswerAndANullTitleReadsError) {
  const ULONG result = Ask(
      MB_YESNOCANCEL,
      [] {
        MessageBoxInfo info;
        ASSERT_TRUE(WaitForMessageBox(&info));
        EXPECT_EQ(info.title, "Error");
        EXPECT_TRUE(PressKey(NULLHANDLE, Qt::Key_N, Qt::AltModifier));
      },
      NULLHANDLE, nullptr);
  EXPECT_EQ(result, ULONG(MBID_NO));
}

TEST_F(MessageBox, OnlyTheWindowServicesThreadMayOpenOne) {
  RunScript([] {
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, NULLHANDLE, "from a worker", "Title", 0, MB_OK), ULONG(MBID_ERROR));
    EXPECT_FALSE(WaitForMessageBox(nullptr, 100));
  });
}

TEST_F(MessageBox, LocksItsOwnerAndKeepsHandlingPostedMessages) {
  Record record;
  HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, kDialog, &record);
  ASSERT_NE(dlg, NULLHANDLE);
  WinShowWindow(dlg, TRUE);
  constexpr ULONG kPosts = 20000;
  const ULONG result = Ask(
      MB_OK | MB_WARNING,
      [&] {
        MessageBoxInfo info;
        ASSERT_TRUE(WaitForMessageBox(&info));
        EXPECT_EQ(info.owner, dlg);
        // The owner is locked: disabled, and a click on it changes nothing.
        EXPECT_FALSE(OnGuiValue<bool>([&] { return WinIsWindowEnabled(dlg) != FALSE; }));
        EXPECT_TRUE(Click(dlg, kCheck));
        std::thread worker([&] {
          for (ULONG i = 0; i < kPosts; ++i) EXPECT_TRUE(WinPostMsg(dlg, WM_TEST_COUNT, MPARAM(uintptr_t(i)), 0));
        });
        worker.join();
        EXPECT_TRUE(WaitFor([&] { return record.posted == kPosts; }));
        EXPECT_TRUE(WaitForMessageBox(nullptr, 0));  // all handled while the box is still open
        EXPECT_TRUE(AnswerMessageBox(MBID_OK));
        EXPECT_FALSE(IsChecked(dlg, kCheck));
        // Unlocked again once the box is gone.
        EXPECT_TRUE(Click(dlg, kCheck));
        EXPECT_TRUE(WaitFor([&] { return IsChecked(dlg, kCheck); }, 1000));
      },
      dlg);
  EXPECT_EQ(result, ULONG(MBID_OK));
  EXPECT_TRUE(WinIsWindowEnabled(dlg));
  EXPECT_EQ(record.posted, kPosts);
  EXPECT_TRUE(record.postedInOrder);
  WinDestroyWindow(dlg);
}

HelpRequest g_help;
int g_helpCalls = 0;

TEST_F(MessageBox, HelpButtonAsksTheOwnerForHelpAndKeepsTheBoxOpen) {
  Record record;
  const HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, kDialog, &record);
  ASSERT_NE(dlg, NULLHANDLE);
  WinShowWindow(dlg, TRUE);
  g_helpCalls = 0;
  LxSetHelpHandler([](const HelpRequest& r) -> BOOL {
    g_help = r;
    ++g_helpCalls;
    return TRUE;
  });
  const ULONG result = Ask(
      MB_OK | MB_HELP,
      [&] {
        ASSERT_TRUE(WaitForMessageBox(nullptr));
        EXPECT_TRUE(AnswerMessageBox(MBID_HELP));
        EXPECT_TRUE(WaitFor([] { return g_helpCalls == 1; }, 1000));
        OnGui([&] {
          EXPECT_EQ(g_help.hwndActive, dlg);
          EXPECT_EQ(g_help.idWindow, kDialog);
        });
        EXPECT_TRUE(WaitForMessageBox(nullptr, 0));
        EXPECT_TRUE(AnswerMessageBox(MBID_OK));
      },
      dlg);
  LxSetHelpHandler(nullptr);
  EXPECT_EQ(result, ULONG(MBID_OK));
  WinDestroyWindow(dlg);
}

TEST_F(MessageBox, Screenshot) {
  Ask(MB_YESNOCANCEL | MB_ERROR, [] {
    ASSERT_TRUE(WaitForMessageBox(nullptr));
    EXPECT_TRUE(Screenshot(NULLHANDLE, "testing_messagebox"));
    const QString dir = qEnvironmentVariable("TARNVEL_SCREENSHOTS", QStringLiteral("screenshots"));
    const QImage image(QDir(dir).filePath("testing_messagebox.png"));
    const QSize boxSize = OnGuiValue<QSize>([] { return QApplication::activeModalWidget()->size(); });
    EXPECT_EQ(image.size(), boxSize);
    EXPECT_TRUE(AnswerMessageBox(MBID_CANCEL));
  });
}

}  // namespace
