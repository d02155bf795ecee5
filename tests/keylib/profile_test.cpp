// The profile: round trips at the fields' limits, damaged input field by field, and the
// atomic store with its failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "drivemap.h"
#include "keylib_test_util.h"
#include "profile.h"

using keylib_test::Describe;
using keylib_test::ListDir;
using keylib_test::ReadFile;
using keylib_test::SameSettings;
using keylib_test::TempDir;
using keylib_test::WriteFile;

using namespace std::string_literals;

namespace {

SettingsRecord Defaults() {
  SettingsRecord r;
  keylib::DefaultSettings(&r);
  return r;
}

void SetText(char* field, size_t size, const std::string& text) {
  ASSERT_LT(text.size(), size);
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size());
}

SettingsRecord Record(const std::string& drive, const std::string& path, const std::string& ext, LONG o1, LONG o2,
                      LONG o3, LONG o4, LONG x, LONG y, LONG cx, LONG cy) {
  SettingsRecord r;
  std::memset(&r, 0, sizeof r);
  SetText(r.drive, sizeof r.drive, drive);
  SetText(r.path, sizeof r.path, path);
  SetText(r.extension, sizeof r.extension, ext);
  r.removeIncomplete = o1;
  r.informOnCompletion = o2;
  r.showProgress = o3;
  r.saveWindowPosition = o4;
  r.x = x;
  r.y = y;
  r.cx = cx;
  r.cy = cy;
  return r;
}

SettingsRecord Parse(const std::string& text) {
  SettingsRecord r;
  std::memset(&r, 0x5A, sizeof r);
  keylib::ParseProfile(text, &r);
  return r;
}

const std::string kGood =
    "[Tarnvel]\ndrive=D\npath=\\data\\secret\nextension=ENC\nremoveIncomplete=1\ninformOnCompletion=0\n"
    "showProgress=1\nsaveWindowPosition=0\nx=-10\ny=20\ncx=300\ncy=200\n";

SettingsRecord Good() { return Record("D", "\\data\\secret", "ENC", 1, 0, 1, 0, -10, 20, 300, 200); }

}  // namespace

