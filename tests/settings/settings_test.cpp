// The Settings dialog, driven like a user would through the test driver.
#include <gtest/gtest.h>
#include <os2.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tarnvel.h"
#include "drivemap.h"
#include <os2test.h>
#include "crypt_settings.h"
#include "settingsdlg.h"
#include "globals.h"

namespace fs = std::filesystem;
using namespace os2test;
using testfiles::DriveEntry;
using testfiles::TempDir;
using testfiles::TempDriveMap;

namespace {

// The names start-up loads into the program's global state.
const bool namesLoaded = (strcpy(profileName, "Tarnvel.ini"), strcpy(keyLibraryName, "Tarnvel.dll"), true);
// Created together with hab, once for the process, and shared by the tests that follow.
HMQ hmq;

// Numbers of the key dialog and its controls, which have to agree with the dialog that
// DID_SET_DEFAULTKEYS opens.
constexpr ULONG kGenKeysDlg = 300;
constexpr ULONG kPassPhrase = 305;
constexpr ULONG kGenKeysOk = 315;
constexpr ULONG kGenKeysCancel = 316;

// Drives C and D on temporary directories, A a diskette drive without a diskette;
// the process starts on C in its directory "start", where the profile lives.
class SettingsDialogTest : public ::testing::Test {
 protected:
  // The check on hab keeps a second initialisation out when another test in this process has
  // already made one.
  static void SetUpTestSuite()
  {
    if (hab == NULLHANDLE) {
      hab = WinInitialize(0);
      hmq = WinCreateMsgQueue(hab, 0);
    }
  }

  void SetUp() override
  {
    ASSERT_NE(hab, NULLHANDLE);
    // The order matters: the map makes the drive directories, start is created below C, the
    // process moves there, and the reload comes last. The StartDir check then proves that the
    // drive layer sees C:start before a test relies on it.
    map_ = std::make_unique<TempDriveMap>(
        std::vector<DriveEntry>{{'A', "floppy", "removable", false}, {'C', "c", ""}, {'D', "d", ""}});
    fs::create_directories(C() / "start");
    fs::current_path(C() / "start");
    ASSERT_EQ(LxReloadDriveMap(), 0u);
    ASSERT_EQ(StartDir(), "C:start");

    // The dialog works on this global record, which would otherwise carry over from the previous
    // test. The memset leaves removeIncomplete and showProgress at 0, and tests count on these
    // starting values when they click a box.
    memset(&settings, 0, sizeof(settings));
    strcpy(settings.drive, "C");
    strcpy(settings.path, "\\start");
    strcpy(settings.extension, "TNV");
    settings.informOnCompletion = 1;
    settings.saveWindowPosition = 1;
    settings.x = 10, settings.y = 20, settings.cx = 300, settings.cy = 200;
  }

  void TearDown() override
  {
    map_.reset();
  }

  fs::path C() const { return map_->dirOf('C'); }
  fs::path D() const { return map_->dirOf('D'); }
  // Built from the drive's real directory, so it stays the same even when a test changes the
  // working directory.
  fs::path Profile() const { return C() / "start" / "Tarnvel.ini"; }

  // Gives drive and directory in one string. Drives count from 1 for A, so 3 becomes 'A' + 3 - 1 =
  // 'C'; the directory comes without a leading backslash, hence "C:start" and not "C:\start".
  static std::string StartDir()
  {
    BYTE buffer[CCHMAXPATH] = {};
    ULONG length = sizeof(buffer);
    ULONG drive = 0, logical = 0;
    DosQueryCurrentDisk(&drive, &logical);
    DosQueryCurrentDir(0, buffer, &length);
    return std::string(1, (char)('A' + drive - 1)) + ":" + reinterpret_cast<char*>(buffer);
  }
  // Asks for one drive's own current directory, which exists for drives other than the current one
  // too. The number counts from 1 for A, so 4 is D.
  static std::string DirOfDrive(ULONG drive)
  {
    BYTE buffer[CCHMAXPATH] = {};
    ULONG length = sizeof(buffer);
    if (DosQueryCurrentDir(drive, buffer, &length) != NO_ERROR)
      return "<error>";
    return reinterpret_cast<char*>(buffer);
  }

