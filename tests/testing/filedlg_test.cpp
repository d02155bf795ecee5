// WinFileDlg: the answer in drive-letter form, Cancel, the initial directory and pattern, and names
// too long for szFullFile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "helphook.h"
#include <os2lx.h>
#include <os2test.h>
#include "testfiles.h"
#include "testdlg.h"

using namespace os2test;

namespace {

class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    testdlg::Session();
    ASSERT_TRUE(tmp_.isValid());
    root_ = QDir(tmp_.path()).canonicalPath();
    ASSERT_TRUE(QDir(root_).mkpath("sub"));
    Touch(root_ + "/sub/file.txt");
    Touch(root_ + "/sub/other.dat");
    // Drive T: is the temporary directory.
    const QString map = root_ + "/drives";
    QFile f(map);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("C: /\nT: %1\n").arg(root_).toUtf8());
    f.close();
    setenv("OS2_DRIVEMAP", QFile::encodeName(map).constData(), 1);
    ASSERT_EQ(LxReloadDriveMap(), ULONG(NO_ERROR));
  }
  void TearDown() override {
    unsetenv("OS2_DRIVEMAP");
    LxReloadDriveMap();
  }
  static void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  std::string Native(const char* relative) const { return (root_ + "/" + relative).toStdString(); }

  // The dialog's view of itself, read on the GUI thread.
  struct Seen {
    QString title, directory;
    QStringList filters;
    bool helpButton = false;
    HWND hwnd = NULLHANDLE;
  };
  static Seen Look() {
    return OnGuiValue<Seen>([] {
      Seen seen;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->objectName() == "os2.filedlg" && d->isVisible()) {
          seen.title = d->windowTitle();
          seen.directory = d->directory().canonicalPath();
          seen.filters = d->nameFilters();
          seen.helpButton = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help) != nullptr;
          seen.hwnd = HWND(d->property("os2.hwnd").toUInt());
        }
      return seen;
    });
  }

  // The file list's call: FDS_CENTER | FDS_HELPBUTTON | FDS_OPEN_DIALOG, title "Select", name "*".
  HWND Open(FILEDLG& fild, const char* initial, const std::function<void()>& script) {
    std::memset(&fild, 0, sizeof fild);
    fild.cbSize = sizeof fild;
    fild.fl = FDS_CENTER | FDS_HELPBUTTON | FDS_OPEN_DIALOG;
    fild.pszTitle = title_;
    std::strcpy(fild.szFullFile, initial);
    HWND hwnd = NULLHANDLE;
    RunScript(script, [&] { hwnd = WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fild); });
    return hwnd;
  }

  QTemporaryDir tmp_;
  QString root_;
  char title_[8] = "Select";
};

TEST_F(FileDialog, AnswersInDriveLetterForm) {
  FILEDLG fild;
  const HWND hwnd = Open(fild, "T:\\sub\\*", [&] {
    ASSERT_TRUE(WaitForFileDialog());
    const Seen seen = Look();
    EXPECT_EQ(seen.title, "Select");
    EXPECT_EQ(seen.directory, root_ + "/sub");
    EXPECT_TRUE(seen.helpButton);
    EXPECT_TRUE(Screenshot(seen.hwnd, "testing_filedlg"));
    EXPECT_TRUE(AnswerFileDialog(Native("sub/file.txt")));
  });
  EXPECT_NE(hwnd, NULLHANDLE);
  EXPECT_EQ(fild.lReturn, LONG(DID_OK));
  EXPECT_STREQ(fild.szFullFile, "T:\\sub\\file.txt");
}

TEST_F(FileDialog, CancelLeavesTheNameAlone) {
  FILEDLG fild;
  const HWND hwnd = Open(fild, "*", [] {
    ASSERT_TRUE(WaitForFileDialog());
    EXPECT_TRUE(AnswerFileDialog(""));
  });
  EXPECT_NE(hwnd, NULLHANDLE);
  EXPECT_EQ(fild.lReturn, LONG(DID_CANCEL));
  EXPECT_STREQ(fild.szFullFile, "*");
}

