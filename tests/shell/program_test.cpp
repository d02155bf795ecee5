// The program run in this process: start-up, the main window, its commands and shut-down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <filesystem>

#include "tarnvel.h"
#include "crypt_dec.h"
#include "crypt_enc.h"
#include "crypt_abt.h"
#include "crypt_settings.h"
#include <os2test.h>
#include "program_helpers.h"
#include "shell.h"
#include "spies.h"
#include "genkeys.h"
#include "help_res.h"
#include "main_res.h"
#include "startup.h"

namespace fs = std::filesystem;
using namespace shelltest;

namespace {

// Notes, at the moment the main frame is first shown, whether the profile exists and what it holds.
// It watches every application object the program creates.
struct ShowWatcher : QObject {
  // The filter acts only between Arm() and the moment a test clears this flag, so windows of other
  // tests do not touch the record.
  bool armed = false;
  bool seen = false;
  bool profileExisted = false;
  std::string profileAtShow;
  void Arm() {
    armed = true;
    seen = profileExisted = false;
    profileAtShow.clear();
  }
  // Returns false on every path, so watching never swallows an event. The file is read while the
  // show event is being delivered, which is what lets a test tell a profile written before the
  // window from one written just after it.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (armed && !seen && event->type() == QEvent::Show && object->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(object);
      // Child widgets get show events too, so only a top-level widget of class "#1" counts. Once
      // one is seen, later ones leave the record alone.
      if (widget->isWindow() && widget->property("os2.class").toString() == "#1") {
        seen = true;
        profileExisted = fs::exists(kProfile);
        if (profileExisted) profileAtShow = FileBytes(kProfile);
      }
    }
    return false;
  }
};

ShowWatcher* showWatcher;

// Qt calls this for every application object constructed. The filter has to be installed on each
// of them, but the watcher itself is shared, so a test can arm it before the program creates its
// application.
void InstallShowWatcher() {
  if (showWatcher == nullptr) showWatcher = new ShowWatcher;
  QCoreApplication::instance()->installEventFilter(showWatcher);
}
Q_COREAPP_STARTUP_FUNCTION(InstallShowWatcher)

void ExpectSamePosition(const SettingsRecord& record, LONG x, LONG y, LONG cx, LONG cy) {
  EXPECT_EQ(record.x, x);
  EXPECT_EQ(record.y, y);
  EXPECT_EQ(record.cx, cx);
  EXPECT_EQ(record.cy, cy);
}

SettingsRecord StoredAt(LONG x, LONG y, LONG cx, LONG cy, LONG savePosition) {
  SettingsRecord record = Defaults();
  record.x = x;
  record.y = y;
  record.cx = cx;
  record.cy = cy;
  record.saveWindowPosition = savePosition;
  return record;
}

// Gives each seed a recognisable set, so a mix-up between sets shows in a comparison. Seed 1 gives
// the bytes 2, 9, 16 and so on up to 219. Seed 80 begins at 81 and its last sum, 80 + 217 + 1 =
// 298, wraps to 42 in a BYTE.
void FillKeys(KeySet* keys, BYTE seed) {
  keys->valid = 1;
  keys->libraryWord1 = 0x11110000u + seed;
  for (int i = 0; i < 32; i++) keys->keyMaterial[i] = BYTE(seed + i * 7 + 1);
  keys->libraryWord10 = 0x22220000u + seed;
}

bool AllZero(const BYTE* bytes, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (bytes[i] != 0) return false;
  return true;
}

}  // namespace

