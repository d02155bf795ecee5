// Help in the running program: the Help menu, keys help, F1 on menu items and in dialogs, the help
// window and Product information.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

#include <os2test.h>
#include "program_helpers.h"
#include "crypt_abt.h"
#include "shell.h"

namespace fs = std::filesystem;
using namespace shelltest;

namespace {

// The help window, or nullptr (GUI thread).
QWidget* HelpWindow()
{
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "os2.helpwindow") return w;
  return nullptr;
}

// The panel the help window shows once it is visible; 0 when it does not appear.
int ShownPanel()
{
  int panel = 0;
  os2test::WaitFor([&] {
    QWidget* w = HelpWindow();
    if (!w || !w->isVisible()) return false;
    panel = w->property("os2.panel").toInt();
    return true;
  }, 3000);
  return panel;
}

void HideHelp()
{
  os2test::OnGui([] {
    if (QWidget* w = HelpWindow()) {
      w->hide();
      w->setProperty("os2.panel", 0);
    }
  });
}

void SaveShot(QWidget* w, const char* name)
{
  const char* dir = std::getenv("TARNVEL_SCREENSHOTS");
  if (!dir) return;
  QDir().mkpath(dir);
  w->grab().save(QString("%1/%2.png").arg(dir, name));
}

void CopyHelpLibrary(const fs::path& dir)
{
  const char* src = std::getenv("TARNVEL_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  fs::copy_file(fs::path(src) / "help/Tarnvel.ipf", dir / "Tarnvel.hlp");
}

constexpr int kIndex = -1;
constexpr int kUsingHelp = -3;

TEST(HelpMenu, WithoutAHelpInstanceOnlyProductInformationIsEnabled)
{
  ScratchDir dir;
  LxSetFault("WinCreateHelpInstance", 1, ERROR_NOT_ENOUGH_MEMORY);
  RunProgram([&](HWND frame) {
    for (ULONG item : {111u, 112u, 113u, 114u})
      EXPECT_FALSE(os2test::SelectMenuItem(frame, item)) << "item " << item << " should be disabled";
    ASSERT_TRUE(os2test::SelectMenuItem(frame, 115));
    HWND dlg = os2test::WaitForDialog(DLG_PRODUCTINFO);
    ASSERT_NE(dlg, NULLHANDLE);
    os2test::PressKey(dlg, Qt::Key_Return);
    EXPECT_TRUE(os2test::WaitForDialogGone(dlg));
    Exit(frame, ExitBy::Menu);
  });
  LxClearFaults();
}

TEST(HelpMenu, CommandsShowIndexGeneralUsingAndKeysHelp)
{
  ScratchDir dir;
  CopyHelpLibrary(dir.path());
  RunProgram([&](HWND frame) {
    const struct {
      ULONG item;
      int panel;
    } cases[] = {{111, kIndex}, {112, 2100}, {113, kUsingHelp}, {114, 2340}};
    for (const auto& c : cases) {
      HideHelp();
      ASSERT_TRUE(os2test::SelectMenuItem(frame, c.item)) << c.item;
      EXPECT_EQ(ShownPanel(), c.panel) << "item " << c.item;
      if (c.item == 111)
        os2test::OnGui([] { SaveShot(HelpWindow(), "help-index"); });
    }
    HideHelp();
    ASSERT_TRUE(os2test::HighlightMenuItemAndPressF1(frame, 51));
    EXPECT_EQ(ShownPanel(), 2210);
    os2test::OnGui([] { SaveShot(HelpWindow(), "help-panel"); });
    Exit(frame, ExitBy::Menu);
  });
}

// The general help leads, by a click on its link, to the panel on drive letters and the map.
TEST(HelpWindow, GeneralHelpLinksToTheDriveLettersPanel)
{
  ScratchDir dir;
  CopyHelpLibrary(dir.path());
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(os2test::SelectMenuItem(frame, 112));
    ASSERT_EQ(ShownPanel(), 2100);
    bool clicked = os2test::OnGuiValue<bool>([] {
      auto* browser = HelpWindow()->findChild<QTextBrowser*>();
      QTextCursor link = browser->document()->find("Drives and names");
      if (link.isNull()) return false;
      QTextCursor inside(browser->document());
      inside.setPosition(link.selectionStart() + 3);
      browser->setTextCursor(inside);
      browser->ensureCursorVisible();
      QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(inside).center());
      return true;
    });
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(os2test::WaitFor([] { return HelpWindow()->property("os2.panel").toInt() == 2420; }));
    const QString text =
        os2test::OnGuiValue<QString>([] { return HelpWindow()->findChild<QTextBrowser*>()->toPlainText(); });
    for (const char* fact : {"C: is the root", "H: is your home", "~/.config/tarnvel/drives"}) {
      EXPECT_TRUE(text.contains(fact)) << fact;
    }
    os2test::OnGui([] { SaveShot(HelpWindow(), "help-drives"); });
    Exit(frame, ExitBy::Menu);
  });
}

