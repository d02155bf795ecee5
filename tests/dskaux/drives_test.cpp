// Drive queries over drive maps made of temporary directories.
#include <gtest/gtest.h>
#include <os2.h>
#include <sys/statvfs.h>

#include <cstring>
#include <string>

#include "dskaux.h"
#include "drivemap.h"

using testfiles::TempDriveMap;

namespace {

constexpr BYTE kUntouched = 0xA5;

class DrivesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    if (hab_ == NULLHANDLE)
      hab_ = WinInitialize(0);
    ASSERT_NE(hab_, NULLHANDLE);
  }
  void SetUp() override { memset(drives_, kUntouched, sizeof(drives_)); }
  void TearDown() override { LxClearFaults(); }

  ULONG Query()
  {
    ULONG count = 99;
    EXPECT_EQ(QueryDrives(drives_, &count), 0u);
    return count;
  }

  static HAB hab_;
  DriveInfo drives_[26];
};

HAB DrivesTest::hab_ = NULLHANDLE;

bool Untouched(const void* p, size_t n)
{
  const BYTE* b = static_cast<const BYTE*>(p);
  for (size_t i = 0; i < n; i++)
    if (b[i] != kUntouched)
      return false;
  return true;
}

TEST_F(DrivesTest, ListsExistingLettersInOrderAndNothingElse)
{
  TempDriveMap map({{'D', "", ""}, {'A', "", ""}, {'C', "", ""}});
  ASSERT_EQ(Query(), 3u);
  EXPECT_STREQ(drives_[0].letter, "A");
  EXPECT_STREQ(drives_[1].letter, "C");
  EXPECT_STREQ(drives_[2].letter, "D");
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(drives_[i].location, "Local") << i;
    EXPECT_LE(drives_[i].deviceType, 9u) << i;
  }
  EXPECT_TRUE(Untouched(&drives_[3], sizeof(DriveInfo) * 23));
}

TEST_F(DrivesTest, RemovableDriveWithoutMediumIsANotReadyFatDrive)
{
  TempDriveMap map({{'A', "floppy", "removable", false}, {'C', "", ""}});
  ASSERT_EQ(Query(), 2u);
  const DriveInfo& a = drives_[0];
  EXPECT_STREQ(a.letter, "A");
  EXPECT_STREQ(a.location, "Local");
  EXPECT_STREQ(a.removable, "Yes");
  EXPECT_STREQ(a.fileSystem, "FAT");
  EXPECT_EQ(a.deviceType, 10u);
  // Only "FAT" and its terminator are written into the file-system field.
  EXPECT_TRUE(Untouched(a.fileSystem + 4, sizeof(a.fileSystem) - 4));
  EXPECT_TRUE(Untouched(a.location + 6, 1));
  EXPECT_STREQ(drives_[1].letter, "C");

  CHAR name[16];
  memset(name, 'x', sizeof(name));
  EXPECT_EQ(QueryDriveName(a.deviceType, name), 10u);
  EXPECT_STREQ(name, "Not Ready");

  // The other queries on it report nothing and still answer 0.
  CHAR label[12];
  memset(label, 'x', sizeof(label));
  EXPECT_EQ(QueryVolumeLabel(1, label), 0u);
  EXPECT_STREQ(label, "");
  ULONG total = 1, used = 2, freeBytes = 3;
  EXPECT_EQ(QueryDiskSpace(1, &total, &used, &freeBytes), 0u);
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(freeBytes, 0u);
  EXPECT_EQ(LxQueryHardErrorMode() & FERR_ENABLEHARDERR, (ULONG)FERR_ENABLEHARDERR);
}