TEST_F(FileDialog, InitialNamesSetDirectoryPatternAndFile) {
  struct Case {
    const char* initial;
    QString directory;
    QString firstFilter;  // empty: all files
  };
  QDir::setCurrent(root_ + "/sub");
  LxReloadDriveMap();  // the current directory of T: follows the working directory
  const Case cases[] = {
      {"*", root_ + "/sub", {}},
      {"T:\\sub\\*.txt", root_ + "/sub", "*.txt"},
      {"T:\\*", root_, {}},
      {"T:\\sub\\file.txt", root_ + "/sub", {}},
      {"Q:\\nowhere\\*", root_ + "/sub", {}},  // an unknown drive: the current directory
      {"T:\\gone\\deeper\\*.txt", root_, "*.txt"},  // a folder that went: the nearest one there is
  };
  for (const Case& c : cases) {
    FILEDLG fild;
    Open(fild, c.initial, [&] {
      ASSERT_TRUE(WaitForFileDialog());
      const Seen seen = Look();
      EXPECT_EQ(seen.directory, c.directory) << c.initial;
      if (!c.firstFilter.isEmpty()) {
        ASSERT_FALSE(seen.filters.isEmpty());
        EXPECT_EQ(seen.filters.front(), c.firstFilter) << c.initial;
      }
      EXPECT_TRUE(AnswerFileDialog(""));
    });
    EXPECT_EQ(fild.lReturn, LONG(DID_CANCEL));
  }
  QDir::setCurrent(QDir::tempPath());
}

TEST_F(FileDialog, WideEnoughToReadEveryColumn) {
  const QString longName = "a file whose name is long enough to be cut in a narrow list.txt";
  Touch(root_ + "/sub/" + longName);
  FILEDLG fild;
  Open(fild, "T:\\sub\\*", [&] {
    ASSERT_TRUE(WaitForFileDialog());
    struct Columns {
      bool detail = false;
      int width = 0, screenWidth = 0;
      int section[4] = {}, needed[4] = {};
      int charWidth = 0;
    };
    Columns seen;
    // The list is filled in the background: wait until it shows the files.
    EXPECT_TRUE(WaitFor([&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d || !d->isVisible()) continue;
        auto* view = d->findChild<QTreeView*>("treeView");
        if (!view || !view->model() || view->model()->rowCount(view->rootIndex()) < 3) return false;
        seen.detail = d->viewMode() == QFileDialog::Detail;
        seen.charWidth = view->fontMetrics().averageCharWidth();
        seen.width = d->frameGeometry().width();
        seen.screenWidth = d->screen()->availableGeometry().width();
        for (int i = 0; i < 4; ++i) {
          seen.section[i] = view->header()->sectionSize(i);
          seen.needed[i] = view->header()->sectionSizeHint(i);
          for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            seen.needed[i] = std::max(seen.needed[i],
                                      view->sizeHintForIndex(view->model()->index(row, i, view->rootIndex())).width());
        }
        return true;
      }
      return false;
    }));
    EXPECT_TRUE(seen.detail);
    EXPECT_GE(seen.width, std::min(800, seen.screenWidth * 8 / 10));
    EXPECT_LE(seen.width, seen.screenWidth);
    for (int i = 1; i < 4; ++i) EXPECT_GE(seen.section[i], seen.needed[i]) << "column " << i;
    // The name takes the room the others leave: the most, and room for 30 characters at least.
    EXPECT_GE(seen.section[0], std::max({seen.section[1], seen.section[2], seen.section[3]}))
        << seen.section[1] << " " << seen.section[2] << " " << seen.section[3];
    EXPECT_GE(seen.section[0], 30 * seen.charWidth);
    EXPECT_TRUE(AnswerFileDialog(""));
  });
}

// Qt's file dialog would keep its history and last folder in QtProject.conf of the user's
// configuration, and start from what another program left there.
TEST_F(FileDialog, NothingIsReadFromOrRecordedInTheUsersConfiguration) {
  const std::string child = testfiles::BesideTestProgram("testing_filedlg_child");
  ASSERT_EQ(child[0], '/');
  const std::string seeded =
      "[FileDialog]\nhistory=file:///etc, file:///usr\nlastVisited=file:///etc\nviewMode=List\n";
  for (bool seed : {false, true}) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string config = (home.path() + "/config").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(config)));
    if (seed) std::ofstream(config + "/QtProject.conf") << seeded;
    const childprocess::Outcome outcome = childprocess::Run(
        {child, "T:\\sub\\*", Native("sub/file.txt"), root_.toStdString()},
        {{"HOME", home.path().toStdString()},
         {"XDG_CONFIG_HOME", config},
         {"ASAN_OPTIONS", childprocess::SanitizerOptions()}},
        root_.toStdString());
    ASSERT_TRUE(outcome.exited && outcome.code == 0) << childprocess::Describe(outcome);
    // It starts where it is told, in its own view, with no history but where it is.
    EXPECT_NE(outcome.out.find("view=detail history=" + (root_ + "/sub\n").toStdString()), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("chosen=T:\\sub\\file.txt"), std::string::npos) << outcome.out;
    if (seed) {
      std::ifstream in(config + "/QtProject.conf");
      std::stringstream kept;
      kept << in.rdbuf();
      EXPECT_EQ(kept.str(), seeded) << "seeded: " << seed;
    } else {
      EXPECT_FALSE(QFile::exists(QString::fromStdString(config + "/QtProject.conf")));
    }
    EXPECT_FALSE(QFile::exists(home.path() + "/.config/QtProject.conf")) << "seeded: " << seed;
  }
}