// What the user sees of the help window (GUI thread).
struct HelpView {
  bool visible = false;
  bool backEnabled = false;
  QRect frame, screen;
  QString text;
};

HelpView LookAtHelp()
{
  return os2test::OnGuiValue<HelpView>([] {
    HelpView view;
    QWidget* w = HelpWindow();
    if (!w) return view;
    view.visible = w->isVisible();
    view.backEnabled = w->findChild<QPushButton*>("help.back")->isEnabled();
    view.frame = w->frameGeometry();
    view.screen = w->screen()->availableGeometry();
    view.text = w->findChild<QTextBrowser*>()->toPlainText();
    return view;
  });
}

// Clicks a button of the help window as the user would.
void ClickHelpButton(const char* name)
{
  os2test::OnGui([name] {
    QWidget* help = HelpWindow();
    auto* button = help->findChild<QPushButton*>(name);
    QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, button->mapTo(help, button->rect().center()));
  });
}

TEST(HelpWindow, IndexNamesTheWindowOfEachControlsPanel)
{
  ScratchDir dir;
  CopyHelpLibrary(dir.path());
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(os2test::SelectMenuItem(frame, 111));
    ASSERT_EQ(ShownPanel(), kIndex);
    const QStringList lines = LookAtHelp().text.split('\n');
    for (const char* entry : {"Cancel (Encrypt file)", "Cancel (Decrypt file)", "Cancel (Generate keys)",
                              "Cancel (Settings)", "OK (Generate keys)", "OK (Settings)", "OK (Product information)",
                              "Encrypt (Tarnvel)", "Encrypt (Encrypt file)", "Key words (Generate keys)"})
      EXPECT_TRUE(lines.contains(entry)) << entry;
    // A window's own panel and panels of no window keep their bare titles; no title stands alone twice.
    for (const char* entry : {"Encrypt file", "Settings", "About keys", "Tarnvel"})
      EXPECT_TRUE(lines.contains(entry)) << entry;
    for (const char* bare : {"Cancel", "OK", "Encrypt", "Stop"}) EXPECT_FALSE(lines.contains(bare)) << bare;
    for (const QString& line : lines) {
      if (line.trimmed().isEmpty()) continue;
      EXPECT_EQ(lines.count(line), 1) << line.toStdString();
    }
    os2test::OnGui([] { SaveShot(HelpWindow(), "help-index-windows"); });
    Exit(frame, ExitBy::Menu);
  });
}