// The scratch directory holds no profile, so whatever the watcher finds was written by this run.
// The watcher is armed before the run because the show event comes before the script gets the
// frame.
TEST(Program, FirstStartWritesDefaultsBeforeTheWindowShowsAndOpensAtTheDefaultPlace) {
  ScratchDir dir;
  if (showWatcher == nullptr) showWatcher = new ShowWatcher;
  ShowWatcher& watcher = *showWatcher;
  watcher.Arm();
  SettingsRecord defaults = Defaults();
  SWP shown{};

  LONG rc = RunProgram([&](HWND frame) {
    shown = FramePos(frame);
    EXPECT_TRUE(os2test::Screenshot(frame, "main_window"));
    Exit(frame, ExitBy::Menu);
  });
  watcher.armed = false;

  EXPECT_EQ(rc, 0);
  ASSERT_TRUE(watcher.seen);
  EXPECT_TRUE(watcher.profileExisted) << "the profile must be written before the main window shows";
  SettingsRecord atShow{};
  {
    // What the profile held at that moment reads back as the defaults.
    fs::path copy = dir.path() / "at-show.ini";
    // The saved bytes go to a file of their own, because the exit may have written the profile
    // again since. The temporary stream closes at the end of this statement, so the read on the
    // next line sees the whole content.
    std::ofstream(copy, std::ios::binary) << watcher.profileAtShow;
    atShow = ReadProfile(copy);
  }
  EXPECT_TRUE(SameSettings(atShow, defaults));
  EXPECT_EQ(shown.x, defaults.x);
  EXPECT_EQ(shown.y, defaults.y);
  EXPECT_EQ(shown.cx, defaults.cx);
  EXPECT_EQ(shown.cy, defaults.cy);
}

// The first run opens from the written profile and the second from what the first one left at
// exit. An error of even one unit in storing or restoring would therefore show in the second
// round.
TEST(Program, StoredPositionRestoresExactlyAcrossRuns) {
  ScratchDir dir;
  WriteProfile(StoredAt(37, 41, 433, 287, 1));
  for (int run = 0; run < 2; run++) {
    SWP shown{};
    EXPECT_EQ(RunProgram([&](HWND frame) {
                shown = FramePos(frame);
                Exit(frame, ExitBy::Menu);
              }),
              0);
    EXPECT_EQ(shown.x, 37);
    EXPECT_EQ(shown.y, 41);
    EXPECT_EQ(shown.cx, 433);
    EXPECT_EQ(shown.cy, 287);
    SCOPED_TRACE("run " + std::to_string(run));
    ExpectSamePosition(ReadProfile(), 37, 41, 433, 287);
  }
}