  // Opens the dialog on the GUI thread, as command 52 does; Closed() tells when WinDlgBox has returned.
  HWND Open()
  {
    // Reset before the post, or Closed() could see the true left by an earlier case and return
    // while the new dialog is still open.
    closed_ = false;
    result_ = 0;
    // WinDlgBox returns only when the dialog ends, so the call is posted and the script goes on to
    // drive the dialog. result_ is set before closed_, so a test may read it once Closed() has
    // returned true.
    PostToGui([this] {
      result_ = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, SettingsDlgProc, NULLHANDLE, DLG_SETTINGS, NULL);
      closed_ = true;
    });
    return WaitForDialog(DLG_SETTINGS);
  }
  bool Closed() { return WaitFor([this] { return closed_.load(); }); }
  // Opens the dialog, types the path and presses OK.
  HWND OpenAndOk(const char* path)
  {
    // EXPECT is used because ASSERT needs a function that returns void. The method returns right
    // after the click without waiting for the dialog to close, so the caller can answer a message
    // box first.
    HWND dlg = Open();
    EXPECT_NE(dlg, NULLHANDLE);
    EXPECT_TRUE(Type(dlg, DID_SET_PATH, path));
    EXPECT_TRUE(Click(dlg, DID_SET_OK));
    return dlg;
  }
  // Copies the record on the GUI thread, where the dialog procedure changes it, so the script
  // never reads it halfway through an update.
  static SettingsRecord Record() { return OnGuiValue<SettingsRecord>([] { return settings; }); }
  static std::vector<std::string> DriveList(HWND dlg)
  {
    return OnGuiValue<std::vector<std::string>>([dlg] {
      std::vector<std::string> items;
      LONG n = LONGFROMMR(WinSendDlgItemMsg(dlg, DID_SET_DRIVE, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
      for (LONG i = 0; i < n; i++) {
        // Room for a short drive name and its terminating zero; the size travels in the same
        // message parameter as the item index.
        CHAR text[8] = {};
        WinSendDlgItemMsg(dlg, DID_SET_DRIVE, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof(text)), MPFROMP(text));
        items.push_back(text);
      }
      return items;
    });
  }
  // Reads the profile back from disk into a fresh record, so a check on it proves what was written
  // and not merely what the global record holds.
  SettingsRecord Stored() const
  {
    SettingsRecord stored;
    memset(&stored, 0, sizeof(stored));
    iniGetDetails(hab, Profile().c_str(), &stored);
    return stored;
  }

  std::unique_ptr<TempDriveMap> map_;
  // Atomic because the GUI thread sets it while the script thread polls it.
  std::atomic<bool> closed_{false};
  // Plain, not atomic, so it is read after Closed() or after RunScript, not while the dialog is
  // open.
  ULONG result_ = 0;
};

// For "Q" the list has no entry, so the field shows A, yet the record must still say "Q" after
// Cancel: what the dialog displays does not flow back by itself.
TEST_F(SettingsDialogTest, FillsItsControlsFromTheRecord)
{
  struct Case {
    const char* drive;
    const char* shown;
  } cases[] = {{"D", "D"}, {"C", "C"}, {"Q", "A"}, {"", "A"}};  // no match: the first listed drive
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    strcpy(settings.drive, c.drive);
    strcpy(settings.path, "\\keys\\work");
    strcpy(settings.extension, "ABC");
    // The four flags are the reverse of what SetUp gives informOnCompletion, saveWindowPosition,
    // showProgress and removeIncomplete, so a dialog that ignored the record would be noticed.
    settings.removeIncomplete = 1;
    settings.informOnCompletion = 0;
    settings.showProgress = 1;
    settings.saveWindowPosition = 0;
    RunScript([&] {
      HWND dlg = Open();
      ASSERT_NE(dlg, NULLHANDLE);
      // A is listed although its drive holds no diskette.
      EXPECT_EQ(DriveList(dlg), (std::vector<std::string>{"A", "C", "D"}));
      EXPECT_EQ(Text(dlg, DID_SET_DRIVE), c.shown);
      EXPECT_EQ(Text(dlg, DID_SET_PATH), "\\keys\\work");
      EXPECT_EQ(Text(dlg, DID_SET_EXTENSION), "ABC");
      EXPECT_TRUE(IsChecked(dlg, DID_SET_REMOVEINCOMPLETE));
      EXPECT_FALSE(IsChecked(dlg, DID_SET_INFORM));
      EXPECT_TRUE(IsChecked(dlg, DID_SET_SHOWPROGRESS));
      EXPECT_FALSE(IsChecked(dlg, DID_SET_SAVEPOSITION));
      EXPECT_EQ(FocusedId(dlg), (ULONG)DID_SET_DRIVE);
      // The pointer has to be the plain arrow again by the time the dialog can be used.
      EXPECT_EQ(OnGuiValue<HPOINTER>([] { return WinQueryPointer(HWND_DESKTOP); }),
                OnGuiValue<HPOINTER>([] { return WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE); }));
      EXPECT_TRUE(Click(dlg, DID_SET_CANCEL));
      EXPECT_TRUE(Closed());
    });
    EXPECT_EQ(result_, (ULONG)DID_SET_CANCEL);
    EXPECT_STREQ(settings.drive, c.drive) << "Cancel reads no control";
  }
  EXPECT_FALSE(fs::exists(Profile()));
}

