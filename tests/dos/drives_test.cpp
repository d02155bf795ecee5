// Drives: the map and its stored file, name translation, per-drive current directories,
// drives that are not ready, file-system and device queries.
#include "dostest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

using dostest::TempDir;

namespace {

std::string WorkingDirectory() {
  char* cwd = ::getcwd(nullptr, 0);  // any length
  const std::string dir = cwd ? cwd : "";
  std::free(cwd);
  return dir;
}

std::string CurrentDir(ULONG disk) {
  BYTE buf[CCHMAXPATH] = {};
  ULONG cb = sizeof buf;
  if (DosQueryCurrentDir(disk, buf, &cb) != NO_ERROR) return "<error>";
  return reinterpret_cast<char*>(buf);
}

std::string ToNative(const std::string& os2Name) {
  char buf[4096];
  const APIRET rc = LxPathToNative(os2Name.c_str(), buf, sizeof buf);
  return rc == NO_ERROR ? buf : "<rc " + std::to_string(rc) + ">";
}

std::string FromNative(const std::string& native) {
  char buf[CCHMAXPATH];
  const APIRET rc = LxPathFromNative(native.c_str(), buf, sizeof buf);
  return rc == NO_ERROR ? buf : "<rc " + std::to_string(rc) + ">";
}

bool IsMountPoint(const std::string& path) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(" " + path + " ") != std::string::npos) return true;
  }
  return false;
}

class Drives : public ::testing::Test {
 protected:
  void SetUp() override {
    startDir = WorkingDirectory();
    for (const char* d : {"a", "a/b", "x", "sub", "sub/deeper"}) ASSERT_EQ(0, ::mkdir((d1 / d).c_str(), 0755));
    ASSERT_EQ(0, ::mkdir((d2 / "x").c_str(), 0755));
  }
  void TearDown() override {
    ASSERT_EQ(0, ::chdir(startDir.c_str()));
    dostest::UseDriveMap("C: /\n");
  }
  APIRET MapTwo(const std::string& extra = "") {
    return dostest::UseDriveMap("D: " + d1.path() + "\nE: " + d2.path() + "\n" + extra);
  }

  std::string startDir;
  TempDir d1, d2;
};

TEST_F(Drives, EachDriveKeepsItsCurrentDirectoryAndTheProcessFollows) {
  ASSERT_EQ(NO_ERROR, MapTwo());
  ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(4));
  ASSERT_EQ(NO_ERROR, DosSetCurrentDir("a\\b"));
  EXPECT_EQ("a\\b", CurrentDir(0));
  EXPECT_EQ(d1 / "a/b", WorkingDirectory());

  ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(5));
  ASSERT_EQ(NO_ERROR, DosSetCurrentDir("/x"));
  EXPECT_EQ("x", CurrentDir(0));
  EXPECT_EQ("a\\b", CurrentDir(4));
  EXPECT_EQ(d2 / "x", WorkingDirectory());

  ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(4));
  EXPECT_EQ("a\\b", CurrentDir(0)) << "back on D:, its directory is as it was";
  EXPECT_EQ(d1 / "a/b", WorkingDirectory());

  // Another drive's directory changes without leaving this drive.
  ASSERT_EQ(NO_ERROR, DosSetCurrentDir("E:\\"));
  EXPECT_EQ("", CurrentDir(5));
  EXPECT_EQ("a\\b", CurrentDir(0));

  // A missing directory changes nothing.
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, DosSetCurrentDir("\\missing"));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, DosSetCurrentDir("missing\\deeper"));
  dostest::WriteFile(d1 / "file", "x");
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, DosSetCurrentDir("D:\\file"));
  EXPECT_EQ("a\\b", CurrentDir(0));
  EXPECT_EQ(d1 / "a/b", WorkingDirectory());

  ASSERT_EQ(NO_ERROR, DosSetCurrentDir(".."));
  EXPECT_EQ("a", CurrentDir(0));
  ASSERT_EQ(NO_ERROR, DosSetCurrentDir("\\"));
  EXPECT_EQ("", CurrentDir(0));

  ULONG disk = 0, logical = 0;
  ASSERT_EQ(NO_ERROR, DosQueryCurrentDisk(&disk, &logical));
  EXPECT_EQ(4u, disk);
  EXPECT_EQ((1u << 3) | (1u << 4), logical);
  EXPECT_EQ(ERROR_INVALID_DRIVE, DosSetDefaultDisk(17));
  EXPECT_EQ(ERROR_INVALID_DRIVE, DosSetDefaultDisk(0));
  EXPECT_EQ(ERROR_INVALID_DRIVE, DosSetDefaultDisk(27));
  ASSERT_EQ(NO_ERROR, DosQueryCurrentDisk(&disk, &logical));
  EXPECT_EQ(4u, disk);
}

