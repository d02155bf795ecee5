// Settings through the real program: command 52, the job dialogs' default names, the next start.
#include <gtest/gtest.h>
#include <os2.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tarnvel.h"
#include "drivemap.h"
#include "crypt_dec.h"
#include "crypt_enc.h"
#include <os2test.h>
#include "crypt_settings.h"
#include "shell.h"
#include "main_res.h"
#include "startup.h"

namespace fs = std::filesystem;
using namespace os2test;
using testfiles::DriveEntry;
using testfiles::TempDriveMap;

namespace {

// Runs the program on the GUI thread and script(frame) once its main window shows.
void RunProgram(const std::function<void(HWND frame)>& script)
{
  // The GUI thread sets this flag while the script polls it, hence the atomic.
  std::atomic<bool> ended{false};
  RunScript(
      [&] {
        HWND frame = WaitForFrame();
        ASSERT_NE(frame, NULLHANDLE);
        script(frame);
        // An ASSERT that fails inside script returns from script alone, so the exit command is
        // still sent and TarnvelMain can end.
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
    map_ = std::make_unique<TempDriveMap>(std::vector<DriveEntry>{{'C', "c", ""}, {'D', "d", ""}});
    // current_path throws on a missing directory, so it is created first; the relative profile
    // name below then resolves to this directory.
    fs::create_directories(map_->dirOf('C') / "start");
    fs::current_path(map_->dirOf('C') / "start");
    ASSERT_EQ(LxReloadDriveMap(), 0u);

    SettingsRecord record;
    // The record is zeroed before the defaults go in, and three strings are then fixed so that the
    // test knows what the first start shows.
    memset(&record, 0, sizeof(record));
    iniSetDefaults(&record);
    strcpy(record.drive, "C");
    strcpy(record.path, "\\start");
    strcpy(record.extension, "TNV");
    iniPutDetails(NULLHANDLE, NULLHANDLE, "Tarnvel.ini", &record);
  }
  void TearDown() override
  {
    map_.reset();
  }

  std::unique_ptr<TempDriveMap> map_;
};

TEST_F(SettingsProgramTest, NewSettingsReachTheJobDialogsAndTheNextStart)
{
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(SelectMenuItem(frame, CMD_SETTINGS));
    HWND dlg = WaitForDialog(DLG_SETTINGS);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_EQ(Text(dlg, DID_SET_DRIVE), "C");
    EXPECT_EQ(FocusedId(dlg), (ULONG)DID_SET_DRIVE);
    // The key acts on the focused control, so this step depends on the focus check above.
    EXPECT_TRUE(PressKey(dlg, Qt::Key_Down));  // the next drive in the list
    EXPECT_EQ(Text(dlg, DID_SET_DRIVE), "D");
    // The closing backslash is dropped on OK, as the names below and the second start show.
    EXPECT_TRUE(Type(dlg, DID_SET_PATH, "\\out\\keys\\"));
    EXPECT_TRUE(Type(dlg, DID_SET_EXTENSION, "XYZ"));
    EXPECT_TRUE(Click(dlg, DID_SET_SHOWPROGRESS));
    EXPECT_TRUE(Click(dlg, DID_SET_OK));
    MessageBoxInfo box;
    // D starts as an empty directory, so \out\keys is missing and OK asks first.
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(box.text, "Your path does not exist. Create it ?");
    EXPECT_TRUE(AnswerMessageBox(MBID_YES));
    EXPECT_TRUE(WaitForDialogGone(dlg));

    ASSERT_TRUE(SelectMenuItem(frame, CMD_ENCRYPT));
    HWND enc = WaitForDialog(ENC_DIALOG);
    ASSERT_NE(enc, NULLHANDLE);
    // Drive D, a colon, the stored path \out\keys, a backslash, UNTITLED, a dot and XYZ make up
    // the name; a backslash kept from the typing would show up doubled.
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
  // Neither level existed before, so one Yes had to create both.
  EXPECT_TRUE(fs::is_directory(map_->dirOf('D') / "out" / "keys"));

  // The next start finds them in the profile.
  RunProgram([&](HWND frame) {
    ASSERT_TRUE(SelectMenuItem(frame, CMD_SETTINGS));
    HWND dlg = WaitForDialog(DLG_SETTINGS);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_EQ(Text(dlg, DID_SET_DRIVE), "D");
    EXPECT_EQ(Text(dlg, DID_SET_PATH), "\\out\\keys");
    EXPECT_EQ(Text(dlg, DID_SET_EXTENSION), "XYZ");
    // One click in the first run switched this on, which relies on the defaults having it off.
    EXPECT_TRUE(IsChecked(dlg, DID_SET_SHOWPROGRESS));
    EXPECT_TRUE(Click(dlg, DID_SET_CANCEL));
    EXPECT_TRUE(WaitForDialogGone(dlg));
  });
}

}  // namespace