// Check boxes and text fields behave differently: a click changes the global record straight away
// and Cancel does not undo it, while a typed extension reaches the record only through OK.
TEST_F(SettingsDialogTest, CheckBoxClicksChangeTheRecordAtOnceAndCancelWritesNoProfile)
{
  // Pairs a control with its record field through a member pointer, so one loop can click a box
  // and compare the four fields.
  struct Box {
    ULONG id;
    LONG SettingsRecord::*field;
  } boxes[] = {{DID_SET_REMOVEINCOMPLETE, &SettingsRecord::removeIncomplete},
               {DID_SET_INFORM, &SettingsRecord::informOnCompletion},
               {DID_SET_SHOWPROGRESS, &SettingsRecord::showProgress},
               {DID_SET_SAVEPOSITION, &SettingsRecord::saveWindowPosition}};
  const SettingsRecord before = settings;
  RunScript([&] {
    HWND dlg = Open();
    ASSERT_NE(dlg, NULLHANDLE);
    SettingsRecord expected = before;
    for (const Box& b : boxes) {
      ASSERT_TRUE(Click(dlg, b.id));
      // The expected record follows the clicks so far. Checking the four fields after a click also
      // shows that it touched no other box's field.
      expected.*b.field = expected.*b.field ? 0 : 1;
      const SettingsRecord now = Record();
      for (const Box& any : boxes)
        EXPECT_EQ(now.*any.field, expected.*any.field) << "box " << any.id << " after a click on " << b.id;
    }
    // Twice on the same box: back to where it was.
    ASSERT_TRUE(Click(dlg, DID_SET_SHOWPROGRESS));
    // The loop left showProgress at 1; this click takes it back to its first value 0, and the next
    // one sets it to 1 again, so that the four fields end reversed for the check after the script.
    EXPECT_EQ(Record().showProgress, before.showProgress);
    ASSERT_TRUE(Click(dlg, DID_SET_SHOWPROGRESS));
    EXPECT_TRUE(Type(dlg, DID_SET_EXTENSION, "XYZ"));
    EXPECT_TRUE(PressKey(dlg, Qt::Key_Escape));
    EXPECT_TRUE(Closed());
  });
  // Escape ends the dialog with the system's DID_CANCEL, not with the id of the dialog's own
  // Cancel button.
  EXPECT_EQ(result_, (ULONG)DID_CANCEL);
  for (const Box& b : boxes)
    EXPECT_EQ(settings.*b.field, before.*b.field ? 0 : 1) << b.id;
  EXPECT_STREQ(settings.extension, "TNV");
  EXPECT_FALSE(fs::exists(Profile()));
}

TEST_F(SettingsDialogTest, OkStoresTheWholeRecordWithOneTrailingBackslashRemoved)
{
  fs::create_directories(C() / "keys" / "work");
  // The literal is split because a hex escape takes in as many hex digits as follow: without the
  // split, the c of "cher" would become part of \xbc.
  fs::create_directories(C() / "B\xc3\xbc" "cher");
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"\\keys\\work", "\\keys\\work"},
      {"\\keys\\work\\", "\\keys\\work"},
      {"\\keys\\work\\\\", "\\keys\\work\\"},  // of two, only the last
      {"\\", ""},
      {"", ""},
      {"\\B\xc3\xbc" "cher\\", "\\B\xc3\xbc" "cher"},  // UTF-8 reaches the file system as typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Removed for each case, so that finding the profile afterwards proves that this OK wrote it.
    fs::remove(Profile());
    // Earlier cases leave their values in the global record; back at 0, the single click below
    // gives 1.
    settings.showProgress = 0;
    RunScript([&] {
      HWND dlg = Open();
      ASSERT_NE(dlg, NULLHANDLE);
      EXPECT_TRUE(Click(dlg, DID_SET_SHOWPROGRESS));
      // An empty string leaves nothing to type, so the field is cleared directly on the GUI
      // thread.
      if (*c.typed)
        EXPECT_TRUE(Type(dlg, DID_SET_PATH, c.typed));
      else
        OnGui([dlg] { WinSetDlgItemText(dlg, DID_SET_PATH, ""); });
      EXPECT_TRUE(Type(dlg, DID_SET_EXTENSION, "enc"));
      EXPECT_TRUE(Click(dlg, DID_SET_OK));
      // Every path here exists: no question.
      EXPECT_TRUE(Closed());
    });
    EXPECT_EQ(result_, (ULONG)DID_SET_OK);
    EXPECT_STREQ(settings.path, c.stored);
    EXPECT_STREQ(settings.extension, "enc");
    EXPECT_EQ(StartDir(), "C:start");
    ASSERT_TRUE(fs::exists(Profile()));
    SettingsRecord stored = Stored();
    EXPECT_STREQ(stored.drive, "C");
    EXPECT_STREQ(stored.path, c.stored);
    EXPECT_STREQ(stored.extension, "enc");
    EXPECT_EQ(stored.showProgress, 1);
    EXPECT_EQ(stored.informOnCompletion, 1);
    EXPECT_EQ(stored.saveWindowPosition, 1);
    EXPECT_EQ(stored.removeIncomplete, 0);
    // No control shows cx, so its value in the file shows that OK writes the fields the dialog
    // does not display as well.
    EXPECT_EQ(stored.cx, 300);
  }
}