TEST_F(Drives, QueryCurrentDirNeedsRoomForTheTerminator) {
  ASSERT_EQ(NO_ERROR, MapTwo());
  ASSERT_EQ(NO_ERROR, DosSetCurrentDir("D:\\a\\b"));
  BYTE buf[8];
  ULONG cb = 3;  // "a\b" without its terminator
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, DosQueryCurrentDir(4, buf, &cb));
  EXPECT_EQ(4u, cb);
  cb = 4;
  EXPECT_EQ(NO_ERROR, DosQueryCurrentDir(4, buf, &cb));
  EXPECT_STREQ("a\\b", reinterpret_cast<char*>(buf));
  cb = sizeof buf;
  EXPECT_EQ(ERROR_INVALID_DRIVE, DosQueryCurrentDir(9, buf, &cb));
}

TEST_F(Drives, StartingDriveAndDirectoryComeFromTheWorkingDirectory) {
  ASSERT_EQ(NO_ERROR, dostest::UseDriveMap("D: " + d1.path() + "\nE: " + d1.path() + "/sub\n"));
  ASSERT_EQ(0, ::chdir((d1 / "sub/deeper").c_str()));
  ASSERT_EQ(NO_ERROR, LxReloadDriveMap());
  ULONG disk = 0, logical = 0;
  ASSERT_EQ(NO_ERROR, DosQueryCurrentDisk(&disk, &logical));
  EXPECT_EQ(5u, disk) << "the longest matching root wins";
  EXPECT_EQ("deeper", CurrentDir(0));
  EXPECT_EQ("", CurrentDir(4));
}

TEST_F(Drives, NamesTranslateBothWays) {
  ASSERT_EQ(NO_ERROR, dostest::UseDriveMap("D: " + d1.path() + "\nE: " + d1.path() + "/sub\n"));
  dostest::WriteFile(d1 / "sub/Data.Txt", "x");
  ASSERT_EQ(0, ::mkdir((d1 / "\xC3\x9C" "bung").c_str(), 0755));  // Übung
  dostest::WriteFile(d1 / "\xC3\x9C" "bung/\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB.txt", "x");  // Файл.txt
  ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(4));
  ASSERT_EQ(NO_ERROR, DosSetCurrentDir("a"));
  struct Case {
    const char* os2;
    std::string native;
  };
  const Case cases[] = {
      {"D:\\sub\\Data.Txt", d1 / "sub/Data.Txt"},
      {"d:/SUB/DATA.TXT", d1 / "sub/Data.Txt"},  // existing names are found in any case
      {"D:\\\xC3\xBC" "BUNG\\\xD1\x84\xD0\x90\xD0\x99\xD0\x9B.TXT",   // in any script: übung\фАЙЛ.TXT
       d1 / "\xC3\x9C" "bung/\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB.txt"},
      {"D:\\sub\\New.txt", d1 / "sub/New.txt"},  // new names keep theirs
      {"b\\f", d1 / "a/b/f"},
      {"D:f", d1 / "a/f"},
      {".\\f", d1 / "a/f"},
      {"\\f", d1 / "f"},
      {"E:\\deeper\\f", d1 / "sub/deeper/f"},
      {"D:\\..\\..\\etc", d1 / "etc"},  // never above the drive's root
      {"D:\\UNTITLED.", d1 / "UNTITLED"},  // a trailing dot is dropped
      {"D:\\", d1.path()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.native, ToNative(c.os2)) << c.os2;

  EXPECT_EQ("E:\\Data.Txt", FromNative(d1 / "sub/Data.Txt")) << "the longest root wins";
  EXPECT_EQ("D:\\a\\b", FromNative(d1 / "a/./b/"));
  EXPECT_EQ("D:\\", FromNative(d1.path()));
  EXPECT_EQ("<rc 3>", FromNative("/"));
  EXPECT_EQ("<rc 206>", FromNative(d1 / std::string(300, 'n'))) << "longer than any drive-letter name";
  char small[8];
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, LxPathFromNative((d1 / "a/b/c").c_str(), small, sizeof small));
  EXPECT_EQ("<rc 15>", ToNative("Q:\\x"));
  EXPECT_EQ("<rc 206>", ToNative("D:\\" + std::string(257, 'n')));
  EXPECT_EQ(d1 / std::string(256, 'n'), ToNative("D:\\" + std::string(256, 'n')));

  char tiny[4];
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, LxPathToNative("D:\\", tiny, sizeof tiny));
  char root[4096];
  EXPECT_EQ(NO_ERROR, LxQueryDriveRoot(5, root, sizeof root));
  EXPECT_EQ(d1 / "sub", root);
  EXPECT_EQ(ERROR_INVALID_DRIVE, LxQueryDriveRoot(6, root, sizeof root));
}

