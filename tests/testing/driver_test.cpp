// The driver against a real dialog of the window services: user steps from the script thread while
// the GUI thread sits in the dialog's modal loop (and deeper).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "helphook.h"
#include <os2test.h>
#include "testdlg.h"

using namespace os2test;
using namespace testdlg;

namespace {

class Driver : public ::testing::Test {
 protected:
  void SetUp() override { Session(); }

  // Runs script against dialog 900 opened modally by the GUI thread; returns WinDlgBox's result.
  ULONG WithDialog(Record& record, const std::function<void(HWND)>& script) {
    ULONG result = 0;
    RunScript(
        [&] {
          const HWND dlg = WaitForDialog(kDialog);
          ASSERT_NE(dlg, NULLHANDLE);
          script(dlg);
          // Leave nothing open for the next test.
          if (WaitForDialogGone(dlg, 0)) return;
          PressKey(dlg, Qt::Key_Escape);
          EXPECT_TRUE(WaitForDialogGone(dlg));
        },
        [&] { result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, kDialog, &record); });
    return result;
  }
};

TEST_F(Driver, ReadsControlStateOfTheTemplate) {
  Record record;
  WithDialog(record, [](HWND dlg) {
    EXPECT_EQ(Text(dlg, kLabel), "Label text");
    EXPECT_EQ(Text(dlg, kCombo), "First");
    EXPECT_EQ(Text(dlg, kEntry), "");
    EXPECT_FALSE(IsChecked(dlg, kCheck));
    EXPECT_TRUE(IsVisible(dlg, kLabel));
    EXPECT_FALSE(IsVisible(dlg, kHidden));
    EXPECT_TRUE(IsEnabled(dlg, kPress));
    EXPECT_FALSE(IsEnabled(dlg, kDisabled));
    EXPECT_EQ(FocusedId(dlg), kEntry);
    // Unknown controls read as nothing rather than failing.
    EXPECT_EQ(Text(dlg, 4711), "");
    EXPECT_FALSE(IsVisible(dlg, 4711));
    EXPECT_FALSE(Click(dlg, 4711));
    EXPECT_FALSE(Type(dlg, 4711, "x"));
  });
}

TEST_F(Driver, ClicksReachButtonsButNotDisabledOnes) {
  Record record;
  const ULONG result = WithDialog(record, [&](HWND dlg) {
    EXPECT_TRUE(Click(dlg, kCheck));
    EXPECT_TRUE(WaitFor([&] { return IsChecked(dlg, kCheck); }, 1000));
    EXPECT_TRUE(Click(dlg, kBeta));
    EXPECT_TRUE(WaitFor([&] { return IsChecked(dlg, kBeta) && !IsChecked(dlg, kAlpha); }, 1000));
    EXPECT_TRUE(Click(dlg, kDisabled));  // the click happens; the button ignores it
    EXPECT_TRUE(Click(dlg, kPress));
    EXPECT_TRUE(WaitFor([&] { return OnGuiValue<bool>([&] { return !record.commands.empty(); }); }, 1000));
    EXPECT_TRUE(Click(dlg, DID_OK));
    EXPECT_TRUE(WaitForDialogGone(dlg));
  });
  EXPECT_EQ(result, ULONG(DID_OK));
  EXPECT_EQ(record.commands, std::vector<ULONG>{kPress});
}

TEST_F(Driver, TypesUtf8TextKeyByKeyReplacingTheOld) {
  Record record;
  WithDialog(record, [&](HWND dlg) {
    EXPECT_TRUE(Type(dlg, kEntry, "old"));
    EXPECT_TRUE(Type(dlg, kEntry, "Grüße €1"));
    EXPECT_EQ(Text(dlg, kEntry), "Grüße €1");
    EXPECT_EQ(FocusedId(dlg), kEntry);
    // A drop-down list picks the item its typed letter starts.
    EXPECT_TRUE(Type(dlg, kCombo, "T"));
    EXPECT_EQ(Text(dlg, kCombo), "Third");
    EXPECT_TRUE(PressKey(dlg, Qt::Key_Up));
    EXPECT_EQ(Text(dlg, kCombo), "Second");
    // One change per key at least: typed, not set.
    EXPECT_GE(OnGuiValue<int>([&] { return record.entryChanges; }), 3 + 8);
  });
}