// The same directory exists on both drives, so existence alone cannot tell which one was tested;
// the current directory left on D can.
TEST_F(SettingsDialogTest, OkOnAnotherDriveTestsThePathThereAndRestoresTheCurrentDrive)
{
  fs::create_directories(D() / "out");
  fs::create_directories(C() / "out");  // on the current drive, which must not count
  strcpy(settings.drive, "D");
  RunScript([&] {
    HWND dlg = Open();
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_TRUE(Type(dlg, DID_SET_PATH, "\\out"));
    EXPECT_TRUE(Click(dlg, DID_SET_OK));
    EXPECT_TRUE(Closed());
  });
  EXPECT_EQ(result_, (ULONG)DID_SET_OK);
  EXPECT_EQ(StartDir(), "C:start");
  EXPECT_EQ(DirOfDrive(4), "out") << "the chosen drive stays in the tested directory";
  EXPECT_STREQ(Stored().drive, "D");
  EXPECT_STREQ(Stored().path, "\\out");
}

// With nothing in the list there is no selection to read, so the drive in the record has to stand
// instead of being replaced by an empty string.
TEST_F(SettingsDialogTest, AnEmptyDriveListKeepsTheRecordsDrive)
{
  fs::create_directories(D() / "out");
  struct Case {
    const char* drive;
    const char* path;
  } cases[] = {
      {"D", "\\out"},      // tested on D, where it exists: no question
      {"Q", "\\missing"},  // no such drive: nothing is tested or created on another one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    strcpy(settings.drive, c.drive);
    // No drives listed: QueryDrives cannot have its work buffer.
    ASSERT_EQ(LxSetFault("DosAllocMem", 1, ERROR_NOT_ENOUGH_MEMORY), 0u);
    RunScript([&] {
      HWND dlg = Open();
      ASSERT_NE(dlg, NULLHANDLE);
      EXPECT_TRUE(DriveList(dlg).empty());
      EXPECT_TRUE(Type(dlg, DID_SET_PATH, c.path));
      EXPECT_TRUE(Click(dlg, DID_SET_OK));
      EXPECT_TRUE(Closed());
    });
    // Cleared before the profile is read back and before the next case, so the fault stays with
    // this dialog.
    LxClearFaults();
    EXPECT_EQ(result_, (ULONG)DID_SET_OK);
    EXPECT_STREQ(settings.drive, c.drive);
    EXPECT_STREQ(Stored().drive, c.drive);
    EXPECT_STREQ(Stored().path, c.path);
    EXPECT_EQ(StartDir(), "C:start");
    // With Q unknown, a test or creation that fell back to the current drive would leave its
    // directory on C.
    EXPECT_FALSE(fs::exists(C() / "missing"));
  }
}