// A name is taken only when it maps to the other side and back to itself: what the file
// dialog returns opens that file or is refused, never another one.
TEST_F(Drives, NamesThatWouldNotComeBackAreRefused) {
  ASSERT_EQ(NO_ERROR, MapTwo());
  for (const char* n : {"report", "a\\b", "report.", "x/in.", "plain"}) dostest::WriteFile(d1 / n, n);
  const char* const natives[] = {"report.", "a\\b",  "x/in.",  "a\nb",   "x/t\tab", "report", ".hidden",
                                 "a..b",    "trail ", "\xC3\x9C" "bung", "x/deep/er", "a/b/c"};
  for (const char* n : natives) {
    SCOPED_TRACE(n);
    const std::string back = FromNative(d1 / n);
    if (back.rfind("<rc", 0) == 0) {
      EXPECT_EQ("<rc 123>", back);
    } else {
      EXPECT_EQ(d1 / n, ToNative(back));
    }
  }
  EXPECT_EQ("<rc 123>", FromNative(d1 / "report."));
  EXPECT_EQ("<rc 123>", FromNative(d1 / "a\\b"));
  EXPECT_EQ("<rc 123>", FromNative(d1 / "x/in./f"));
  EXPECT_EQ("D:\\.hidden", FromNative(d1 / ".hidden"));

  // A control character never reaches the file system, whichever call is given the name.
  ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(4));
  for (const char* name : {"D:\\victim.txt\n.tnv", "D:\\x\\a\tb", "D:\\\x1b", "D:\\x\x7f"}) {
    SCOPED_TRACE(name);
    HFILE hf = 0;
    ULONG action = 0;
    EXPECT_EQ(ERROR_INVALID_NAME, DosOpen(name, &hf, &action, 0, FILE_NORMAL,
                                          OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                                          OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE, nullptr));
    EXPECT_EQ(ERROR_INVALID_NAME, DosCreateDir(name, nullptr));
    EXPECT_EQ(ERROR_INVALID_NAME, DosDelete(name));
    EXPECT_EQ(ERROR_INVALID_NAME, DosSetCurrentDir(name));
    EXPECT_EQ("<rc 123>", ToNative(name));
  }
}

// The 259-byte limit holds for the full name a relative name resolves to.
TEST_F(Drives, RelativeNamesAreMeasuredWhole) {
  ASSERT_EQ(NO_ERROR, MapTwo());
  std::string dir = d1 / "sub";
  std::string os2Dir = "sub";
  for (int i = 0; i < 4; ++i) {
    const std::string part(50, char('p' + i));
    dir += "/" + part;
    os2Dir += "\\" + part;
    ASSERT_EQ(0, ::mkdir(dir.c_str(), 0755));
  }
  ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(4));
  ASSERT_EQ(NO_ERROR, DosSetCurrentDir(("\\" + os2Dir).c_str()));
  const size_t room = 259 - std::string("D:\\").size() - os2Dir.size() - 1;  // for the last component
  for (const size_t length : {room, room + 1, size_t(100)}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'f');
    HFILE hf = 0;
    ULONG action = 0;
    const APIRET rc = DosOpen(name.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW,
                              OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (length <= room) {
      EXPECT_EQ(NO_ERROR, rc);
      EXPECT_EQ(NO_ERROR, DosClose(hf));
      EXPECT_EQ("D:\\" + os2Dir + "\\" + name, FromNative(dir + "/" + name)) << "an absolute name reaches it";
    } else {
      EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, rc);
      EXPECT_NE(0, ::access((dir + "/" + name).c_str(), F_OK)) << "no file that no absolute name can reach";
    }
  }
}

// A native path below a root, exactly length bytes long, of components of at most 50 bytes.
std::string DeepBelowRoot(size_t length) {
  std::string below;
  for (char c = 'p'; below.size() + 51 < length; ++c) below += std::string(50, c) + "/";
  return below + std::string(length - below.size(), 'z');
}

