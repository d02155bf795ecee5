// createDirTree on a drive made of a temporary directory.
#include <gtest/gtest.h>
#include <os2.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dskaux.h"
#include "drivemap.h"

namespace fs = std::filesystem;
using testfiles::CurrentDir;
using testfiles::DriveEntry;
using testfiles::TempDriveMap;

namespace {

// Every entry below root, as relative paths with '/' ("A", "A/B", ...); files end in '*'.
std::set<std::string> Tree(const fs::path& root)
{
  std::set<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root))
    entries.insert(fs::relative(e.path(), root).generic_string() + (e.is_directory() ? "" : "*"));
  return entries;
}

class DirTreeTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    map_ = std::make_unique<TempDriveMap>(std::vector<DriveEntry>{{'C', "c", ""}, {'E', "e", ""}});
    root_ = map_->dirOf('C');
    ASSERT_EQ(DosSetDefaultDisk(3), 0u);
  }
  void TearDown() override
  {
    LxClearFaults();
    map_.reset();
  }

  std::unique_ptr<TempDriveMap> map_;
  fs::path root_;
};

TEST_F(DirTreeTest, CreatesAndEntersEachComponentFromTheRoot)
{
  struct Case {
    const char* name;
    std::vector<std::string> dirs;   // made before the call
    std::vector<std::string> files;  // made before the call
    const char* start;               // current directory before the call
    const char* path;
    bool failsEnteringFile;          // result: the code of entering a file, else 0
    const char* cwd;                 // current directory afterwards
    std::set<std::string> tree;      // the drive afterwards
  } cases[] = {
      {"three new levels", {}, {}, "", "\\A\\B\\C", false, "A\\B\\C", {"A", "A/B", "A/B/C"}},
      {"no leading backslash", {}, {}, "", "A\\B", false, "A\\B", {"A", "A/B"}},
      {"doubled and trailing", {}, {}, "", "A\\\\B\\", false, "A\\B", {"A", "A/B"}},
      {"all exist", {"A/B/C"}, {}, "", "\\A\\B\\C", false, "A\\B\\C", {"A", "A/B", "A/B/C"}},
      {"starts at the root", {"X"}, {}, "X", "A\\B", false, "A\\B", {"A", "A/B", "X"}},
      {"file in the way", {}, {"A/B"}, "", "\\A\\B\\C", true, "A", {"A", "A/B*"}},
      {"file at the first level", {}, {"A"}, "", "\\A\\B", true, "", {"A*"}},
      {"empty path", {"X"}, {}, "X", "", false, "", {"X"}},
      {"backslashes only", {}, {}, "", "\\\\", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (const std::string& d : c.dirs)
      fs::create_directories(root_ / d);
    for (const std::string& f : c.files) {
      fs::create_directories((root_ / f).parent_path());
      std::ofstream(root_ / f) << "x";
    }
    ASSERT_EQ(DosSetCurrentDir("\\"), 0u);
    if (*c.start) {
      ASSERT_EQ(DosSetCurrentDir(c.start), 0u);
    }

    ULONG expected = 0;
    if (c.failsEnteringFile) {
      // The code the layer gives for entering a file, asked the same way.
      ASSERT_EQ(DosSetCurrentDir("\\"), 0u);
      expected = DosSetCurrentDir(c.files[0].c_str());
      ASSERT_NE(expected, 0u);
      if (*c.start) {
        ASSERT_EQ(DosSetCurrentDir(c.start), 0u);
      }
    }

    std::string path = c.path;
    EXPECT_EQ(createDirTree(path.c_str(), NULL), expected);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(CurrentDir(), c.cwd);
    EXPECT_EQ(Tree(root_), c.tree);
  }
}

TEST_F(DirTreeTest, WorksOnTheCurrentDriveOnly)
{
  ASSERT_EQ(DosSetDefaultDisk(5), 0u);
  EXPECT_EQ(createDirTree("\\P\\Q", NULL), 0u);
  EXPECT_EQ(CurrentDir(), "P\\Q");
  EXPECT_TRUE(fs::is_directory(map_->dirOf('E') / "P" / "Q"));
  EXPECT_TRUE(Tree(root_).empty());
}

TEST_F(DirTreeTest, WithoutItsBufferTouchesNothing)
{
  fs::create_directories(root_ / "X");
  ASSERT_EQ(DosSetCurrentDir("\\X"), 0u);
  ASSERT_EQ(LxSetFault("DosAllocMem", 1, ERROR_NOT_ENOUGH_MEMORY), 0u);
  EXPECT_EQ(createDirTree("\\A\\B", NULL), (ULONG)ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(CurrentDir(), "X");
  EXPECT_EQ(Tree(root_), (std::set<std::string>{"X"}));

  // A path that does not fit the system's limit is refused the same way, without overrunning.
  ULONG maxPath = 0;
  ASSERT_EQ(DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_PATH_LENGTH, &maxPath, sizeof(maxPath)), 0u);
  std::string tooLong;
  while (tooLong.size() < maxPath)
    tooLong += "\\D";
  EXPECT_EQ(createDirTree(tooLong.c_str(), NULL), (ULONG)ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(CurrentDir(), "X");
  EXPECT_EQ(Tree(root_), (std::set<std::string>{"X"}));
}

}  // namespace