// Yes creates the path and stores it, No stores it without creating it, and Cancel returns to the
// dialog with no profile written.
TEST_F(SettingsDialogTest, MissingPathIsOfferedForCreation)
{
  struct Case {
    ULONG answer;
    bool created, closed;
  } cases[] = {{MBID_YES, true, true}, {MBID_NO, false, true}, {MBID_CANCEL, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The Yes case makes this tree; left in place, it would keep the question from coming up in
    // the next case.
    fs::remove_all(D() / "new");
    fs::remove(Profile());
    strcpy(settings.drive, "D");
    strcpy(settings.path, "\\old");
    strcpy(settings.extension, "TNV");
    RunScript([&] {
      HWND dlg = Open();
      ASSERT_NE(dlg, NULLHANDLE);
      EXPECT_TRUE(Type(dlg, DID_SET_PATH, "\\new\\deeper\\"));
      EXPECT_TRUE(Type(dlg, DID_SET_EXTENSION, "XYZ"));
      EXPECT_TRUE(Click(dlg, DID_SET_OK));
      MessageBoxInfo box;
      ASSERT_TRUE(WaitForMessageBox(&box));
      EXPECT_EQ(box.text, "Your path does not exist. Create it ?");
      EXPECT_EQ(box.title, "Settings Information");
      EXPECT_EQ(box.style, 0x45u);
      EXPECT_EQ(box.owner, dlg);
      if (c.answer == MBID_YES) {
        EXPECT_TRUE(Screenshot(NULLHANDLE, "settings_create_path"));
      }
      EXPECT_TRUE(AnswerMessageBox(c.answer));
      if (c.closed) {
        EXPECT_TRUE(Closed());
      } else {
        // A false result is wanted here: the dialog must still be there after the short wait.
        EXPECT_FALSE(WaitForDialogGone(dlg, 300));
        // The drive and the path, already without its closing backslash, are in the record before
        // the question is asked. Cancel does not take them back, and the extension is read later,
        // so it still has its old value.
        EXPECT_EQ(Record().drive, std::string("D"));
        EXPECT_STREQ(Record().path, "\\new\\deeper");
        EXPECT_STREQ(Record().extension, "TNV") << "the extension is not read";
        EXPECT_EQ(OnGuiValue<std::string>([] { return StartDir(); }), "C:start");
        EXPECT_TRUE(Click(dlg, DID_SET_CANCEL));
        EXPECT_TRUE(Closed());
      }
    });
    EXPECT_EQ(fs::is_directory(D() / "new" / "deeper"), c.created);
    EXPECT_FALSE(fs::exists(C() / "new")) << "nothing on the current drive";
    EXPECT_EQ(StartDir(), "C:start");
    EXPECT_STREQ(settings.path, "\\new\\deeper");
    // Closing and saving go together: the dialog closes on Yes and No, and in those cases the
    // profile exists.
    EXPECT_EQ(fs::exists(Profile()), c.closed);
    if (c.closed) {
      EXPECT_EQ(result_, (ULONG)DID_SET_OK);
      EXPECT_STREQ(Stored().path, "\\new\\deeper");
      EXPECT_STREQ(Stored().extension, "XYZ");
    } else {
      EXPECT_STREQ(settings.extension, "TNV");
    }
  }
}

TEST_F(SettingsDialogTest, FieldLimitsAndPathsStoredAsTyped)
{
  // One backslash and 63 letters make 64 characters, the most the field takes. The six letters
  // typed after them must be dropped, just as "ABCDE" is cut to "ABC".
  const std::string path64 = "\\" + std::string(63, 'p');
  RunScript([&] {
    HWND dlg = Open();
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_TRUE(Type(dlg, DID_SET_PATH, path64 + "qrstuv"));
    EXPECT_EQ(Text(dlg, DID_SET_PATH), path64);
    EXPECT_TRUE(Type(dlg, DID_SET_EXTENSION, "ABCDE"));
    EXPECT_EQ(Text(dlg, DID_SET_EXTENSION), "ABC");
    EXPECT_TRUE(Click(dlg, DID_SET_OK));
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    // The long path was never created; No still stores it, which is what the test needs.
    EXPECT_TRUE(AnswerMessageBox(MBID_NO));
    EXPECT_TRUE(Closed());
  });
  EXPECT_EQ(std::string(settings.path), path64);
  EXPECT_STREQ(settings.extension, "ABC");
  EXPECT_EQ(std::string(Stored().path), path64);

  // A name the file system may refuse is tested like any other: missing, offered, stored as typed.
  const std::string refused = "\\bad*?|<name>:";
  // The name holds no dots, so it passes the check that turns down paths such as \keys\.. and gets
  // as far as the question.
  RunScript([&] {
    HWND dlg = Open();
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_TRUE(Type(dlg, DID_SET_PATH, refused));
    EXPECT_TRUE(Click(dlg, DID_SET_OK));
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(&box));
    EXPECT_EQ(box.text, "Your path does not exist. Create it ?");
    EXPECT_TRUE(AnswerMessageBox(MBID_YES));
    EXPECT_TRUE(Closed());
  });
  EXPECT_EQ(std::string(settings.path), refused);
  EXPECT_EQ(std::string(Stored().path), refused);
  EXPECT_EQ(StartDir(), "C:start");
}

TEST_F(SettingsDialogTest, DefaultKeysRunsTheKeyDialogOnTheDefaultSetOwnedByTheSettingsDialog)
{
  // Both key sets start empty, so at the end the valid flags show which of them the dialog filled:
  // 1 in the default set, 0 in the selected one.
  clrKeys(&defaultKeys);
  clrKeys(&selectedKeys);
  RunScript([&] {
    HWND dlg = Open();
    ASSERT_NE(dlg, NULLHANDLE);
    ASSERT_TRUE(Click(dlg, DID_SET_DEFAULTKEYS));
    HWND keys = WaitForDialog(kGenKeysDlg);
    ASSERT_NE(keys, NULLHANDLE);
    // The owner ties the key dialog to the Settings dialog, which must still be open and usable
    // once the keys are done.
    EXPECT_EQ(OnGuiValue<HWND>([keys] { return WinQueryWindow(keys, QW_OWNER); }), dlg);
    EXPECT_TRUE(Click(keys, kGenKeysCancel));
    EXPECT_TRUE(WaitForDialogGone(keys));
    EXPECT_EQ(Record().drive, std::string("C"));
    // Cancel in the key dialog leaves the default set empty, and the button must work a second
    // time afterwards.
    EXPECT_EQ(OnGuiValue<ULONG>([] { return defaultKeys.valid; }), 0u);

    ASSERT_TRUE(Click(dlg, DID_SET_DEFAULTKEYS));
    keys = WaitForDialog(kGenKeysDlg);
    ASSERT_NE(keys, NULLHANDLE);
    EXPECT_TRUE(Type(keys, kPassPhrase, "correct horse battery staple"));
    EXPECT_TRUE(Click(keys, kGenKeysOk));
    // The wait is far longer than elsewhere because the keys are made before the dialog goes away.
    EXPECT_TRUE(WaitForDialogGone(keys, 20000));
    EXPECT_FALSE(WaitForDialogGone(dlg, 200)) << "the Settings dialog stays open";
    EXPECT_TRUE(Click(dlg, DID_SET_CANCEL));
    EXPECT_TRUE(Closed());
  });
  EXPECT_EQ(defaultKeys.valid, 1u);
  EXPECT_EQ(selectedKeys.valid, 0u);
  EXPECT_FALSE(fs::exists(Profile())) << "keys never reach the profile";
}