std::string ReadThrough(const std::string& os2Name, APIRET* rc) {
  HFILE hf = 0;
  ULONG action = 0;
  *rc = DosOpen(os2Name.c_str(), &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
  if (*rc != NO_ERROR) return {};
  char buf[16];
  ULONG got = 0;
  *rc = DosRead(hf, buf, sizeof buf, &got);
  DosClose(hf);
  return std::string(buf, got);
}

// The current directory the process starts in is kept as it is on disk, even where no
// drive-letter name spells it: relative names resolve in it, and the process comes back to it.
TEST_F(Drives, StartingDirectoryIsKeptExactlyWhateverItsName) {
  ASSERT_EQ(0, ::mkdir((d1 / "report").c_str(), 0755));
  struct Case {
    const char* what;
    std::string below;  // native, below D:'s root
    APIRET queryRc;     // of DosQueryCurrentDir
    const char* decoy;  // the directory a split or shortened name would lead to
  };
  const Case cases[] = {
      {"a backslash", "a\\b", ERROR_INVALID_NAME, "a/b"},
      {"a trailing dot", "report.", ERROR_INVALID_NAME, "report"},
      {"256 bytes deep", DeepBelowRoot(256), NO_ERROR, nullptr},
      {"300 bytes deep", DeepBelowRoot(300), ERROR_FILENAME_EXCED_RANGE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = d1 / c.below;
    for (size_t slash = c.below.find('/'); slash != std::string::npos; slash = c.below.find('/', slash + 1)) {
      ::mkdir((d1 / c.below.substr(0, slash)).c_str(), 0755);
    }
    ASSERT_EQ(0, ::mkdir(dir.c_str(), 0755));
    ASSERT_EQ(0, ::mkdir((dir + "/sub").c_str(), 0755));
    dostest::WriteFile(dir + "/f", "here");
    if (c.decoy) dostest::WriteFile(d1 / c.decoy + "/f", "decoy");
    ASSERT_EQ(0, ::chdir(dir.c_str()));
    ASSERT_EQ(NO_ERROR, MapTwo());
    ULONG disk = 0, logical = 0;
    ASSERT_EQ(NO_ERROR, DosQueryCurrentDisk(&disk, &logical));
    ASSERT_EQ(4u, disk);

    BYTE buf[CCHMAXPATH];
    ULONG cb = sizeof buf;
    EXPECT_EQ(c.queryRc, DosQueryCurrentDir(0, buf, &cb));
    if (c.queryRc == NO_ERROR) {
      std::string expected = c.below;
      std::replace(expected.begin(), expected.end(), '/', '\\');
      EXPECT_EQ(expected, reinterpret_cast<char*>(buf));
    }

    // A full name within the limit opens the file there; one past it is refused, never another file.
    const bool fits = 3 + c.below.size() + 2 <= 259;
    const APIRET expectedRc = fits ? NO_ERROR : ERROR_FILENAME_EXCED_RANGE;
    for (const char* name : {"f", ".\\f", "D:f"}) {
      SCOPED_TRACE(name);
      APIRET rc = 0;
      const std::string text = ReadThrough(name, &rc);
      EXPECT_EQ(expectedRc, rc);
      EXPECT_EQ(fits ? "here" : "", text);
    }
    char full[CCHMAXPATH];
    if (fits) {
      EXPECT_EQ(ERROR_INVALID_NAME, DosQueryPathInfo("f", FIL_QUERYFULLNAME, full, sizeof full))
          << "no drive-letter name would open this file";
      ASSERT_EQ(NO_ERROR, DosSetCurrentDir("sub"));
      EXPECT_EQ(dir + "/sub", WorkingDirectory());
      ASSERT_EQ(NO_ERROR, DosSetCurrentDir(".."));
      EXPECT_EQ(dir, WorkingDirectory()) << "back up to it";
    } else {
      EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, DosSetCurrentDir("sub"));
      // The directory holding the current one is in use.
      const std::string first = c.below.substr(0, c.below.find('/'));
      EXPECT_EQ(ERROR_CURRENT_DIRECTORY, DosDeleteDir(("D:\\" + first).c_str()));
    }

    // Another drive and back: the process returns to the very directory.
    ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(5));
    EXPECT_EQ(d2.path(), WorkingDirectory());
    APIRET rc = 0;
    EXPECT_EQ(fits ? "here" : "", ReadThrough("D:f", &rc)) << "from another drive";
    ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(4));
    EXPECT_EQ(dir, WorkingDirectory());
    cb = sizeof buf;
    EXPECT_EQ(c.queryRc, DosQueryCurrentDir(4, buf, &cb));
  }
}

// A chain of directories deeper than any path the kernel takes whole, made and removed a
// component at a time; the process is left at its bottom.
class DeepChain {
 public:
  DeepChain(const std::string& base, int depth) : base_(base), depth_(depth), path_(base) {
    if (::chdir(base.c_str()) != 0) throw std::runtime_error("cannot enter " + base);
    for (int i = 0; i < depth; ++i) {
      if (::mkdir(kPart.c_str(), 0755) != 0 || ::chdir(kPart.c_str()) != 0) throw std::runtime_error("cannot go deeper");
      path_ += "/" + kPart;
    }
  }
  ~DeepChain() {
    if (::chdir(base_.c_str()) != 0) return;
    int reached = 0;
    while (reached < depth_ && ::chdir(kPart.c_str()) == 0) ++reached;
    for (; reached > 0; --reached) {
      if (::chdir("..") != 0 || ::rmdir(kPart.c_str()) != 0) return;
    }
  }
  const std::string& path() const { return path_; }

 private:
  const std::string kPart = std::string(200, 'd');
  std::string base_;
  int depth_;
  std::string path_;
};