TEST_F(FileDialog, NamesTooLongForTheBufferCannotBeChosen) {
  // A file whose drive-letter form is longer than 259 bytes.
  QString dir = root_;
  while (dir.size() - root_.size() < 300) dir += "/a_rather_long_directory_name";
  ASSERT_TRUE(QDir().mkpath(dir));
  Touch(dir + "/f.txt");
  FILEDLG fild;
  Open(fild, "*", [&] {
    ASSERT_TRUE(WaitForFileDialog());
    EXPECT_FALSE(AnswerFileDialog((dir + "/f.txt").toStdString()));
    MessageBoxInfo info;
    ASSERT_TRUE(WaitForMessageBox(&info));
    EXPECT_NE(info.text.find("too long"), std::string::npos) << info.text;
    EXPECT_TRUE(AnswerMessageBox(MBID_OK));
    EXPECT_TRUE(WaitForFileDialog(0));  // still open for another choice
    EXPECT_TRUE(AnswerFileDialog(Native("sub/other.dat")));
  });
  EXPECT_EQ(fild.lReturn, LONG(DID_OK));
  EXPECT_STREQ(fild.szFullFile, "T:\\sub\\other.dat");
}

TEST_F(FileDialog, AMissingFileIsRefusedAndTheDialogStays) {
  FILEDLG fild;
  Open(fild, "*", [&] {
    ASSERT_TRUE(WaitForFileDialog());
    EXPECT_FALSE(AnswerFileDialog(Native("sub/missing.txt")));
    EXPECT_TRUE(WaitForFileDialog(0));
    EXPECT_TRUE(AnswerFileDialog(""));
  });
  EXPECT_EQ(fild.lReturn, LONG(DID_CANCEL));
}

TEST_F(FileDialog, SaveAsAcceptsANewName) {
  FILEDLG fild;
  std::memset(&fild, 0, sizeof fild);
  fild.cbSize = sizeof fild;
  fild.fl = FDS_CENTER | FDS_SAVEAS_DIALOG;
  std::strcpy(fild.szFullFile, "T:\\sub\\new.txt");
  HWND hwnd = NULLHANDLE;
  RunScript(
      [&] {
        ASSERT_TRUE(WaitForFileDialog());
        EXPECT_EQ(Look().title, "Save As");
        EXPECT_TRUE(AnswerFileDialog(Native("sub/new.txt")));
      },
      [&] { hwnd = WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fild); });
  EXPECT_NE(hwnd, NULLHANDLE);
  EXPECT_EQ(fild.lReturn, LONG(DID_OK));
  EXPECT_STREQ(fild.szFullFile, "T:\\sub\\new.txt");
  EXPECT_FALSE(QFile::exists(root_ + "/sub/new.txt"));  // choosing a name creates nothing
}

HelpRequest g_help;
int g_helpCalls = 0;

TEST_F(FileDialog, HelpButtonAsksTheOwnerForHelp) {
  testdlg::Record record;
  const HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, testdlg::TestDlgProc, NULLHANDLE, testdlg::kDialog, &record);
  ASSERT_NE(dlg, NULLHANDLE);
  WinShowWindow(dlg, TRUE);
  g_helpCalls = 0;
  LxSetHelpHandler([](const HelpRequest& r) -> BOOL {
    g_help = r;
    ++g_helpCalls;
    return TRUE;
  });
  FILEDLG fild;
  std::memset(&fild, 0, sizeof fild);
  fild.cbSize = sizeof fild;
  fild.fl = FDS_CENTER | FDS_HELPBUTTON | FDS_OPEN_DIALOG;
  std::strcpy(fild.szFullFile, "*");
  RunScript(
      [&] {
        ASSERT_TRUE(WaitForFileDialog());
        OnGui([] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "os2.filedlg" && w->isVisible())
              if (auto* help = w->findChild<QPushButton*>("os2.filedlg.help"))
                QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, help->mapTo(w, help->rect().center()));
        });
        EXPECT_TRUE(WaitFor([] { return g_helpCalls == 1; }, 1000));
        OnGui([&] {
          EXPECT_EQ(g_help.hwndActive, dlg);
          EXPECT_EQ(g_help.idWindow, testdlg::kDialog);
        });
        EXPECT_TRUE(WaitForFileDialog(0));
        EXPECT_TRUE(AnswerFileDialog(""));
      },
      [&] { WinFileDlg(HWND_DESKTOP, dlg, &fild); });
  LxSetHelpHandler(nullptr);
  EXPECT_EQ(fild.lReturn, LONG(DID_CANCEL));
  WinDestroyWindow(dlg);
}

TEST_F(FileDialog, NoStructureNoDialog) { EXPECT_EQ(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr), NULLHANDLE); }

}  // namespace