// The real machine's drive list, as a user's first start would make it.
TEST(SettingsDialogScreenshot, WithTheRealDriveList)
{
  // This test does not use the fixture, so its set-up may not have run, for example when this test
  // is selected alone.
  if (hab == NULLHANDLE) {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
  }
  // The drive layer gets an empty configuration directory, so it makes its map as on a first start
  // and leaves the user's own alone. Both variables have to be set up before the reload, which
  // reads the map anew.
  TempDir config("settings-config");
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  unsetenv("OS2_DRIVEMAP");
  ASSERT_EQ(LxReloadDriveMap(), 0u);
  memset(&settings, 0, sizeof(settings));
  strcpy(settings.drive, "C");
  strcpy(settings.path, "\\tmp");
  strcpy(settings.extension, "TNV");
  settings.informOnCompletion = 1;
  settings.saveWindowPosition = 1;
  // The posted lambda holds a reference to this local, so the script waits for it before the test
  // returns.
  std::atomic<bool> closed{false};
  RunScript([&] {
    PostToGui([&] {
      WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, SettingsDlgProc, NULLHANDLE, DLG_SETTINGS, NULL);
      closed = true;
    });
    HWND dlg = WaitForDialog(DLG_SETTINGS);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_EQ(Text(dlg, DID_SET_DRIVE), "C");
    // The layer's first-start map: the root as C, the home directory as H, then mounted media.
    std::vector<std::string> drives = OnGuiValue<std::vector<std::string>>([dlg] {
      // Repeats the fixture's DriveList, which is protected and therefore out of reach for a plain
      // TEST.
      std::vector<std::string> items;
      LONG n = LONGFROMMR(WinSendDlgItemMsg(dlg, DID_SET_DRIVE, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
      for (LONG i = 0; i < n; i++) {
        CHAR text[8] = {};
        WinSendDlgItemMsg(dlg, DID_SET_DRIVE, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof(text)), MPFROMP(text));
        items.push_back(text);
      }
      return items;
    });
    // Looks for C and H instead of comparing the whole list, because mounted media differ between
    // machines.
    EXPECT_NE(std::find(drives.begin(), drives.end(), "C"), drives.end());
    EXPECT_NE(std::find(drives.begin(), drives.end(), "H"), drives.end());
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
    EXPECT_TRUE(Screenshot(dlg, "settings_dialog"));
    EXPECT_TRUE(Click(dlg, DID_SET_CANCEL));
    EXPECT_TRUE(WaitFor([&] { return closed.load(); }));
  });
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

namespace {

// A path that cannot be created is reported with the reason, and the dialog stays open for
// correction; nothing is stored until OK succeeds.
TEST_F(SettingsDialogTest, PathThatCannotBeCreatedIsReportedAndTheDialogStaysOpen)
{
  // Adds a drive on which no directory can be made; the layer learns of it through the reload. The
  // second case fails for another reason: \afile is a file, so nothing can be created below it.
  std::ofstream(map_->mapFile(), std::ios::app) << "P: /proc\n";
  ASSERT_EQ(LxReloadDriveMap(), 0u);
  std::ofstream(C() / "afile") << "a file, not a directory";
  fs::create_directories(C() / "good");
  // The reason names the place that failed, not always the whole path: for \afile\below it is
  // C:\afile, the part that is in the way.
  struct Case {
    const char* drive;
    const char* path;
    const char* named;  // the part the reason names
  } cases[] = {{"P", "\\nothere", "P:\\nothere"}, {"C", "\\afile\\below", "C:\\afile"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    strcpy(settings.drive, c.drive);
    RunScript([&] {
      HWND dlg = OpenAndOk(c.path);
      // The first box is the usual question, checked in another test; the second one, after Yes,
      // carries the error.
      ASSERT_TRUE(WaitForMessageBox(nullptr));
      EXPECT_TRUE(AnswerMessageBox(MBID_YES));
      MessageBoxInfo box;
      ASSERT_TRUE(WaitForMessageBox(&box));
      const std::string first = "Your path could not be created.\n\n";
      EXPECT_EQ(box.text.substr(0, first.size()), first);
      EXPECT_GT(box.text.size(), first.size()) << "a reason follows";
      EXPECT_NE(box.text.find(c.named), std::string::npos) << box.text;
      EXPECT_EQ(box.title, "Settings Information");
      EXPECT_EQ(box.owner, dlg);
      if (c.drive[0] == 'P') {
        EXPECT_TRUE(Screenshot(NULLHANDLE, "settings_create_failed"));
      }
      EXPECT_TRUE(AnswerMessageBox(MBID_OK));
      EXPECT_FALSE(WaitForDialogGone(dlg, 300)) << "the dialog stays open";
      // The focus goes to the path field, so the user can correct the entry at once.
      EXPECT_EQ(FocusedId(dlg), (ULONG)DID_SET_PATH);
      EXPECT_FALSE(fs::exists(Profile()));
      // Corrected, OK goes through.
      OnGui([dlg] { WinSendDlgItemMsg(dlg, DID_SET_DRIVE, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE)); });
      // The drive is now C, item 1 of the list when A counts as 0, and \good exists there, so OK
      // asks nothing this time.
      EXPECT_TRUE(Type(dlg, DID_SET_PATH, "\\good"));
      EXPECT_TRUE(Click(dlg, DID_SET_OK));
      EXPECT_TRUE(Closed());
    });
    EXPECT_EQ(result_, (ULONG)DID_SET_OK);
    EXPECT_STREQ(Stored().path, "\\good");
    EXPECT_EQ(StartDir(), "C:start");
    // The next case expects no profile after its failed attempt, so this one's must go.
    fs::remove(Profile());
  }
}

// Paths and extensions that the profile could not give back are refused in the dialog with a
// message, the focus on the field; the record and the profile stay as they were.
TEST_F(SettingsDialogTest, RefusesPathsAndExtensionsThatWouldNotComeBack)
{
  // The paths hold a "..", a "." or a name that ends in a dot; the extensions hold a slash, a dot
  // or a backslash. field is the control that must have the focus after the message.
  struct Case {
    const char* path;
    const char* extension;
    ULONG field;
  } cases[] = {
      {"..\\..\\..", "TNV", DID_SET_PATH},
      {"\\keys\\..", "TNV", DID_SET_PATH},
      {"\\a\\.\\b", "TNV", DID_SET_PATH},
      {"\\dots.", "TNV", DID_SET_PATH},
      {"\\start", "/..", DID_SET_EXTENSION},
      {"\\start", "a.b", DID_SET_EXTENSION},
      {"\\start", "x\\y", DID_SET_EXTENSION},
  };
  // Limits the screenshot to the first refused extension.
  bool shot = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.extension);
    RunScript([&] {
      HWND dlg = Open();
      ASSERT_NE(dlg, NULLHANDLE);
      EXPECT_TRUE(Type(dlg, DID_SET_PATH, c.path));
      EXPECT_TRUE(Type(dlg, DID_SET_EXTENSION, c.extension));
      EXPECT_TRUE(Click(dlg, DID_SET_OK));
      MessageBoxInfo box;
      ASSERT_TRUE(WaitForMessageBox(&box));
      EXPECT_NE(box.text.find(c.field == DID_SET_PATH ? "path" : "extension"), std::string::npos) << box.text;
      EXPECT_EQ(box.title, "Settings Information");
      if (!shot && c.field == DID_SET_EXTENSION) {
        EXPECT_TRUE(Screenshot(NULLHANDLE, "settings_extension_refused"));
        shot = true;
      }
      EXPECT_TRUE(AnswerMessageBox(MBID_OK));
      EXPECT_FALSE(WaitForDialogGone(dlg, 300));
      EXPECT_EQ(FocusedId(dlg), c.field);
      EXPECT_TRUE(Click(dlg, DID_SET_CANCEL));
      EXPECT_TRUE(Closed());
    });
    // Unlike Cancel at the question about a missing path, a refusal comes before the record is
    // touched, so even the path is unchanged.
    EXPECT_STREQ(settings.path, "\\start");
    EXPECT_STREQ(settings.extension, "TNV");
    EXPECT_FALSE(fs::exists(Profile()));
  }
}