TEST_F(Driver, KeysEnterEscTabAndMnemonics) {
  Record record;
  // Enter presses the default button, Esc cancels.
  const ULONG entered = WithDialog(record, [](HWND dlg) {
    PressKey(dlg, Qt::Key_Return);
    EXPECT_TRUE(WaitForDialogGone(dlg));
  });
  EXPECT_EQ(entered, ULONG(DID_OK));
  const ULONG escaped = WithDialog(record, [](HWND dlg) {
    PressKey(dlg, Qt::Key_Escape);
    EXPECT_TRUE(WaitForDialogGone(dlg));
  });
  EXPECT_EQ(escaped, ULONG(DID_CANCEL));
  WithDialog(record, [&](HWND dlg) {
    EXPECT_EQ(FocusedId(dlg), kEntry);
    EXPECT_TRUE(PressKey(dlg, Qt::Key_Tab));
    EXPECT_EQ(FocusedId(dlg), kCheck);
    EXPECT_TRUE(PressKey(dlg, Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(FocusedId(dlg), kEntry);
    // Alt+letter: the mnemonic of the check box and of a push button.
    EXPECT_TRUE(PressKey(dlg, Qt::Key_C, Qt::AltModifier));
    EXPECT_TRUE(WaitFor([&] { return IsChecked(dlg, kCheck); }, 1000));
    record.commands.clear();
    EXPECT_TRUE(PressKey(dlg, Qt::Key_P, Qt::AltModifier));
    EXPECT_TRUE(WaitFor([&] { return OnGuiValue<size_t>([&] { return record.commands.size(); }) == 1; }, 1000));
  });
}

HelpRequest g_help;
int g_helpCalls = 0;

TEST_F(Driver, FunctionKeyF1AsksForHelpOnTheFocusedControl) {
  LxSetHelpHandler([](const HelpRequest& r) -> BOOL {
    g_help = r;
    ++g_helpCalls;
    return TRUE;
  });
  Record record;
  WithDialog(record, [&](HWND dlg) {
    EXPECT_TRUE(PressKey(dlg, Qt::Key_Tab));
    EXPECT_TRUE(PressKey(dlg, Qt::Key_F1));
    EXPECT_TRUE(WaitFor([] { return g_helpCalls == 1; }, 1000));
    OnGui([&] {
      EXPECT_EQ(g_help.hwndActive, dlg);
      EXPECT_EQ(g_help.idWindow, kDialog);
      EXPECT_EQ(g_help.idItem, kCheck);
      EXPECT_FALSE(g_help.fMenu);
    });
  });
  LxSetHelpHandler(nullptr);
}

TEST_F(Driver, WorksThroughNestedModalLoops) {
  // dialog -> box -> dialog -> box: each level answered from the script, the owner locked meanwhile.
  Record record;
  record.nestOnPress = true;
  const ULONG result = WithDialog(record, [&](HWND outer) {
    EXPECT_TRUE(Click(outer, kPress));
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(box.text, "Open another?");
    EXPECT_EQ(box.owner, outer);
    EXPECT_TRUE(AnswerMessageBox(MBID_YES));

    HWND inner = NULLHANDLE;
    ASSERT_TRUE(WaitFor([&] {
      inner = WaitForDialog(kDialog, 0);
      return inner && inner != outer;
    }));
    // The outer dialog is disabled: a click on it changes nothing.
    EXPECT_TRUE(Click(outer, kCheck));
    EXPECT_TRUE(Click(inner, kPress));
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_TRUE(AnswerMessageBox(MBID_NO));
    EXPECT_TRUE(PressKey(inner, Qt::Key_Escape));
    EXPECT_TRUE(WaitForDialogGone(inner));
    EXPECT_FALSE(IsChecked(outer, kCheck));
    // The keyboard is back on Press, where it was before the box: OK by its mnemonic.
    EXPECT_TRUE(WaitFor([&] { return FocusedId(outer) == kPress; }, 1000));
    EXPECT_TRUE(PressKey(outer, Qt::Key_O, Qt::AltModifier));
    EXPECT_TRUE(WaitForDialogGone(outer));
  });
  EXPECT_EQ(result, ULONG(DID_OK));
  EXPECT_EQ(record.nestedResults, (std::vector<ULONG>{MBID_YES, MBID_NO, DID_CANCEL}));
}

TEST_F(Driver, WaitsTimeOutAndScriptsRunWithoutAGuiFunction) {
  using Clock = std::chrono::steady_clock;
  RunScript([] {
    const auto start = Clock::now();
    EXPECT_FALSE(WaitFor([] { return false; }, 100));
    EXPECT_EQ(WaitForDialog(kDialog, 50), NULLHANDLE);
    EXPECT_FALSE(WaitForMessageBox(nullptr, 50));
    EXPECT_FALSE(WaitForFileDialog(50));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    // A dialog opened later from the script, through the GUI thread's own pumping.
    Record record;
    ULONG result = 0;
    PostToGui([&] { result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, kDialog, &record); });
    const HWND dlg = WaitForDialog(kDialog);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_TRUE(PressKey(dlg, Qt::Key_Escape));
    EXPECT_TRUE(WaitFor([&] { return result == DID_CANCEL; }));
  });
  // Failures inside the script and on the GUI thread reach the test.
  EXPECT_THROW(RunScript([] { throw std::runtime_error("script"); }), std::runtime_error);
  EXPECT_THROW(RunScript([] { OnGui([] { throw std::logic_error("gui"); }); }), std::logic_error);
}

TEST_F(Driver, WaitingOnTheGuiThreadKeepsItsQueuesRunning) {
  bool posted = false;  // GUI thread only
  RunScript([&] { PostToGui([&] { posted = true; }); },
            [&] {
              EXPECT_FALSE(WaitFor([] { return false; }, 50));
              EXPECT_TRUE(WaitFor([&] { return posted; }, 2000));
              EXPECT_TRUE(OnGuiValue<bool>([&] { return posted; }));  // runs at once on the GUI thread
            });
}

TEST_F(Driver, AScriptThatStopsHalfWayLeavesNoModalLoopBehind) {
  // The script gives up with a box open over a dialog; the driver closes both instead of hanging.
  setenv("OS2TEST_GRACE_MS", "200", 1);
  Record record;
  record.nestOnPress = true;
  ULONG result = 0;
  RunScript(
      [] {
        const HWND dlg = WaitForDialog(kDialog);
        ASSERT_NE(dlg, NULLHANDLE);
        EXPECT_TRUE(Click(dlg, kPress));
        ASSERT_TRUE(WaitForMessageBox(nullptr));
        // ... and no answer.
      },
      [&] { result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TestDlgProc, NULLHANDLE, kDialog, &record); });
  unsetenv("OS2TEST_GRACE_MS");
  EXPECT_EQ(record.nestedResults, std::vector<ULONG>{MBID_ERROR});
  EXPECT_EQ(result, ULONG(DID_ERROR));
}

TEST_F(Driver, ScreenshotWritesAPngOfTheWindow) {
  Record record;
  WithDialog(record, [](HWND dlg) {
    Type(dlg, kEntry, "screenshot");
    ASSERT_TRUE(Screenshot(dlg, "testing_dialog"));
    const QString dir = qEnvironmentVariable("TARNVEL_SCREENSHOTS", QStringLiteral("screenshots"));
    const QString file = QDir(dir).filePath("testing_dialog.png");
    QImage image(file);
    ASSERT_FALSE(image.isNull()) << file.toStdString();
    EXPECT_GT(image.width(), 100);
    EXPECT_GT(image.height(), 50);
    // Something is drawn: more than one colour.
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; ++y)
      for (int x = 0; x < image.width() && !varied; ++x) varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied);
    EXPECT_FALSE(Screenshot(4711, "nothing"));  // no such window
  });
}

}  // namespace