// A damaged or foreign profile's position: the window comes up whole on the screen and at a
// usable size, and a position that already fits stays exact (above).
TEST(Program, PositionsFromTheProfileAreBroughtOntoTheScreenAtAUsableSize) {
  const struct {
    const char* what;
    LONG x, y, cx, cy;
  } cases[] = {
      {"a speck", 80, 80, 10, 1},
      {"far below and left", -30000, -30000, 560, 360},
      {"far above and right", 30000, 30000, 560, 360},
      {"larger than any screen", 0, 0, 32767, 32767},
      {"partly off the right edge", 700, 50, 560, 360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteProfile(StoredAt(c.x, c.y, c.cx, c.cy, 0));
    SWP shown{};
    // The screen size can only be asked for while the program runs, so the script stores it here
    // for the checks after the run. If the script never ran, the zeros fail the ASSERT_GE lines
    // below.
    LONG screenCx = 0, screenCy = 0;
    EXPECT_EQ(RunProgram([&](HWND frame) {
                shown = FramePos(frame);
                os2test::OnGui([&] {
                  screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
                  screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
                });
                if (c.cx == 10) {
                  EXPECT_TRUE(os2test::Screenshot(frame, "main_window_from_damaged_profile"));
                }
                Exit(frame, ExitBy::Menu);
              }),
              0);
    // The 560x360 cases expect their size to be kept, which is possible only on a screen at least
    // that large.
    ASSERT_GE(screenCx, 560);
    ASSERT_GE(screenCy, 360);
    EXPECT_GE(shown.cx, 240);
    EXPECT_GE(shown.cy, 160);
    EXPECT_GE(shown.x, 0);
    EXPECT_GE(shown.y, 0);
    // The right edge decides the last case: 700 + 560 = 1260, so on a screen 1024 wide the window
    // has to move left to x 464 or less, while its size stays 560.
    EXPECT_LE(shown.x + shown.cx, screenCx);
    EXPECT_LE(shown.y + shown.cy, screenCy);
    if (c.cx == 560) {
      EXPECT_EQ(shown.cx, 560) << "a size that fits is kept";
      EXPECT_EQ(shown.cy, 360);
    }
  }
}

// Each way of ending stores the position exactly when saveWindowPosition is set; the window opens
// at the stored place either way.
TEST(Program, EveryWayOfEndingStoresThePositionOnlyWhenAsked) {
  // Three ways of ending times two settings give six runs, each in its own directory so that no
  // run reads another's profile.
  for (ExitBy how : {ExitBy::Menu, ExitBy::F3, ExitBy::CloseFrame}) {
    for (LONG save : {1, 0}) {
      SCOPED_TRACE(std::string(Name(how)) + " saveWindowPosition=" + std::to_string(save));
      ScratchDir dir;
      WriteProfile(StoredAt(20, 30, 400, 250, save));
      std::string before = FileBytes(kProfile);
      SWP shown{};
      LONG rc = RunProgram([&](HWND frame) {
        shown = FramePos(frame);
        // All four values differ from the stored 20, 30, 400, 250, so any field left unsaved is
        // noticed in the comparison.
        MoveFrame(frame, 90, 70, 480, 310);
        Exit(frame, how);
      });
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(shown.x, 20);
      EXPECT_EQ(shown.y, 30);
      EXPECT_EQ(shown.cx, 400);
      EXPECT_EQ(shown.cy, 250);
      if (save) {
        SettingsRecord expected = StoredAt(90, 70, 480, 310, 1);
        SettingsRecord stored = ReadProfile();
        EXPECT_TRUE(SameSettings(stored, expected)) << "the whole record is stored";
      } else {
        // Comparing bytes rather than fields also catches a rewrite that changes the file without
        // changing the settings.
        EXPECT_EQ(FileBytes(kProfile), before) << "the profile must not be written at exit";
      }
    }
  }
}

// Dark pixels of the client as (x, y) with y counted up from the bottom edge, as the program draws.
struct Ink {
  std::vector<std::pair<int, int>> points;
  // The rightmost dark x in the band from yFrom up to but not including yTo, or -1 when the band
  // has none.
  int Right(int yFrom, int yTo) const {
    int right = -1;
    for (auto [x, y] : points)
      if (y >= yFrom && y < yTo) right = std::max(right, x);
    return right;
  }
};

Ink InkOf(const QImage& image) {
  Ink ink;
  for (int row = 0; row < image.height(); row++)
    for (int x = 0; x < image.width(); x++)
      if (qGray(image.pixel(x, row)) < 110) ink.points.push_back({x, image.height() - 1 - row});
  return ink;
}

// Grabs the client at three frame sizes during one run and compares the pictures after it. The
// order goes larger and then smaller than the start, so both growing and shrinking are covered.
TEST(Program, TheTwoLinesStayAtTheLowerLeftWhenTheWindowIsResized) {
  ScratchDir dir;
  WriteProfile(StoredAt(10, 10, 500, 300, 0));
  std::vector<QImage> grabs;
  RunProgram([&](HWND frame) {
    for (auto [cx, cy] : {std::pair{500, 300}, std::pair{640, 420}, std::pair{380, 200}}) {
      MoveFrame(frame, 10, 10, cx, cy);
      RECTL client{};
      os2test::OnGui([&] { WinQueryWindowRect(hwndClient, &client); });
      QImage image;
      // A grab may come before the client has its new size or has painted. Only an image that
      // matches the client rectangle and holds some dark pixels is accepted, and the last one
      // tried is kept either way.
      EXPECT_TRUE(os2test::WaitFor(
          [&] {
            QWidget* widget = WidgetOf(hwndClient);
            image = widget ? widget->grab().toImage() : QImage();
            return image.width() == client.xRight && image.height() == client.yTop && !InkOf(image).points.empty();
          },
          3000));
      grabs.push_back(image);
    }
    os2test::Screenshot(frame, "main_window_resized");
    Exit(frame, ExitBy::F3);
  });
  ASSERT_EQ(grabs.size(), 3u);

  for (const QImage& image : grabs) {
    SCOPED_TRACE("client " + std::to_string(image.width()) + "x" + std::to_string(image.height()));
    Ink ink = InkOf(image);
    ASSERT_FALSE(ink.points.empty());
    // The start values lie outside any grabbed picture, so the first point replaces all three.
    int lowest = 1 << 20, highest = -1, leftmost = 1 << 20;
    for (auto [x, y] : ink.points) {
      lowest = std::min(lowest, y);
      highest = std::max(highest, y);
      leftmost = std::min(leftmost, x);
    }
    EXPECT_GE(leftmost, 4) << "both lines start at x 5";
    EXPECT_GE(lowest, 0);
    EXPECT_LE(lowest, 6) << "the credit line stands on y 5";
    EXPECT_GE(highest, 30) << "the version line stands on y 25";
    EXPECT_LE(highest, 25 + 40) << "nothing is drawn above the two lines";
    // The credit line (strings 3 and 4 joined, 31 characters) is longer than the version line.
    int creditRight = ink.Right(0, 20), versionRight = ink.Right(25, 70);
    EXPECT_GT(versionRight, 40);
    EXPECT_GT(creditRight, versionRight + 40);
  }
  // Anchored to the lower left: the bottom-left corner is the same picture at every size.
  int w = 360, h = 70;
  for (const QImage& image : grabs) {
    ASSERT_GE(image.width(), w);
    ASSERT_GE(image.height(), h);
  }
  // QImage::copy counts from the top left, so the bottom 70 rows begin at height - 70. For a
  // client 170 high that is row 100.
  QImage first = grabs[0].copy(0, grabs[0].height() - h, w, h);
  for (size_t i = 1; i < grabs.size(); i++)
    EXPECT_TRUE(grabs[i].copy(0, grabs[i].height() - h, w, h) == first) << "size " << i;
}

TEST(Program, StartUpClearsTheKeySetsInOrderAndExitWipesThem) {
  ScratchDir dir;
  // The sets are filled before the run because zeros found later prove clearing only if something
  // was there. The spy is reset after that, so its list begins with this run's calls.
  FillKeys(&selectedKeys, 1);
  FillKeys(&workingKeys, 2);
  FillKeys(&defaultKeys, 3);
  spy::Reset();
  std::vector<const KeySet*> clearedBeforeShow;
  KeySet atShow[3]{};
  LONG rc = RunProgram([&](HWND frame) {
    os2test::OnGui([&] {
      // The list and the sets are copied before Exit, so what shut-down clears cannot pass for
      // start-up work. Each KeySet is copied by value, as the globals are refilled right below.
      clearedBeforeShow = spy::ClearedSets();
      atShow[0] = selectedKeys;
      atShow[1] = workingKeys;
      atShow[2] = defaultKeys;
      // Keys made during the run.
      FillKeys(&selectedKeys, 4);
      FillKeys(&workingKeys, 5);
      FillKeys(&defaultKeys, 6);
    });
    Exit(frame, ExitBy::Menu);
  });
  EXPECT_EQ(rc, 0);
  ASSERT_GE(clearedBeforeShow.size(), 3u);
  EXPECT_EQ(clearedBeforeShow[0], &selectedKeys);
  EXPECT_EQ(clearedBeforeShow[1], &workingKeys);
  EXPECT_EQ(clearedBeforeShow[2], &defaultKeys);
  // These copies cover start-up, and the loop after them reads the live globals, which held seeds
  // 4, 5 and 6 until the exit.
  for (const KeySet& keys : atShow) {
    EXPECT_EQ(keys.valid, 0u);
    EXPECT_TRUE(AllZero(keys.keyMaterial, sizeof keys.keyMaterial));
  }
  for (const KeySet* keys : {&selectedKeys, &workingKeys, &defaultKeys}) {
    EXPECT_EQ(keys->valid, 0u);
    EXPECT_TRUE(AllZero(keys->keyMaterial, sizeof keys->keyMaterial)) << "key material left after exit";
  }
}

// Generate keys hands the key dialog selectedKeys prepared by the copy rules.
TEST(Program, GenerateKeysStartsFromTheRightSet) {
  // Each case is a full run that opens the key dialog and cancels it. The spy gives the set as it
  // was passed to cryptDll_GrkInit, and the snapshots on either side show what changed in the
  // globals.
  struct Case {
    const char* name;
    bool selectedHasKeys, defaultHasKeys;
  };
  for (const Case& c : {Case{"default keys only", false, true}, Case{"no keys at all", false, false},
                        Case{"selected keys", true, true}}) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    KeySet selectedBefore{}, defaultBefore{}, selectedAfter{}, defaultAfter{};
    std::vector<KeySet> handed;
    LONG rc = RunProgram([&](HWND frame) {
      os2test::OnGui([&] {
        // Filling has to wait until the program is up, since start-up clears all three sets. The
        // snapshots follow the filling, and the spy is reset last.
        if (c.defaultHasKeys) FillKeys(&defaultKeys, 40);
        if (c.selectedHasKeys) FillKeys(&selectedKeys, 80);
        selectedBefore = selectedKeys;
        defaultBefore = defaultKeys;
        spy::Reset();
      });
      // A failed ASSERT leaves only this script. RunProgram then reports that the program is still
      // running and ends it.
      ASSERT_TRUE(os2test::SelectMenuItem(frame, CMD_GENKEYS));
      HWND dialog = os2test::WaitForDialog(DLG_GENKEYS);
      ASSERT_NE(dialog, NULLHANDLE);
      EXPECT_EQ(os2test::OnGuiValue<HWND>([&] { return WinQueryWindow(dialog, QW_OWNER); }), hwndClient);
      EXPECT_FALSE(os2test::OnGuiValue<bool>([&] { return WidgetOf(hwndFrame)->window()->isEnabled(); }))
          << "the key dialog is modal to the main window";
      if (c.defaultHasKeys && !c.selectedHasKeys) os2test::Screenshot(dialog, "key_dialog");
      EXPECT_TRUE(os2test::Click(dialog, 316));  // Cancel
      EXPECT_TRUE(os2test::WaitForDialogGone(dialog));
      os2test::OnGui([&] {
        // Results are collected before Exit because shut-down wipes the key sets.
        handed = spy::GrkInitInputs();
        selectedAfter = selectedKeys;
        defaultAfter = defaultKeys;
      });
      Exit(frame, ExitBy::Menu);
    });
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(handed.size(), 1u);
    const KeySet& given = handed[0];
    if (c.selectedHasKeys) {
      EXPECT_EQ(std::memcmp(&given, &selectedBefore, sizeof given), 0) << "a selected set is handed on unchanged";
    } else if (c.defaultHasKeys) {
      EXPECT_EQ(given.valid, 1u);
      // The default set was filled with seed 40, so its libraryWord10 is 0x22220028. The copy must
      // hold 0 there, while libraryWord1 keeps 0x11110028 and the 32 key bytes are equal.
      EXPECT_EQ(given.libraryWord10, 0u);
      EXPECT_EQ(given.libraryWord1, defaultBefore.libraryWord1);
      EXPECT_EQ(std::memcmp(given.keyMaterial, defaultBefore.keyMaterial, 32), 0);
    } else {
      EXPECT_EQ(given.valid, 0u);
      EXPECT_TRUE(AllZero(given.keyMaterial, 32));
    }
    EXPECT_EQ(std::memcmp(&defaultAfter, &defaultBefore, sizeof defaultAfter), 0) << "defaultKeys is never touched";
    if (c.selectedHasKeys || c.defaultHasKeys) {
      EXPECT_EQ(std::memcmp(selectedAfter.keyMaterial, given.keyMaterial, 32), 0) << "Cancel changes nothing";
    }
    EXPECT_EQ(selectedAfter.valid, given.valid) << "Cancel changes nothing";
  }
}