TEST_F(Drives, StartingDirectoryPastThePathLimitIsEnteredAgain) {
  const DeepChain chain(d1.path(), 30);
  ASSERT_GT(chain.path().size(), size_t(PATH_MAX));
  ASSERT_EQ(NO_ERROR, MapTwo());
  BYTE buf[CCHMAXPATH];
  ULONG cb = sizeof buf;
  EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, DosQueryCurrentDir(0, buf, &cb));
  ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(5));
  EXPECT_EQ(d2.path(), WorkingDirectory());
  ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(4));
  EXPECT_EQ(chain.path(), WorkingDirectory());
}

TEST(NameComponents, OnlyThoseThatMapBothWaysPass) {
  const struct {
    const char* part;
    APIRET rc;
  } cases[] = {
      {"TNV", NO_ERROR},           {"tar.gz", NO_ERROR},          {"\xC3\x9C" "bung", NO_ERROR},
      {".hidden", NO_ERROR},       {"", ERROR_INVALID_NAME},      {".", ERROR_INVALID_NAME},
      {"..", ERROR_INVALID_NAME},  {"/..", ERROR_INVALID_NAME},   {"a\\b", ERROR_INVALID_NAME},
      {"a/b", ERROR_INVALID_NAME}, {"report.", ERROR_INVALID_NAME}, {"a\nb", ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rc, LxCheckNameComponent(c.part)) << c.part;
}

TEST_F(Drives, MapFileSyntax) {
  const std::string spaced = d1 / "with blank";
  ASSERT_EQ(0, ::mkdir(spaced.c_str(), 0755));
  ASSERT_EQ(NO_ERROR, dostest::UseDriveMap("# comment line\n"
                                           "  d:   " + d1.path() + "   # trailing comment\n"
                                           "F: \"" + spaced + "\" removable\n"
                                           "G: relative/path\n"
                                           "not a drive line\n"
                                           "N: " + d2.path() + " remote fstype=nfs4\n"
                                           "E: /nowhere\n"
                                           "E: " + d2.path() + "\n"));
  char root[4096];
  ASSERT_EQ(NO_ERROR, LxQueryDriveRoot(4, root, sizeof root));
  EXPECT_EQ(d1.path(), root);
  ASSERT_EQ(NO_ERROR, LxQueryDriveRoot(6, root, sizeof root));
  EXPECT_EQ(spaced, root);
  EXPECT_EQ(ERROR_INVALID_DRIVE, LxQueryDriveRoot(7, root, sizeof root)) << "relative roots are refused";
  ASSERT_EQ(NO_ERROR, LxQueryDriveRoot(5, root, sizeof root));
  EXPECT_EQ(d2.path(), root) << "the later line wins";
  ULONG disk = 0, logical = 0;
  ASSERT_EQ(NO_ERROR, DosQueryCurrentDisk(&disk, &logical));
  EXPECT_EQ((1u << 3) | (1u << 4) | (1u << 5) | (1u << 13), logical);
  EXPECT_EQ(ERROR_NOT_READY, DosSetCurrentDir("F:\\")) << "removable, not mounted";

  // An override that names no file leaves no drive.
  const std::string saved = std::getenv("OS2_DRIVEMAP");
  ::setenv("OS2_DRIVEMAP", (d1 / "no-such-map").c_str(), 1);
  EXPECT_EQ(ERROR_OPEN_FAILED, LxReloadDriveMap());
  ASSERT_EQ(NO_ERROR, DosQueryCurrentDisk(&disk, &logical));
  EXPECT_EQ(0u, logical);
  EXPECT_EQ(ERROR_INVALID_DRIVE, DosSetCurrentDir("C:\\"));
  ::setenv("OS2_DRIVEMAP", saved.c_str(), 1);
}

TEST_F(Drives, StoredMapIsWrittenWithDefaultsAndReadBack) {
  const std::string savedOverride = std::getenv("OS2_DRIVEMAP");
  const std::string savedConfig = std::getenv("XDG_CONFIG_HOME");
  TempDir config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  ::unsetenv("OS2_DRIVEMAP");
  EXPECT_EQ(NO_ERROR, LxReloadDriveMap());
  const std::string stored = dostest::ReadFile(config / "tarnvel/drives");
  EXPECT_NE(std::string::npos, stored.find("\nC: /\n")) << stored;
  char root[4096];
  EXPECT_EQ(NO_ERROR, LxQueryDriveRoot(3, root, sizeof root));
  EXPECT_STREQ("/", root);
  const char* home = std::getenv("HOME");
  if (home && std::strcmp(home, "/") != 0 && ::access(home, F_OK) == 0) {
    EXPECT_NE(std::string::npos, stored.find("H: ")) << stored;
    EXPECT_EQ(NO_ERROR, LxQueryDriveRoot(8, root, sizeof root));
  }
  // An edited map is read as it stands, and kept.
  dostest::WriteFile(config / "tarnvel/drives", stored + "K: " + d1.path() + "\n");
  EXPECT_EQ(NO_ERROR, LxReloadDriveMap());
  EXPECT_EQ(NO_ERROR, LxQueryDriveRoot(11, root, sizeof root));
  EXPECT_EQ(d1.path(), root);
  EXPECT_NE(std::string::npos, dostest::ReadFile(config / "tarnvel/drives").find("K: " + d1.path()));

  ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  ::setenv("OS2_DRIVEMAP", savedOverride.c_str(), 1);
}

TEST_F(Drives, RemovableDriveNotMountedIsNotReadyAndUnmappedIsInvalid) {
  ASSERT_EQ(NO_ERROR, MapTwo("R: " + d1.path() + "/a removable\nM: / removable\nV: " + d2.path() + "/vanished\n"));
  BYTE buf[1024];
  FSALLOCATE alloc;
  FSINFO info;
  struct Case {
    ULONG disk;
    APIRET expected;
  };
  const Case cases[] = {{18, ERROR_NOT_READY}, {22, ERROR_NOT_READY}, {26, ERROR_INVALID_DRIVE}, {13, NO_ERROR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk);
    const char name[3] = {char('A' + c.disk - 1), ':', 0};
    ULONG cb = sizeof buf;
    EXPECT_EQ(c.expected, DosQueryFSAttach(name, 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(buf), &cb));
    EXPECT_EQ(c.expected, DosQueryFSInfo(c.disk, FSIL_ALLOC, &alloc, sizeof alloc));
    EXPECT_EQ(c.expected, DosQueryFSInfo(c.disk, FSIL_VOLSER, &info, sizeof info));
    HFILE hf = 0;
    ULONG action = 0;
    EXPECT_EQ(c.expected, DosOpen(name, &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                                  OPEN_FLAGS_DASD | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr));
    if (c.expected == NO_ERROR) DosClose(hf);
  }
  HFILE hf = 0;
  ULONG action = 0;
  EXPECT_EQ(ERROR_NOT_READY, DosOpen("R:\\f", &hf, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr));
  EXPECT_NE(0, ::access((d1 / "a/f").c_str(), F_OK)) << "nothing written through a drive that is not ready";
}

TEST_F(Drives, AllocationMatchesStatvfsIn16BitSectors) {
  std::string mounts[] = {"/", "/dev/shm", "/dev", "/run"};
  std::string map = "D: " + d1.path() + "\n";
  char letter = 'E';
  for (const std::string& m : mounts) {
    if (IsMountPoint(m)) map += std::string(1, letter++) + ": " + m + "\n";
  }
  ASSERT_EQ(NO_ERROR, dostest::UseDriveMap(map));
  for (char l = 'D'; l < letter; ++l) {
    char root[4096];
    ASSERT_EQ(NO_ERROR, LxQueryDriveRoot(ULONG(l - 'A' + 1), root, sizeof root));
    SCOPED_TRACE(root);
    struct statvfs before {}, after {};
    FSALLOCATE alloc{};
    ASSERT_EQ(0, ::statvfs(root, &before));
    ASSERT_EQ(NO_ERROR, DosQueryFSInfo(ULONG(l - 'A' + 1), FSIL_ALLOC, &alloc, sizeof alloc));
    ASSERT_EQ(0, ::statvfs(root, &after));
    const unsigned long long unit = static_cast<unsigned long long>(alloc.cSectorUnit) * alloc.cbSector;
    if (before.f_frsize % 512 == 0) {
      EXPECT_EQ(512, alloc.cbSector);
      EXPECT_EQ(before.f_frsize / 512, alloc.cSectorUnit);
    }
    EXPECT_EQ(before.f_blocks * before.f_frsize, alloc.cUnit * unit);
    const unsigned long long freeBytes = alloc.cUnitAvail * unit;
    const unsigned long long lo = std::min(before.f_bavail, after.f_bavail) * before.f_frsize;
    const unsigned long long hi = std::max(before.f_bavail, after.f_bavail) * before.f_frsize;
    EXPECT_GE(freeBytes, lo);
    EXPECT_LE(freeBytes, hi);
  }
  FSALLOCATE small;
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, DosQueryFSInfo(4, FSIL_ALLOC, &small, sizeof small - 1));
  EXPECT_EQ(ERROR_INVALID_LEVEL, DosQueryFSInfo(4, 3, &small, sizeof small));
}