TEST_F(DrivesTest, FileSystemNameIsCutTo15AndZeroFilledLeavingThe16thByte)
{
  struct Case {
    const char* fstype;
    const char* expected;
  } cases[] = {
      {"fstype=ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNO"},  // 19 characters
      {"fstype=ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO"},     // 16
      {"fstype=ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},      // 15
      {"fstype=ext4", "ext4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fstype);
    memset(drives_, kUntouched, sizeof(drives_));
    TempDriveMap map({{'C', "", c.fstype}});
    ASSERT_EQ(Query(), 1u);
    const DriveInfo& d = drives_[0];
    EXPECT_EQ(std::string(d.fileSystem, strnlen(d.fileSystem, 15)), c.expected);
    for (size_t i = strlen(c.expected); i < 15; i++)
      EXPECT_EQ(d.fileSystem[i], 0) << "byte " << i;
    EXPECT_EQ((BYTE)d.fileSystem[15], kUntouched);
  }
}

TEST_F(DrivesTest, NetworkMountIsRemote)
{
  TempDriveMap map({{'C', "", ""}, {'N', "net", "remote fstype=nfs"}});
  ASSERT_EQ(Query(), 2u);
  EXPECT_STREQ(drives_[0].location, "Local");
  EXPECT_STREQ(drives_[1].letter, "N");
  EXPECT_STREQ(drives_[1].location, "Remote");
  EXPECT_STREQ(drives_[1].fileSystem, "nfs");
}

TEST_F(DrivesTest, FailedQueriesOfAnAttachedDrive)
{
  struct Case {
    const char* service;
    ULONG nth;
    const char* location;
    const char* removable;
    const char* fileSystem;
    ULONG deviceType;
  } cases[] = {
      // No direct access: an unknown fixed device; location and driver name still from the attach query.
      {"DosOpen", 1, "Remote", "No", "nfs", 7},
      {"DosDevIOCtl", 1, "Remote", "No", "nfs", 7},
      // The attach query of B fails: B is listed, but nothing of A's answer is carried over to it.
      {"DosQueryFSAttach", 2, "Local", nullptr, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    memset(drives_, kUntouched, sizeof(drives_));
    TempDriveMap map({{'A', "", "remote fstype=nfs"}, {'B', "", "remote fstype=nfs"}});
    LxClearFaults();
    ASSERT_EQ(LxSetFault(c.service, c.nth, ERROR_ACCESS_DENIED), 0u);
    ASSERT_EQ(Query(), 2u);
    const DriveInfo& d = strcmp(c.service, "DosQueryFSAttach") == 0 ? drives_[1] : drives_[0];
    EXPECT_STREQ(d.location, c.location);
    EXPECT_STREQ(d.fileSystem, c.fileSystem);
    if (c.removable) {  // else the device query answers, as for any drive
      EXPECT_STREQ(d.removable, c.removable);
      EXPECT_EQ(d.deviceType, c.deviceType);
    }
  }
}

TEST_F(DrivesTest, LeavesHardErrorsEnabledAndTheArrowShown)
{
  TempDriveMap map({{'A', "floppy", "removable", false}, {'C', "", ""}});
  const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  ASSERT_NE(arrow, wait);

  DosError(FERR_DISABLEHARDERR);
  WinSetPointer(HWND_DESKTOP, wait);
  ASSERT_EQ(Query(), 2u);
  EXPECT_EQ(LxQueryHardErrorMode() & FERR_ENABLEHARDERR, (ULONG)FERR_ENABLEHARDERR);
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
}

TEST_F(DrivesTest, WithoutItsWorkBufferReportsNoDrivesAndStillRestores)
{
  TempDriveMap map({{'C', "", ""}, {'D', "", ""}});
  const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  DosError(FERR_DISABLEHARDERR);
  WinSetPointer(HWND_DESKTOP, wait);
  ASSERT_EQ(LxSetFault("DosAllocMem", 1, ERROR_NOT_ENOUGH_MEMORY), 0u);

  EXPECT_EQ(Query(), 0u);
  EXPECT_TRUE(Untouched(drives_, sizeof(drives_)));
  EXPECT_EQ(LxQueryHardErrorMode() & FERR_ENABLEHARDERR, (ULONG)FERR_ENABLEHARDERR);
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));

  // The next call has its buffer again.
  EXPECT_EQ(Query(), 2u);
}

TEST(DriveNames, EveryIndexAndItsLength)
{
  const char* names[] = {"LD Floppy",  "HD Floppy", "3.5 Floppy",  "8 SD Floppy",    "8 HD Floppy", "Fixed Disk",
                         "Tape Drive", "Unknown",   "R/W Optical", "3.5 4MB Floppy", "Not Ready"};
  for (ULONG i = 0; i < 11; i++) {
    CHAR buffer[16];
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(QueryDriveName(i, buffer), strlen(names[i]) + 1) << i;
    EXPECT_STREQ(buffer, names[i]);
  }
  CHAR buffer[16];
  EXPECT_EQ(QueryDriveName(9, buffer), 15u);
  EXPECT_EQ(QueryDriveName(7, buffer), 8u);
  // An index beyond the table does not read past it.
  EXPECT_EQ(QueryDriveName(11, buffer), 8u);
  EXPECT_STREQ(buffer, "Unknown");
  EXPECT_EQ(QueryDriveName(0xFFFFFFFFu, buffer), 8u);
}

TEST_F(DrivesTest, DiskSpaceOfARealVolumeSaturatesInsteadOfWrapping)
{
  // Two real volumes: the temporary directory's and /dev/shm, usually small.
  for (const char* native : {"", "/dev/shm"}) {
    SCOPED_TRACE(native);
    TempDriveMap map({{'C', "", ""}});
    std::string dir = *native ? std::string(native) : map.dirOf('C').string();
    struct statvfs vfs;
    if (statvfs(dir.c_str(), &vfs) != 0)
      continue;
    if (*native) {
      std::string line = std::string("D: ") + native + "\n";
      FILE* f = fopen(map.mapFile().c_str(), "a");
      ASSERT_NE(f, nullptr);
      fputs(line.c_str(), f);
      fclose(f);
      ASSERT_EQ(LxReloadDriveMap(), 0u);
    }
    ULONG drive = *native ? 4 : 3;
    ULONG total = 0, used = 0, freeBytes = 0;
    EXPECT_EQ(QueryDiskSpace(drive, &total, &used, &freeBytes), 0u);
    // Sizes as the volume reports them, free being what an ordinary user may use.
    const unsigned long long realTotal = (unsigned long long)vfs.f_blocks * vfs.f_frsize;
    const unsigned long long realFree = (unsigned long long)vfs.f_bavail * vfs.f_frsize;
    const unsigned long long realUsed = realTotal - realFree;
    const unsigned long long limit = 0xFFFFFFFFull;
    if (realTotal > limit) {
      EXPECT_EQ(total, 0xFFFFFFFFu);
      // Far from the limit, other processes' writes cannot move a value across it.
      if (realFree > 2 * limit) {
        EXPECT_EQ(freeBytes, 0xFFFFFFFFu);
      }
      if (realUsed > 2 * limit) {
        EXPECT_EQ(used, 0xFFFFFFFFu);
      }
    } else {
      EXPECT_EQ(total, realTotal);
      EXPECT_EQ((unsigned long long)used + freeBytes, total);
    }
    EXPECT_LE(freeBytes, total);
    EXPECT_LE(used, total);
    EXPECT_GT(total, 0u);

    CHAR label[12];
    memset(label, 'x', sizeof(label));
    EXPECT_EQ(QueryVolumeLabel(drive, label), 0u);
    EXPECT_LE(strnlen(label, sizeof(label)), 11u);
  }
}

}  // namespace