TEST(Profile, RoundTripKeepsEveryFieldAtItsLimits) {
  const std::string path64(64, 'p');
  const struct {
    const char* what;
    SettingsRecord record;
  } cases[] = {
      {"defaults", Defaults()},
      {"64-character path, 3-character extension",
       Record("Z", "\\" + path64.substr(1), "ABC", 1, 1, 1, 1, 0, 0, 1, 1)},
      {"negative coordinates", Record("A", "\\a", "X", 0, 0, 0, 0, -32768, -1, 32767, 32767)},
      {"largest coordinates", Record("C", "", "", 1, 0, 1, 0, 32767, 32767, 1, 1)},
      {"blanks at both ends of the path, UTF-8", Record("H", " \\d\xC3\xA9j\xC3\xA0 vu\\ ", "t v", 0, 1, 0, 1, 5, 6, 7, 8)},
      {"equals sign and brackets in the path", Record("Q", "\\a=b\\[Tarnvel]", "=", 0, 1, 0, 1, 1, 2, 3, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir.file("Tarnvel.ini");
    ASSERT_EQ(keylib::WriteProfile(name.c_str(), c.record), 0u);
    SettingsRecord back;
    ASSERT_EQ(keylib::ReadProfile(name.c_str(), &back), 0u);
    EXPECT_EQ(Describe(back), Describe(c.record));
  }
}

TEST(Profile, FormatIsTheSectionAndOneLinePerField) {
  EXPECT_EQ(keylib::FormatProfile(Good()), kGood);
}

TEST(Profile, DamagedInputFallsBackFieldByField) {
  const SettingsRecord good = Good(), defaults = Defaults();
  // expect(r) adjusts the good record to what the damaged text must give.
  const struct {
    const char* what;
    std::string text;
    std::function<void(SettingsRecord&)> expect;
  } cases[] = {
      {"empty", "", [&](SettingsRecord& r) { r = defaults; }},
      {"foreign section", "[Other]\n" + kGood.substr(10), [&](SettingsRecord& r) { r = defaults; }},
      {"no section at all", kGood.substr(10), [&](SettingsRecord& r) { r = defaults; }},
      {"another section ends ours", "[Tarnvel]\ndrive=D\n[Other]\npath=\\x\n",
       [&](SettingsRecord& r) {
         r = defaults;
         r.drive[0] = 'D';
       }},
      {"truncated inside the last value", kGood.substr(0, kGood.size() - 3),
       [&](SettingsRecord& r) { r.cy = defaults.cy; }},
      {"truncated inside a name", kGood.substr(0, kGood.find("cx=") + 1),
       [&](SettingsRecord& r) { r.cx = defaults.cx, r.cy = defaults.cy; }},
      {"CRLF, BOM, blanks around names, section in lower case",
       "\xEF\xBB\xBF[tarnvel]\r\n drive = d\r\nx= 7 \r\n", [&](SettingsRecord& r) {
         r = defaults;
         r.drive[0] = 'D';
         r.x = 7;
       }},
      {"out-of-range and malformed values",
       "[Tarnvel]\ndrive=1\npath=" + std::string(65, 'p') +
           "\nextension=ABCD\nremoveIncomplete=2\ninformOnCompletion=-1\nshowProgress=yes\n"
           "saveWindowPosition=\nx=32768\ny=-32769\ncx=0\ncy=99999999999999999999\n",
       [&](SettingsRecord& r) { r = defaults; }},
      {"values that would change a file name's directory or type",
       "[Tarnvel]\nextension=..\\\npath=\\a\x01\\b\n",
       [&](SettingsRecord& r) { r = defaults; }},
      {"numbers with trailing garbage or a sign", "[Tarnvel]\nx=12abc\ny=+12\ncx=0x20\ncy=1e3\n",
       [&](SettingsRecord& r) {
         r = defaults;
         r.y = 12;
       }},
      {"bad line among good ones keeps the others", kGood + "cx=-4\nremoveIncomplete=7\n", [](SettingsRecord&) {}},
      {"later valid value wins", kGood + "x=33\n", [](SettingsRecord& r) { r.x = 33; }},
      {"NUL bytes inside values", "[Tarnvel]\ndrive=E\npath=\\a\0b\n"s,
       [&](SettingsRecord& r) {
         r = defaults;
         r.drive[0] = 'E';
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRecord expected = good;
    c.expect(expected);
    EXPECT_EQ(Describe(Parse(c.text)), Describe(expected));
  }
}

TEST(Profile, GarbageAndHugeFilesGiveDefaultsOrTheirReadablePart) {
  TempDir dir;
  const std::string name = dir.file("Tarnvel.ini");
  std::mt19937 rng(5);
  std::string garbage(256 * 1024, '\0');
  for (auto& c : garbage) c = char(rng());
  const std::string tenMiB(10u << 20, 'A');
  const struct {
    const char* what;
    std::string contents;
    bool goodPart;
  } cases[] = {
      {"binary garbage", garbage, false},
      {"10 MiB without a newline", tenMiB, false},
      {"good profile followed by 10 MiB", kGood + tenMiB, true},
      {"fields after 10 MiB are beyond the read limit", tenMiB + "\n" + kGood, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(name, c.contents);
    SettingsRecord r;
    keylib::ReadProfile(name.c_str(), &r);
    EXPECT_EQ(Describe(r), Describe(c.goodPart ? Good() : Defaults()));
  }
}

TEST(Profile, UnreadableProfilesGiveDefaults) {
  TempDir dir;
  const std::string fifo = dir.file("fifo.ini"), sub = dir.file("dir.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  for (const std::string& name : {dir.file("missing.ini"), fifo, sub}) {
    SCOPED_TRACE(name);
    SettingsRecord r;
    std::memset(&r, 0x5A, sizeof r);
    EXPECT_NE(keylib::ReadProfile(name.c_str(), &r), 0u);  // a FIFO must not hang either
    EXPECT_EQ(Describe(r), Describe(Defaults()));
  }
}

TEST(Profile, DefaultsAreUsableValues) {
  const SettingsRecord r = Defaults();
  EXPECT_TRUE(r.drive[0] >= 'A' && r.drive[0] <= 'Z');
  EXPECT_EQ(r.drive[1], 0);
  EXPECT_LT(strnlen(r.path, sizeof r.path), sizeof r.path);
  EXPECT_STREQ(r.extension, "TNV");
  EXPECT_EQ(r.removeIncomplete, 0);
  EXPECT_EQ(r.informOnCompletion, 1);
  EXPECT_EQ(r.showProgress, 0);
  EXPECT_EQ(r.saveWindowPosition, 1);
  // On the smallest screen the program supports (640 x 480).
  EXPECT_GE(r.x, 0);
  EXPECT_GE(r.y, 0);
  EXPECT_LE(r.x + r.cx, 640);
  EXPECT_LE(r.y + r.cy, 480);
  EXPECT_GE(r.cx, 200);
  EXPECT_GE(r.cy, 150);
}

TEST(Profile, StoreReplacesAtomicallyAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string name = dir.file("Tarnvel.ini");
  ASSERT_EQ(keylib::WriteProfile(name.c_str(), Defaults()), 0u);
  ::chmod(name.c_str(), 0600);
  struct stat before;
  ASSERT_EQ(::stat(name.c_str(), &before), 0);
  ASSERT_EQ(keylib::WriteProfile(name.c_str(), Good()), 0u);
  EXPECT_EQ(ListDir(dir.path()), "Tarnvel.ini");
  EXPECT_EQ(ReadFile(name), kGood);
  struct stat after;
  ASSERT_EQ(::stat(name.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not replaced";
  EXPECT_EQ(after.st_mode & 07777, 0600u) << "the permissions of the old profile are kept";
}

TEST(Profile, StoreThroughASymbolicLinkReplacesItsTarget) {
  TempDir dir;
  const std::string real = dir.file("real.ini"), link = dir.file("Tarnvel.ini");
  WriteFile(real, "old\n");
  ASSERT_EQ(::symlink("real.ini", link.c_str()), 0);
  ASSERT_EQ(keylib::WriteProfile(link.c_str(), Good()), 0u);
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(real), kGood);
  EXPECT_EQ(ListDir(dir.path()), "Tarnvel.ini real.ini");
}

TEST(Profile, StoreFailuresReportAndLeaveTheOldProfileAndNoTemporaryFile) {
  TempDir dir;
  const std::string readOnly = dir.file("ro"), missing = dir.file("missing/Tarnvel.ini"),
                    isDir = dir.file("Tarnvel.ini");
  ASSERT_EQ(::mkdir(readOnly.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(isDir.c_str(), 0755), 0);
  const std::string roProfile = readOnly + "/Tarnvel.ini";
  WriteFile(roProfile, kGood);
  const bool unwritable = keylib_test::MakeUnwritable(readOnly);
  const struct {
    const char* what;
    std::string name;
    std::string dir;
  } cases[] = {
      {"read-only directory", roProfile, readOnly},
      {"directory does not exist", missing, dir.path()},
      {"profile name is a directory", isDir, dir.path()},
      {"a directory nobody can create files in", "/proc/self/Tarnvel.ini", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.name == roProfile && !unwritable) {
      ADD_FAILURE() << "cannot make a read-only directory here";
      continue;
    }
    const std::string listing = c.dir.empty() ? "" : ListDir(c.dir);
    EXPECT_NE(keylib::WriteProfile(c.name.c_str(), Defaults()), 0u);
    if (!c.dir.empty()) {
      EXPECT_EQ(ListDir(c.dir), listing);
    }
  }
  keylib_test::MakeWritable(readOnly);
  EXPECT_EQ(ReadFile(roProfile), kGood);
}

// What the store must leave alone: the name, the file behind it and the listing stay as they were.
TEST(Profile, StoreRefusesWhatItMayNotReplace) {
  TempDir dir;
  const bool root = ::geteuid() == 0;
  const std::string other = dir.file("other.txt"), mine = dir.file("mine.txt");
  WriteFile(other, "notes\n");
  WriteFile(mine, "mine\n");
  if (root) {
    ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
  }
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a link to a file of another user",
       [&](const std::string& n) { ASSERT_EQ(::symlink(root ? other.c_str() : "/etc/hostname", n.c_str()), 0); }},
      {"a link of another user to my file",
       [&](const std::string& n) {
         ASSERT_EQ(::symlink(mine.c_str(), n.c_str()), 0);
         if (root) {
           ASSERT_EQ(::lchown(n.c_str(), 65534, 65534), 0);
         }
       }},
      {"a dangling link", [&](const std::string& n) { ASSERT_EQ(::symlink("nowhere.txt", n.c_str()), 0); }},
      {"a read-only profile",
       [&](const std::string& n) {
         WriteFile(n, kGood);
         ASSERT_EQ(::chmod(n.c_str(), 0444), 0);
       }},
      {"an unreadable profile",
       [&](const std::string& n) {
         WriteFile(n, kGood);
         ASSERT_EQ(::chmod(n.c_str(), 0000), 0);
       }},
      {"a FIFO", [&](const std::string& n) { ASSERT_EQ(::mkfifo(n.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!root && std::string(c.what) == "a link of another user to my file") continue;  // needs root to make
    const std::string name = dir.file("Tarnvel.ini");
    c.make(name);
    struct stat before, after;
    ASSERT_EQ(::lstat(name.c_str(), &before), 0);
    const std::string listing = ListDir(dir.path());
    EXPECT_EQ(keylib::WriteProfile(name.c_str(), Defaults()), ERROR_ACCESS_DENIED);
    ASSERT_EQ(::lstat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ListDir(dir.path()), listing);
    EXPECT_EQ(ReadFile(other), "notes\n");
    EXPECT_EQ(ReadFile(mine), "mine\n");
    ASSERT_EQ(::unlink(name.c_str()), 0);
  }
}

// A process killed between writing its temporary and renaming it leaves the temporary; the
// next store removes those of dead processes and no other file.
TEST(Profile, StoreRemovesTemporariesOfDeadProcesses) {
  TempDir dir;
  const std::string name = dir.file("Tarnvel.ini");
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string stale = "Tarnvel.ini.tmp" + std::to_string(dead) + ".0";
  const std::string living = "Tarnvel.ini.tmp1.0";  // init never ends
  for (const std::string& f : {stale, living, "Tarnvel.ini.tmpx.0"s, "Tarnvel.ini.tmp"s}) WriteFile(dir.file(f), "x");
  ASSERT_EQ(keylib::WriteProfile(name.c_str(), Good()), 0u);
  EXPECT_EQ(ListDir(dir.path()), "Tarnvel.ini Tarnvel.ini.tmp Tarnvel.ini.tmp1.0 Tarnvel.ini.tmpx.0");
  EXPECT_EQ(ReadFile(name), kGood);
}

// SIGKILL at any moment of a store: the profile is whole and the next store leaves no
// temporary. The writer is killed as soon as it has stored once, so it dies mid-store in
// some runs and between stores in others; both must end the same.
TEST(Profile, KilledWriterLeavesNoTemporaryForEver) {
  TempDir dir;
  const std::string name = dir.file("Tarnvel.ini");
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::close(ready[0]);
      const SettingsRecord good = Good();
      for (bool told = false;; told = true) {
        if (keylib::WriteProfile(name.c_str(), good) != 0) ::_exit(1);
        if (!told && ::write(ready[1], "r", 1) != 1) ::_exit(1);
      }
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFile(name), kGood);
    ASSERT_EQ(keylib::WriteProfile(name.c_str(), Good()), 0u);
    EXPECT_EQ(ListDir(dir.path()), "Tarnvel.ini");
  }
}

TEST(Profile, DefaultDirectoryIsTheHomeDirectoryInDriveLetterTerms) {
  testfiles::TempDriveMap map({{'C', "/", ""}, {'H', "home", ""}});
  const std::string home = map.dirOf('H'), docs = home + "/docs", deep = map.root() / std::string(70, 'd');
  for (const std::string& d : {docs, deep}) ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  const struct {
    std::string home;
    const char* drive;
    const char* path;
  } cases[] = {
      {docs, "H", "\\docs"},
      {home, "H", ""},     // the root of a drive is the empty path
      {deep, "C", ""},     // no name of at most 64 characters: the root of C
      {"relative", "C", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home);
    ::setenv("HOME", c.home.c_str(), 1);
    const SettingsRecord r = Defaults();
    EXPECT_STREQ(r.drive, c.drive);
    EXPECT_STREQ(r.path, c.path);
  }
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
}
