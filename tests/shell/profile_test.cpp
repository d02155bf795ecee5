// The program with damaged, unwritable and secret-free profiles.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <random>

#include "tarnvel.h"
#include <os2test.h>
#include "program_helpers.h"
#include "shell.h"
#include "startup.h"

namespace fs = std::filesystem;
using namespace shelltest;

namespace {

// A record unlike the defaults in every field.
SettingsRecord Unusual() {
  SettingsRecord record = Defaults();
  // Takes whichever of C and D the default is not: a default of "C" gives "D", a default of "D"
  // gives "C". A fixed letter could match the default on some machines and prove nothing.
  std::strcpy(record.drive, record.drive[0] == 'C' ? "D" : "C");
  std::strcpy(record.path, "\\Some\\Other\\Place");
  std::strcpy(record.extension, "QQX");
  record.removeIncomplete = !record.removeIncomplete;
  record.informOnCompletion = !record.informOnCompletion;
  record.showProgress = !record.showProgress;
  record.saveWindowPosition = 0;  // so the exit leaves the file as it is
  record.x = 33;
  record.y = 44;
  record.cx = 455;
  record.cy = 266;
  return record;
}

// Each field as the program holds it is either the value written or the default.
void ExpectEachFieldWrittenOrDefault(const SettingsRecord& got, const SettingsRecord& written,
                                     bool allDefault) {
  SettingsRecord d = Defaults();
  // Takes both comparisons already made, so one helper serves text and number fields alike. The
  // checks do not stop at the first failure, so one run names every wrong field.
  auto check = [&](const char* name, bool isWritten, bool isDefault) {
    // The stricter branch: with nothing of the good file left, even the written value counts as
    // wrong here.
    if (allDefault)
      EXPECT_TRUE(isDefault) << name << " must be the default";
    else
      EXPECT_TRUE(isWritten || isDefault) << name << " is neither the value written nor the default";
  };
  check("drive", !std::strcmp(got.drive, written.drive), !std::strcmp(got.drive, d.drive));
  check("path", !std::strcmp(got.path, written.path), !std::strcmp(got.path, d.path));
  check("extension", !std::strcmp(got.extension, written.extension), !std::strcmp(got.extension, d.extension));
  check("removeIncomplete", got.removeIncomplete == written.removeIncomplete, got.removeIncomplete == d.removeIncomplete);
  check("informOnCompletion", got.informOnCompletion == written.informOnCompletion,
        got.informOnCompletion == d.informOnCompletion);
  check("showProgress", got.showProgress == written.showProgress, got.showProgress == d.showProgress);
  check("saveWindowPosition", got.saveWindowPosition == written.saveWindowPosition,
        got.saveWindowPosition == d.saveWindowPosition);
  check("x", got.x == written.x, got.x == d.x);
  check("y", got.y == written.y, got.y == d.y);
  check("cx", got.cx == written.cx, got.cx == d.cx);
  check("cy", got.cy == written.cy, got.cy == d.cy);
}

// The generator's output depends on the seed alone, so each run gets the same bytes and a failing
// garbage case can be repeated.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = char(random() & 0xFF);
  return bytes;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the caller starts the program. Binary mode and truncation make the file hold exactly these
  // bytes.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(Profile, DamagedProfilesStartWithDefaultsForTheBadFields) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& good)> damage;
    // True where the damage leaves nothing of the good profile. The truncated profile and the one
    // with a long tail keep good lines, so there a field may hold either value.
    bool allDefault;
  };
  const Case cases[] = {
      {"empty", [](const std::string&) { return std::string(); }, true},
      {"truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); }, false},
      {"binary garbage", [](const std::string&) { return RandomBytes(4096, 7); }, true},
      {"10 MiB garbage", [](const std::string&) { return RandomBytes(10u << 20, 11); }, true},
      {"valid, then 10 MiB in one line", [](const std::string& good) { return good + std::string(10u << 20, 'x'); },
       false},
  };
  SettingsRecord written = Unusual();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the profile is written: kProfile is a relative name, and this object
    // makes its new directory the current one. Each case therefore starts without files from the
    // last.
    ScratchDir dir;
    WriteProfile(written);
    // The good bytes are read and damaged while the argument is evaluated, before WriteBytes opens
    // the same file and truncates it.
    WriteBytes(kProfile, c.damage(FileBytes(kProfile)));
    SettingsRecord running{};
    SWP shown{};
    LONG rc = RunProgram([&](HWND frame) {
      // Copied before the exit is asked for, so the comparison sees what the program loaded and
      // nothing the exit may change.
      os2test::OnGui([&] { running = settings; });
      shown = FramePos(frame);
      Exit(frame, ExitBy::Menu);
    });
    EXPECT_EQ(rc, 0);
    ExpectEachFieldWrittenOrDefault(running, written, c.allDefault);
    // Compared with the running settings, not with the written record, because either the written
    // or the default position is allowed here. The window must follow whichever was loaded.
    EXPECT_EQ(shown.x, running.x);
    EXPECT_EQ(shown.cx, running.cx);
  }
}