TEST_F(Drives, VolumeLabelFitsElevenBytes) {
  ASSERT_EQ(NO_ERROR, dostest::UseDriveMap("C: /\nD: /dev\n"));
  for (ULONG disk : {3u, 4u}) {
    FSINFO info;
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(NO_ERROR, DosQueryFSInfo(disk, FSIL_VOLSER, &info, sizeof info));
    EXPECT_EQ(info.vol.cch, std::strlen(info.vol.szVolLabel));
    EXPECT_LE(info.vol.cch, 11);
  }
  // Without a label link, the mount point names the volume.
  FSINFO dev;
  ASSERT_EQ(NO_ERROR, DosQueryFSInfo(4, FSIL_VOLSER, &dev, sizeof dev));
  if (::access("/dev/disk/by-label", F_OK) != 0) {
    EXPECT_STREQ("dev", dev.vol.szVolLabel);
  }
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, DosQueryFSInfo(4, FSIL_VOLSER, &dev, 16));
}

TEST_F(Drives, AttachInformationNamesTheFileSystemAndRemoteDrives) {
  ASSERT_EQ(NO_ERROR, MapTwo("P: /proc\nN: " + d2.path() + " remote\nT: " + d2.path() + " fstype=NTFS-3G\n"));
  struct Case {
    const char* name;
    USHORT type;
    const char* fsd;  // nullptr: the tmp directory's own file system
  };
  std::string tmpType;
  {
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
      // The file system of "/" or of "/tmp" when that is a mount of its own.
      const size_t sep = line.find(" - ");
      std::istringstream head(line.substr(0, sep)), tail(line.substr(sep + 3));
      std::string f[5], type;
      head >> f[0] >> f[1] >> f[2] >> f[3] >> f[4];
      tail >> type;
      if (f[4] == "/" && tmpType.empty()) tmpType = type;
      if (f[4] == "/tmp") tmpType = type;
    }
  }
  const Case cases[] = {
      {"D:", FSAT_LOCALDRV, tmpType.c_str()},
      {"p:", FSAT_LOCALDRV, "proc"},
      {"N:", FSAT_REMOTEDRV, tmpType.c_str()},
      {"T:\\", FSAT_LOCALDRV, "NTFS-3G"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    union {
      FSQBUFFER2 q;
      BYTE bytes[1024];
    } buf;
    std::memset(buf.bytes, 0x55, sizeof buf.bytes);
    ULONG cb = sizeof buf.bytes;
    ASSERT_EQ(NO_ERROR, DosQueryFSAttach(c.name, 0, FSAIL_QUERYNAME, &buf.q, &cb));
    EXPECT_EQ(c.type, buf.q.iType);
    EXPECT_EQ(2, buf.q.cbName);
    const char* name = reinterpret_cast<const char*>(buf.q.szName);
    EXPECT_EQ(char(std::toupper(c.name[0])), name[0]);
    EXPECT_STREQ(":", name + 1);
    // The driver name follows directly behind the device name's terminator.
    const char* fsd = name + buf.q.cbName + 1;
    EXPECT_STREQ(c.fsd, fsd);
    EXPECT_EQ(std::strlen(c.fsd), buf.q.cbFSDName);
    EXPECT_EQ(offsetof(FSQBUFFER2, szName) + 3 + std::strlen(c.fsd) + 1, cb);
  }
  union {
    FSQBUFFER2 q;
    BYTE bytes[16];
  } small;
  ULONG cb = 10;
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, DosQueryFSAttach("P:", 0, FSAIL_QUERYNAME, &small.q, &cb));
  cb = sizeof small;
  EXPECT_EQ(ERROR_INVALID_DRIVE, DosQueryFSAttach("PP", 0, FSAIL_QUERYNAME, &small.q, &cb));
}