// OK leaves the process in the very directory it was in, whatever its length or characters,
// with the path found, created on the same drive or created on another one.
TEST_F(SettingsDialogTest, OkRestoresTheWorkingDirectoryExactly)
{
  // 256 bytes below the root of C: as the drive layer names it.
  std::string deep = "start";
  fs::path deepDir = C() / "start";
  // Adds a separator and up to 60 letters per round, and makes the last part fit: 5, 66, 127, 188
  // and 249 characters, then a part of 256 - 249 - 1 = 6 letters brings it to 256. deepDir grows
  // by the same parts, so both name one directory.
  while (deep.size() < 256) {
    const std::string part(std::min<size_t>(60, 256 - deep.size() - 1), 'd');
    deep += "\\" + part;
    deepDir /= part;
  }
  ASSERT_EQ(deep.size(), 256u);
  fs::create_directories(deepDir);
  // One directory whose name contains a backslash. To the drive layer a backslash separates names,
  // so going back by a rebuilt path could end in a/b, created next.
  fs::create_directories(C() / "a\\b");
  fs::create_directories(C() / "a" / "b");  // where a name taken apart would lead
  fs::create_directories(C() / "exists");
  struct Case {
    fs::path start;
    const char* drive;
    const char* path;  // missing ones are created
  } cases[] = {
      {deepDir, "C", "\\exists"}, {deepDir, "C", "\\made1"}, {deepDir, "D", "\\made2"},
      {C() / "a\\b", "C", "\\exists"}, {C() / "a\\b", "D", "\\exists"},
      {C() / "a\\b", "C", "\\made3"}, {C() / "a\\b", "D", "\\made4"},
  };
  fs::create_directories(D() / "exists");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start.string() + " " + c.drive + c.path);
    // The reload after the move lets the layer start from the new directory, as SetUp does.
    fs::current_path(c.start);
    ASSERT_EQ(LxReloadDriveMap(), 0u);
    strcpy(settings.drive, c.drive);
    RunScript([&] {
      OpenAndOk(c.path);
      // The \exists cases bring no question and run into the short timeout; the \made ones are
      // answered with Yes.
      if (WaitForMessageBox(nullptr, 500)) {
        EXPECT_TRUE(AnswerMessageBox(MBID_YES));
      }
      EXPECT_TRUE(Closed());
    });
    EXPECT_EQ(result_, (ULONG)DID_SET_OK);
    EXPECT_EQ(fs::current_path(), c.start);
    EXPECT_TRUE(fs::exists(c.start / "Tarnvel.ini")) << "the profile is written where the program runs";
    // c.path + 1 skips the leading backslash, which is no separator for the file system and would
    // become part of the name.
    EXPECT_TRUE(fs::is_directory(map_->dirOf(c.drive[0]) / (c.path + 1)));
    EXPECT_FALSE(fs::exists(C() / "a" / "b" / "Tarnvel.ini"));
  }
}

}  // namespace

