// Settings through the real program: command 52, the job dialogs' default names, the next start.
#include <gtest/gtest.h>
#include <os2.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "contracts/tarnvel.h"
#include "jobs/crypt_dec.h"
#include "jobs/crypt_enc.h"
#include "os2test.h"
#include "settings/crypt_settings.h"
#include "shell/shell.h"
#include "resources/main_res.h"
#include "shell/startup.h"

namespace fs = std::filesystem;
using namespace os2test;

namespace {

// Runs the program on the GUI thread and script(frame) once its main window shows.
void RunProgram(const std::function<void(HWND frame)>& script)
{
  std::atomic<bool> ended{false};
  RunScript(
      [&] {
        HWND frame = WaitForFrame();
        ASSERT_NE(frame, NULLHANDLE);
        script(frame);
        EXPECT_TRUE(SelectMenuItem(frame, CMD_EXIT));
        EXPECT_TRUE(WaitFor([&] { return ended.load(); }));
      },
      [&] {
        TarnvelMain();
        ended = true;
      });
}

// Drives C and D on temporary directories; the program starts in C:\start with a profile there.
class SettingsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    std::string pattern = (fs::temp_directory_path() / "settings-program-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "c" / "start");
    fs::create_directories(root_ / "d");
    std::ofstream(root_ / "drives") << "C: " << (root_ / "c").string() << "\nD: " << (root_ / "d").string() << "\n";
    if (const char* old = getenv("OS2_DRIVEMAP")) oldDriveMap_ = old;
    setenv("OS2_DRIVEMAP", (root_ / "drives").c_str(), 1);
    oldCwd_ = fs::current_path();
    fs::current_path(root_ / "c" / "start");
    ASSERT_EQ(LxReloadDriveMap(), 0u);

    SettingsRecord record;
    memset(&record, 0, sizeof(record));
    iniSetDefaults(&record);
    strcpy(record.drive, "C");
    strcpy(record.path, "\\start");
    strcpy(record.extension, "TNV");
    iniPutDetails(NULLHANDLE, NULLHANDLE, "Tarnvel.ini", &record);
  }
  void TearDown() override
  {
    std::error_code ec;
    fs::current_path(oldCwd_, ec);
    fs::remove_all(root_, ec);
    // Restore the test run's own map, never the user's stored one.
    if (oldDriveMap_.empty()) unsetenv("OS2_DRIVEMAP"); else setenv("OS2_DRIVEMAP", oldDriveMap_.c_str(), 1);
  }

  fs::path root_;
  fs::path oldCwd_;
  std::string oldDriveMap_;
};

TEST_F(SettingsProgramTest, NewSettingsReachTheJobDialogsAndTheNextStart)
{
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(SelectMenuItem(frame, CMD_SETTINGS));
    HWND dlg = WaitForDialog(DLG_SETTINGS);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_EQ(Text(dlg, DID_SET_DRIVE), "C");
    EXPECT_EQ(FocusedId(dlg), (ULONG)DID_SET_DRIVE);
    EXPECT_TRUE(PressKey(dlg, Qt::Key_Down));  // the next drive in the list
    EXPECT_EQ(Text(dlg, DID_SET_DRIVE), "D");
    EXPECT_TRUE(Type(dlg, DID_SET_PATH, "\\out\\keys\\"));
    EXPECT_TRUE(Type(dlg, DID_SET_EXTENSION, "XYZ"));
    EXPECT_TRUE(Click(dlg, DID_SET_SHOWPROGRESS));
    EXPECT_TRUE(Click(dlg, DID_SET_OK));
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(box.text, "Your path does not exist. Create it ?");
    EXPECT_TRUE(AnswerMessageBox(MBID_YES));
    EXPECT_TRUE(WaitForDialogGone(dlg));

    ASSERT_TRUE(SelectMenuItem(frame, CMD_ENCRYPT));
    HWND enc = WaitForDialog(ENC_DIALOG);
    ASSERT_NE(enc, NULLHANDLE);
    EXPECT_EQ(Text(enc, ENC_TARGET), "D:\\out\\keys\\UNTITLED.XYZ");
    EXPECT_TRUE(Click(enc, ENC_CANCEL));
    EXPECT_TRUE(WaitForDialogGone(enc));

    ASSERT_TRUE(SelectMenuItem(frame, CMD_DECRYPT));
    HWND dec = WaitForDialog(DEC_DIALOG);
    ASSERT_NE(dec, NULLHANDLE);
    EXPECT_EQ(Text(dec, DEC_SOURCE), "D:\\out\\keys\\UNTITLED.XYZ");
    EXPECT_EQ(Text(dec, DEC_TARGET), "D:\\out\\keys\\Decrypt");
    EXPECT_TRUE(Click(dec, DEC_CANCEL));
    EXPECT_TRUE(WaitForDialogGone(dec));
  });
  EXPECT_TRUE(fs::is_directory(root_ / "d" / "out" / "keys"));

  // The next start finds them in the profile.
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(SelectMenuItem(frame, CMD_SETTINGS));
    HWND dlg = WaitForDialog(DLG_SETTINGS);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_EQ(Text(dlg, DID_SET_DRIVE), "D");
    EXPECT_EQ(Text(dlg, DID_SET_PATH), "\\out\\keys");
    EXPECT_EQ(Text(dlg, DID_SET_EXTENSION), "XYZ");
    EXPECT_TRUE(IsChecked(dlg, DID_SET_SHOWPROGRESS));
    EXPECT_TRUE(Click(dlg, DID_SET_CANCEL));
    EXPECT_TRUE(WaitForDialogGone(dlg));
  });
}

}  // namespace