TEST_F(Drives, DeviceParametersComeFromSysfs) {
  const bool shm = IsMountPoint("/dev/shm");
  ASSERT_EQ(NO_ERROR, dostest::UseDriveMap("C: /\nN: " + d2.path() + " remote\n" +
                                           (shm ? "S: /dev/shm\nU: /dev/shm removable\n" : "")));
  auto params = [](const char* drive, BIOSPARAMETERBLOCK* bpb) {
    HFILE hf = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(drive, &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_FLAGS_DASD | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr);
    if (rc != NO_ERROR) return rc;
    BYTE command = 0;
    ULONG parmLen = 1, dataLen = sizeof *bpb;
    rc = DosDevIOCtl(hf, IOCTL_DISK, DSK_GETDEVICEPARAMS, &command, 1, &parmLen, bpb, sizeof *bpb, &dataLen);
    DosClose(hf);
    return rc;
  };

  BIOSPARAMETERBLOCK bpb{};
  ASSERT_EQ(NO_ERROR, params("C:", &bpb));
  struct stat root {};
  ASSERT_EQ(0, ::stat("/", &root));
  char link[64];
  std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(root.st_dev), minor(root.st_dev));
  if (::access(link, F_OK) == 0) {
    // The root's disk: its removable flag and sector size as sysfs has them.
    std::string disk = std::string(link);
    if (::access((disk + "/partition").c_str(), F_OK) == 0) disk += "/..";
    const bool removable = dostest::ReadFile(disk + "/removable").rfind("1", 0) == 0;
    if (!removable) {
      EXPECT_EQ(DEVATTR_NONREMOVABLE, bpb.fsDeviceAttr & DEVATTR_NONREMOVABLE);
    }
    const int sector = std::atoi(dostest::ReadFile(disk + "/queue/logical_block_size").c_str());
    if (sector > 0) {
      EXPECT_EQ(sector, bpb.usBytesPerSector);
    }
    EXPECT_TRUE(bpb.bDeviceType == DEVTYPE_FIXED || bpb.bDeviceType == DEVTYPE_OPTICAL);
  }
  if (shm) {
    ASSERT_EQ(NO_ERROR, params("S:", &bpb));
    EXPECT_EQ(DEVTYPE_FIXED, bpb.bDeviceType);
    EXPECT_EQ(DEVATTR_NONREMOVABLE, bpb.fsDeviceAttr & DEVATTR_NONREMOVABLE);
    ASSERT_EQ(NO_ERROR, params("U:", &bpb));
    EXPECT_EQ(0, bpb.fsDeviceAttr & DEVATTR_NONREMOVABLE) << "the map marks it removable";
  }
  EXPECT_NE(NO_ERROR, params("N:", &bpb)) << "a network drive has no device to open";

  // Requests the layer does not know, and handles that are no drive.
  HFILE hf = 0;
  ULONG action = 0;
  ASSERT_EQ(NO_ERROR, DosOpen("C:", &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, 0x8040, nullptr));
  BYTE command = 0;
  ULONG parmLen = 1, dataLen = 36;
  EXPECT_EQ(ERROR_INVALID_CATEGORY, DosDevIOCtl(hf, 5, DSK_GETDEVICEPARAMS, &command, 1, &parmLen, &bpb, 36, &dataLen));
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, DosDevIOCtl(hf, IOCTL_DISK, DSK_GETDEVICEPARAMS, &command, 1, &parmLen, &bpb, 20, &dataLen));
  char byte;
  ULONG got = 0;
  EXPECT_NE(NO_ERROR, DosRead(hf, &byte, 1, &got)) << "the raw device is never read";
  EXPECT_EQ(NO_ERROR, DosClose(hf));
  EXPECT_EQ(ERROR_INVALID_HANDLE, DosDevIOCtl(hf, IOCTL_DISK, DSK_GETDEVICEPARAMS, &command, 1, &parmLen, &bpb, 36, &dataLen));
}