TEST(HelpWindow, BackFollowsTheHistoryAndEscClosesAndForgetsIt)
{
  ScratchDir dir;
  CopyHelpLibrary(dir.path());
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(os2test::SelectMenuItem(frame, 112));
    ASSERT_EQ(ShownPanel(), 2100);
    EXPECT_FALSE(LookAtHelp().backEnabled) << "nothing to go back to";
    ClickHelpButton("help.index");
    EXPECT_TRUE(os2test::WaitFor([] { return HelpWindow()->property("os2.panel").toInt() == kIndex; }));
    EXPECT_TRUE(LookAtHelp().backEnabled);
    ClickHelpButton("help.back");
    EXPECT_TRUE(os2test::WaitFor([] { return HelpWindow()->property("os2.panel").toInt() == 2100; }));
    EXPECT_FALSE(LookAtHelp().backEnabled);

    ClickHelpButton("help.contents");
    EXPECT_TRUE(LookAtHelp().backEnabled);
    // Esc where the keyboard is in the help window: the text, and a button.
    os2test::OnGui([] { QTest::keyClick(HelpWindow()->findChild<QTextBrowser*>(), Qt::Key_Escape); });
    EXPECT_FALSE(LookAtHelp().visible) << "Esc closes the help window";
    ASSERT_TRUE(os2test::SelectMenuItem(frame, 112));
    ASSERT_EQ(ShownPanel(), 2100);
    os2test::OnGui([] { QTest::keyClick(HelpWindow()->findChild<QPushButton*>("help.index"), Qt::Key_Escape); });
    EXPECT_FALSE(LookAtHelp().visible) << "Esc closes the help window";

    // Opened again, it starts a new history.
    ASSERT_TRUE(os2test::SelectMenuItem(frame, 114));
    ASSERT_EQ(ShownPanel(), 2340);
    EXPECT_FALSE(LookAtHelp().backEnabled);
    Exit(frame, ExitBy::Menu);
  });
}

TEST(HelpWindow, OpensWholeOnTheScreenWhereverTheMainWindowIs)
{
  ScratchDir dir;
  CopyHelpLibrary(dir.path());
  RunProgram([&](HWND frame) {
    const QRect screen = os2test::OnGuiValue<QRect>([] { return QGuiApplication::primaryScreen()->availableGeometry(); });
    const SWP start = FramePos(frame);
    // PM coordinates: the corners of the screen, the frame partly beyond them.
    const struct {
      LONG x, y;
    } places[] = {{screen.width() - start.cx / 2, 0},
                  {-start.cx / 2, screen.height() - start.cy / 2},
                  {screen.width() / 2 - start.cx / 2, screen.height() / 2 - start.cy / 2},
                  {0, 0}};
    for (const auto& at : places) {
      // Where the help window was left last time does not count either.
      os2test::OnGui([&] {
        if (QWidget* help = HelpWindow()) help->move(screen.right() - 100, screen.bottom() - 50);
      });
      HideHelp();
      // The layer may pull the frame back until its title bar can be reached.
      os2test::OnGui([&] { WinSetWindowPos(frame, HWND_TOP, at.x, at.y, 0, 0, SWP_MOVE); });
      ASSERT_TRUE(os2test::SelectMenuItem(frame, 112));
      ASSERT_EQ(ShownPanel(), 2100);
      const HelpView view = LookAtHelp();
      EXPECT_TRUE(view.screen.contains(view.frame))
          << "frame at " << at.x << "," << at.y << ": help at " << view.frame.x() << "," << view.frame.y() << " "
          << view.frame.width() << "x" << view.frame.height();
    }
    Exit(frame, ExitBy::Menu);
  });
}