namespace {

// A profile that cannot be written: OK tells, each time, that the settings could not be saved
// and where, then closes; the settings are in effect for the run, the file stays as it was.
TEST_F(SettingsDialogTest, OkTellsWhenTheSettingsCannotBeSaved)
{
  // The full path is put into the global name so that the message can be checked for it; the old
  // name is put back at the end, because later tests expect the relative one.
  const std::string savedName = profileName;
  strcpy(profileName, Profile().c_str());
  fs::create_directories(C() / "out");
  struct Case {
    const char* what;
    bool directory;  // a directory in the profile's place, else a read-only profile
  } cases[] = {{"read-only profile", false}, {"a directory", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.directory) {
      fs::create_directories(Profile());
    } else {
      std::ofstream(Profile()) << "[Tarnvel]\npath=\\old\n";
      // The write permission is taken away after the contents are written, or the stream could not
      // have made the file.
      fs::permissions(Profile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // The second round shows that the message returns when the same OK fails again.
    for (int round = 0; round < 2; ++round) {
      RunScript([&] {
        OpenAndOk("\\out");
        MessageBoxInfo box;
        ASSERT_TRUE(WaitForMessageBox(&box));
        // Compares the first line alone, since the text after it depends on where the profile
        // lies.
        EXPECT_EQ(box.text.substr(0, box.text.find('\n')), "The settings could not be saved.");
        EXPECT_NE(box.text.find(Profile().string()), std::string::npos) << box.text;
        EXPECT_EQ(box.title, "Settings Information");
        if (round == 0 && !c.directory) {
          EXPECT_TRUE(Screenshot(NULLHANDLE, "settings_not_saved"));
        }
        EXPECT_TRUE(AnswerMessageBox(MBID_OK));
        EXPECT_TRUE(Closed());
      });
      // A failed save does not change the dialog's result: it still ends as an OK.
      EXPECT_EQ(result_, (ULONG)DID_SET_OK);
      EXPECT_STREQ(settings.path, "\\out") << "in effect for the run";
    }
    if (c.directory) {
      EXPECT_TRUE(fs::is_directory(Profile()));
    } else {
      EXPECT_EQ(testfiles::ReadFile(Profile()), "[Tarnvel]\npath=\\old\n");
    }
    // Removes a file as well as a directory, which clears the place for the directory that the
    // second case puts there.
    fs::remove_all(Profile());
  }
  strcpy(profileName, savedName.c_str());
}

}  // namespace