TEST(Program, GenerateKeysWithoutTheKeyModuleDoesNothingMore) {
  ScratchDir dir;
  RunProgram([&](HWND frame) {
    os2test::OnGui([] {
      FillKeys(&defaultKeys, 9);
      spy::Reset();
      // Makes the module lookup fail. It is set after start-up, on the GUI thread, and cleared
      // below before the program goes on to exit.
      LxSetFault("DosQueryModuleHandle", 1, ERROR_MOD_NOT_FOUND);
    });
    ASSERT_TRUE(os2test::SelectMenuItem(frame, CMD_GENKEYS));
    // Absence can only be shown by waiting: 700 ms for the dialog, then 300 ms for a message box.
    EXPECT_EQ(os2test::WaitForDialog(DLG_GENKEYS, 700), NULLHANDLE);
    os2test::MessageBoxInfo box;
    EXPECT_FALSE(os2test::WaitForMessageBox(&box, 300)) << box.text;
    os2test::OnGui([] {
      LxClearFaults();
      // The copy rules and cryptDll_GrkInit still ran.
      EXPECT_EQ(spy::GrkInitInputs().size(), 1u);
      EXPECT_EQ(selectedKeys.valid, 1u);
    });
    // A main window left disabled would mean that the failed command had locked it as if a dialog
    // were open.
    EXPECT_TRUE(os2test::OnGuiValue<bool>([] { return WidgetOf(hwndFrame)->window()->isEnabled(); }));
    Exit(frame, ExitBy::F3);
  });
}