TEST(HelpInDialogs, FocusedControlPanelElseTheDialogsExtendedHelp)
{
  ScratchDir dir;
  CopyHelpLibrary(dir.path());
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(os2test::SelectMenuItem(frame, 11));
    HWND dlg = os2test::WaitForDialog(100);
    ASSERT_NE(dlg, NULLHANDLE);
    HideHelp();
    ASSERT_TRUE(os2test::Type(dlg, 103, "x"));
    os2test::PressKey(dlg, Qt::Key_F1);
    EXPECT_EQ(ShownPanel(), 3110);

    // The Help button asks for help on the focused control.
    HideHelp();
    ASSERT_TRUE(os2test::Click(dlg, 107));
    EXPECT_EQ(ShownPanel(), 3110);

    // The Help button itself has no entry: the dialog's extended help, and the help window stays
    // usable beside the modal dialog.
    for (int i = 0; i < 12 && os2test::FocusedId(dlg) != 107; ++i) os2test::PressKey(dlg, Qt::Key_Tab);
    ASSERT_EQ(os2test::FocusedId(dlg), 107u);
    HideHelp();
    os2test::PressKey(dlg, Qt::Key_F1);
    EXPECT_EQ(ShownPanel(), 3100);
    const bool usable = os2test::OnGuiValue<bool>([] {
      QWidget* help = HelpWindow();
      auto* index = help->findChild<QPushButton*>("help.index");
      if (!help->isEnabled() || !index) return false;
      QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, index->mapTo(help, index->rect().center()));
      return true;
    });
    EXPECT_TRUE(usable);
    EXPECT_TRUE(os2test::WaitFor([] { return HelpWindow()->property("os2.panel").toInt() == kIndex; }));
    os2test::Click(dlg, 106);
    EXPECT_TRUE(os2test::WaitForDialogGone(dlg));

    // Dialog 300 belongs to the key library; its panels come from subtable 5000.
    ASSERT_TRUE(os2test::SelectMenuItem(frame, 51));
    HWND keys = os2test::WaitForDialog(300);
    ASSERT_NE(keys, NULLHANDLE);
    HideHelp();
    os2test::PressKey(keys, Qt::Key_F1);  // the focus starts in the pass phrase
    EXPECT_EQ(ShownPanel(), 5120);
    HideHelp();
    ASSERT_TRUE(os2test::Type(keys, 309, "0"));
    os2test::PressKey(keys, Qt::Key_F1);
    EXPECT_EQ(ShownPanel(), 5110);
    os2test::Click(keys, 316);
    EXPECT_TRUE(os2test::WaitForDialogGone(keys));
    Exit(frame, ExitBy::Menu);
  });
}

TEST(HelpLibraryMissing, AskingForHelpNamesTheMissingFile)
{
  ScratchDir dir;
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(os2test::SelectMenuItem(frame, 111)) << "an instance exists without its library";
    os2test::MessageBoxInfo box;
    ASSERT_TRUE(os2test::WaitForMessageBox(&box));
    EXPECT_NE(box.text.find("Tarnvel.hlp"), std::string::npos) << box.text;
    os2test::AnswerMessageBox(MBID_OK);
    Exit(frame, ExitBy::Menu);
  });
}

TEST(ProductInformation, OkAndEnterGive1006AndEscGoesToTheDefaultProcessing)
{
  const struct {
    int key;  // 0: click OK
    ULONG result;
  } cases[] = {{0, DID_ABT_OK}, {Qt::Key_Return, DID_ABT_OK}, {Qt::Key_Escape, DID_CANCEL}};
  bool shot = false;
  for (const auto& c : cases) {
    ULONG result = 0;
    os2test::RunScript([&] {
      os2test::PostToGui([&] {
        result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, ProductInfoDlgProc, NULLHANDLE, DLG_PRODUCTINFO, NULL);
      });
      HWND dlg = os2test::WaitForDialog(DLG_PRODUCTINFO);
      ASSERT_NE(dlg, NULLHANDLE);
      if (!shot) shot = os2test::Screenshot(dlg, "product-information");
      EXPECT_EQ(os2test::Text(dlg, DID_ABT_VERSION), "Tarnvel V1.01.00");
      if (c.key == 0)
        os2test::Click(dlg, DID_ABT_OK);
      else
        os2test::PressKey(dlg, c.key);
      EXPECT_TRUE(os2test::WaitForDialogGone(dlg));
      EXPECT_TRUE(os2test::WaitFor([&] { return result != 0; }));
    });
    EXPECT_EQ(result, c.result) << "key " << c.key;
  }
}

}  // namespace