// Values that a profile can hold but the record cannot: each such field takes its default, the
// others keep their values.
TEST(Profile, OutOfRangeValuesTakeTheirDefaults) {
  // These values differ from the defaults, so a bad field that fell back can be told from one that
  // kept its old value.
  SettingsRecord written = Unusual();
  ScratchDir dir;
  WriteProfile(written);
  std::string good = FileBytes(kProfile);
  SettingsRecord defaults = Defaults();
  // Replaces the value of every line whose name contains `field` (the profile is name=value lines).
  auto withValue = [&](const std::string& field, const std::string& value) {
    std::string out, line;
    std::istringstream in(good);
    bool replaced = false;
    while (std::getline(in, line)) {
      auto eq = line.find('=');
      // A line without '=' gets an empty name, which the test below skips, so it is copied
      // unchanged.
      std::string name = eq == std::string::npos ? "" : line.substr(0, eq);
      std::string lower = name;
      for (char& ch : lower) ch = char(std::tolower((unsigned char)ch));
      std::string want = field;
      for (char& ch : want) ch = char(std::tolower((unsigned char)ch));
      // The whole name must match, ignoring case: "cx" finds "CX=455" but no longer name that
      // merely holds those letters.
      if (!name.empty() && lower == want) {
        // Keeps the name as the profile spells it and swaps all that follows the first '=': cx=455
        // becomes cx=99999999999.
        line = name + "=" + value;
        replaced = true;
      }
      out += line + "\n";
    }
    // Catches a field name that the profile does not use. The file would otherwise go out
    // undamaged, and the later failure would seem to lie in the loading.
    EXPECT_TRUE(replaced) << "no line for " << field << " in\n" << good;
    return out;
  };
  struct Case {
    const char* field;
    // Text, as it goes into the file, so that it can say what the record cannot hold: 99999999999
    // does not fit in 32 bits.
    const char* value;
    std::function<bool(const SettingsRecord&)> isDefault;
  };
  // Declared ahead of the table because its case keeps only the c_str() pointer, which is valid as
  // long as this string lives unchanged.
  static const std::string longPath(200, 'p');
  const Case cases[] = {
      {"removeIncomplete", "7", [&](const SettingsRecord& r) { return r.removeIncomplete == defaults.removeIncomplete; }},
      {"informOnCompletion", "-1", [&](const SettingsRecord& r) { return r.informOnCompletion == defaults.informOnCompletion; }},
      {"extension", "TOOLONG", [&](const SettingsRecord& r) { return !std::strcmp(r.extension, defaults.extension); }},
      {"drive", "7", [&](const SettingsRecord& r) { return !std::strcmp(r.drive, defaults.drive); }},
      {"path", longPath.c_str(), [&](const SettingsRecord& r) { return !std::strcmp(r.path, defaults.path); }},
      {"cx", "99999999999", [&](const SettingsRecord& r) { return r.cx == defaults.cx; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    WriteBytes(kProfile, withValue(c.field, c.value));
    SettingsRecord running{};
    LONG rc = RunProgram([&](HWND frame) {
      os2test::OnGui([&] { running = settings; });
      Exit(frame, ExitBy::F3);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(c.isDefault(running));
    // No case touches x or showProgress, so both must arrive as written, x as 33.
    EXPECT_EQ(running.x, written.x) << "a bad field leaves the others alone";
    EXPECT_EQ(running.showProgress, written.showProgress) << "a bad field leaves the others alone";
  }
}

// A directory the program may not write: it runs, tells at exit that the settings could not
// be saved and where, and ends normally all the same.
TEST(Profile, UnwritableDirectoryDoesNotStopTheProgram) {
  bool asRoot = geteuid() == 0;
  for (bool profileExists : {false, true}) {
    SCOPED_TRACE(profileExists ? "existing profile" : "no profile");
    ScratchDir dir;
    SettingsRecord written = Unusual();
    // Unusual() turns this off. With it off the exit would not store the position, and the failed
    // save this test waits for would not arise.
    written.saveWindowPosition = 1;
    // Must precede the permission change below, after which an ordinary user can no longer create
    // the file.
    if (profileExists) WriteProfile(written);
    std::string before = profileExists ? FileBytes(kProfile) : "";
    // Mode 0555: the directory can be listed and entered, but nothing can be created in it. The
    // bits for others count when the program runs under user id 65534.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    SettingsRecord running{};
    LONG rc = RunProgram(
        [&](HWND frame) {
          os2test::OnGui([&] { running = settings; });
          MoveFrame(frame, 61, 62, 463, 264);
          Exit(frame, ExitBy::Menu);
          os2test::MessageBoxInfo box;
          ASSERT_TRUE(os2test::WaitForMessageBox(&box));
          // Compares the first line only; the path is looked for separately. Without a line break,
          // find gives npos and the whole text is compared.
          EXPECT_EQ(box.text.substr(0, box.text.find('\n')), "The settings could not be saved.");
          EXPECT_NE(box.text.find((dir.path() / kProfile).string()), std::string::npos) << box.text;
          EXPECT_TRUE(os2test::AnswerMessageBox(MBID_OK));
        },
        [&] {
          // root writes anywhere; file access as an ordinary user makes the directory bite.
          if (asRoot) setfsuid(65534);
          // On Linux the file system user id belongs to the calling thread, so it is switched
          // right around this call, in the thread that runs the program, and set back before
          // returning.
          LONG code = TarnvelMain();
          if (asRoot) setfsuid(0);
          return code;
        });
    EXPECT_EQ(rc, 0);
    if (profileExists) {
      EXPECT_EQ(running.x, written.x) << "the profile is still read";
      EXPECT_EQ(FileBytes(kProfile), before);
    } else {
      EXPECT_EQ(running.x, Defaults().x);
      EXPECT_FALSE(fs::exists(kProfile));
    }
  }
}

// Anything but a regular file the user may read and write in the profile's place: the program
// starts (a FIFO must not hang it), says once why the file is not used, runs on the defaults,
// and leaves the file, the link and what it leads to as they were, through Settings and exit.
TEST(Profile, UnusableProfilesAreToldOnceAndLeftAlone) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo(kProfile, 0600), 0); }, "not a regular file"},
      {"a directory", [] { fs::create_directory(kProfile); }, "not a regular file"},
      {"unreadable",
       [] {
         WriteProfile(Unusual());
         fs::permissions(kProfile, fs::perms::none);
       },
       "permissions"},
      {"read-only",
       [] {
         WriteProfile(Unusual());
         fs::permissions(kProfile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "permissions"},
      {"a link to another user's file",
       [root] {
         WriteBytes("notes.txt", "my notes\n");
         // Only root may give a file away. An ordinary user's run links to /etc/hostname instead,
         // and notes.txt then merely lies beside the link.
         if (root) {
           ASSERT_EQ(chown("notes.txt", 65534, 65534), 0);
         }
         fs::create_symlink(root ? "notes.txt" : "/etc/hostname", kProfile);
       },
       "symbolic link"},
      {"a link that leads nowhere", [] { fs::create_symlink("missing.ini", kProfile); }, "symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    c.make();
    const fs::path full = dir.path() / kProfile;
    struct stat before {};
    // lstat looks at the link itself, so this also succeeds for the link that leads nowhere, and
    // the later comparison is of the link, not its target.
    ASSERT_EQ(lstat(kProfile, &before), 0);
    const std::string notes = FileBytes("notes.txt");
    os2test::MessageBoxInfo box;
    int boxes = 0;
    SettingsRecord running{};
    LONG rc = RunProgram([&](HWND frame) {
      // A missing box is not fatal here: the run still goes on to its exit, and the count of 0
      // fails afterwards.
      if (os2test::WaitForMessageBox(&box)) {
        ++boxes;
        os2test::AnswerMessageBox(MBID_OK);
      }
      os2test::OnGui([&] { running = settings; });
      MoveFrame(frame, 61, 62, 463, 264);  // the position is stored at exit
      Exit(frame, ExitBy::Menu);
      os2test::MessageBoxInfo later;
      // A good run waits this short time out in full. A second box is answered so that it does not
      // hold up the end, and raises the count to 2.
      if (os2test::WaitForMessageBox(&later, 300)) {
        ++boxes;
        os2test::AnswerMessageBox(MBID_OK);
      }
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(boxes, 1) << "told once";
    EXPECT_NE(box.text.find(full.string()), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
    EXPECT_TRUE(SameSettings(running, Defaults()));
    struct stat after {};
    ASSERT_EQ(lstat(kProfile, &after), 0);
    // A different inode would mean that another file was put in its place, as saving by rename
    // does; mode and modification time show changes made in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(FileBytes("notes.txt"), notes);
    // Opening a dangling link for writing with creation allowed would make its target, so this
    // file's absence shows that nothing was written through the link.
    EXPECT_FALSE(fs::exists("missing.ini"));
  }
}

// The profile stays in the directory the program started in, whatever the current directory is
// later and whatever the start directory is called.
TEST(Profile, StaysInTheStartDirectory) {
  // On Linux a backslash is an ordinary character in a file name, while in an OS/2 path it
  // separates directories, so "a\b" must still be taken as one directory.
  for (const char* name : {"plain", "a\\b", "report."}) {
    SCOPED_TRACE(name);
    ScratchDir scratch;
    fs::create_directory(name);
    fs::create_directory("elsewhere");
    fs::current_path(scratch.path() / name);
    LxReloadDriveMap();
    LONG rc = RunProgram([&](HWND frame) {
      os2test::OnGui([&] {
        char elsewhere[CCHMAXPATH];
        // DosSetCurrentDir takes an OS/2 path, so the native one is converted first; both calls
        // return 0 on success.
        ASSERT_EQ(LxPathFromNative((scratch.path() / "elsewhere").c_str(), elsewhere, sizeof elsewhere), 0u);
        ASSERT_EQ(DosSetCurrentDir(elsewhere), 0u);  // as Settings OK does with a new path
      });
      MoveFrame(frame, 61, 62, 463, 264);
      Exit(frame, ExitBy::Menu);
    });
    EXPECT_EQ(rc, 0);
    // Full paths keep both checks independent of the directory that is current by now. The 61
    // comes from MoveFrame, so the profile was stored after the directory changed.
    EXPECT_EQ(ReadProfile(scratch.path() / name / kProfile).x, 61);
    EXPECT_FALSE(fs::exists(scratch.path() / "elsewhere" / kProfile));
    // Leaves the subdirectory before the scratch directory's object ends with this pass of the
    // loop.
    fs::current_path(scratch.path());
  }
}