// Every command of the menu and its accelerators opens its modal dialog, owned by the client; each
// dialog is closed with its own button (the job dialogs ignore Esc).
TEST(Program, MenuCommandsAndAcceleratorsOpenTheirDialogs) {
  struct Case {
    const char* name;
    ULONG item;  // 0: press Alt+key
    int key;
    ULONG dialog, closeButton;
  };
  const Case cases[] = {
      {"File Encrypt", 11, 0, ENC_DIALOG, ENC_CANCEL},
      {"File Decrypt", 12, 0, DEC_DIALOG, DEC_CANCEL},
      {"Utilities Generate keys", 51, 0, 300, 316},
      {"Utilities Settings", 52, 0, DLG_SETTINGS, DID_SET_CANCEL},
      {"Alt+S", 0, Qt::Key_S, DLG_SETTINGS, DID_SET_CANCEL},
      {"Alt+G", 0, Qt::Key_G, 300, 316},
      {"Help Product information", 115, 0, DLG_PRODUCTINFO, DID_ABT_OK},
  };
  ScratchDir dir;
  // All commands share one run, so each dialog must be gone before the next command is sent; an
  // open modal dialog keeps the main window disabled.
  RunProgram([&](HWND frame) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.item != 0)
        EXPECT_TRUE(os2test::SelectMenuItem(frame, c.item));
      else
        EXPECT_TRUE(os2test::PressKey(frame, c.key, Qt::AltModifier));
      HWND dialog = os2test::WaitForDialog(c.dialog);
      if (dialog == NULLHANDLE) {
        ADD_FAILURE() << "no dialog " << c.dialog;
        // Moves on instead of stopping, so one missing dialog does not hide the results of the
        // other commands.
        continue;
      }
      EXPECT_EQ(os2test::OnGuiValue<HWND>([&] { return WinQueryWindow(dialog, QW_OWNER); }), hwndClient);
      EXPECT_FALSE(os2test::OnGuiValue<bool>([&] { return WidgetOf(hwndFrame)->window()->isEnabled(); }))
          << "modal to the main window";
      EXPECT_TRUE(os2test::Click(dialog, c.closeButton));
      EXPECT_TRUE(os2test::WaitForDialogGone(dialog));
    }
    // Asks the client directly for its keys help panel; the message result travels as an MRESULT
    // and is turned back into a number.
    EXPECT_EQ(os2test::OnGuiValue<ULONG>([] {
                return LONGFROMMR(WinSendMsg(hwndClient, HM_QUERY_KEYS_HELP, MPVOID, MPVOID));
              }),
              ULONG(PANEL_KEYSHELP));
    Exit(frame, ExitBy::Menu);
  });
}