TEST_F(Drives, DirectoriesAreCreatedAndRemovedWithThePlatformsCodes) {
  ASSERT_EQ(NO_ERROR, MapTwo("P: /proc\n"));
  ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(4));
  EXPECT_EQ(NO_ERROR, DosCreateDir("new", nullptr));
  EXPECT_EQ(ERROR_ACCESS_DENIED, DosCreateDir("D:\\new", nullptr)) << "exists";
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, DosCreateDir("D:\\no\\new", nullptr));
  EXPECT_EQ(ERROR_ACCESS_DENIED, DosCreateDir("P:\\nothere", nullptr)) << "a folder that takes no new one";
  ASSERT_EQ(NO_ERROR, DosSetCurrentDir("new"));
  EXPECT_EQ(ERROR_CURRENT_DIRECTORY, DosDeleteDir("D:\\NEW"));
  ASSERT_EQ(NO_ERROR, DosSetCurrentDir("\\"));
  EXPECT_EQ(NO_ERROR, DosDeleteDir("D:\\NEW")) << "found in another case";
  EXPECT_NE(0, ::access((d1 / "new").c_str(), F_OK));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, DosDeleteDir("D:\\new"));
}

TEST(SystemValues, PathLengthAndHardErrorMode) {
  ULONG maxPath = 99;
  ASSERT_EQ(NO_ERROR, DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_PATH_LENGTH, &maxPath, sizeof maxPath));
  EXPECT_EQ(ULONG(CCHMAXPATH), maxPath);
  ULONG two[2];
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, DosQuerySysInfo(1, 2, two, sizeof(ULONG)));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, DosQuerySysInfo(2, 1, two, sizeof two));

  EXPECT_EQ(ULONG(FERR_ENABLEHARDERR), LxQueryHardErrorMode() & FERR_ENABLEHARDERR);
  EXPECT_EQ(NO_ERROR, DosError(FERR_DISABLEHARDERR));
  EXPECT_EQ(ULONG(FERR_DISABLEHARDERR), LxQueryHardErrorMode());
  EXPECT_EQ(NO_ERROR, DosError(FERR_ENABLEHARDERR));
  EXPECT_EQ(ULONG(FERR_ENABLEHARDERR), LxQueryHardErrorMode());
}

}  // namespace
