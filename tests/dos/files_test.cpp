// Files: share modes through every name of a file and across processes, open errors,
// devices and FIFOs, full disks, the 32-bit file pointer.
#include "dostest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>

using dostest::TempDir;

namespace {

// Runs the Dos file calls on real files in a temporary directory and compares the return codes,
// and often the files themselves, with what the platform promises. The fixture maps that directory
// to D:, its folder sub to E: and /dev to F:, so one file has many names and devices are at hand.
// Tests act through Dos names, then look at the outcome through native calls on the host path. A
// share check needs the first handle still open while the second open is tried, so the order of
// the closes matters.
constexpr ULONG kOpenExisting = OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS;
// A successful open with these flags empties an existing file. The share tests use it for that
// reason: a refused open that had already truncated the file would show in Content().
constexpr ULONG kCreateOrReplace = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;
// The modes a job uses for its input and its output.
constexpr ULONG kJobInput = OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREADWRITE;
// Both job modes deny reading and writing to others, so a file held as a job's input cannot also
// be opened as its output, whatever name is used.
constexpr ULONG kJobOutput = OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE;

// Asks for an initial size of 0, so a test that needs a size calls DosOpen itself. Without an
// action pointer the result goes to a local, so DosOpen gets a valid address either way.
APIRET Open(const std::string& name, HFILE* hf, ULONG flags, ULONG mode, ULONG* action = nullptr) {
  ULONG dummy = 0;
  return DosOpen(name.c_str(), hf, action ? action : &dummy, 0, FILE_NORMAL, flags, mode, nullptr);
}

// Googletest builds a new fixture object for each test, so the links, the drive map and the
// current directory are set up afresh and one test may delete or replace files without hurting the
// next.
class Files : public ::testing::Test {
 protected:
  // The order counts: the files must exist before the links and the map point at them, and the map
  // must name D: before it becomes the default disk. A failed assertion here keeps the test body
  // from running.
  void SetUp() override {
    ASSERT_EQ(0, ::mkdir((dir / "sub").c_str(), 0755));
    dostest::WriteFile(dir / "sub/data.txt", "original");
    // The hard link shares the inode with sub/data.txt, so comparing path strings cannot show that
    // the two are one file. Share checks must go by the file itself.
    ASSERT_EQ(0, ::link((dir / "sub/data.txt").c_str(), (dir / "hard.txt").c_str()));
    ASSERT_EQ(0, ::symlink("sub/data.txt", (dir / "soft.txt").c_str()));
    // E: is a second drive whose root lies inside D:.
    ASSERT_EQ(NO_ERROR, dostest::UseDriveMap("D: " + dir.path() + "\nE: " + dir.path() + "/sub\nF: /dev\n"));
    // Drives count from A: as 1, so 4 is D:. The current directory set next then belongs to D:,
    // which makes both "data.txt" and "D:data.txt" lead to D:\sub\data.txt.
    ASSERT_EQ(NO_ERROR, DosSetDefaultDisk(4));
    ASSERT_EQ(NO_ERROR, DosSetCurrentDir("\\sub"));
  }

  // Reads by the host path and so is not held up by share modes: the tests call it while a handle
  // that denies all reading is open.
  std::string Content() { return dostest::ReadFile(dir / "sub/data.txt"); }

  TempDir dir;
};

// Every way to name D:\sub\data.txt.
const char* const kSpellings[] = {
    "D:\\sub\\data.txt", "d:/SUB/Data.TXT", ".\\data.txt", "data.txt", "D:data.txt", "\\sub\\data.txt",
    "E:\\data.txt",      "D:\\hard.txt",    "D:\\soft.txt", "D:\\sub\\..\\sub\\.\\data.txt",
};

// Holds the file as a job's input and tries each spelling twice, once with the open that would
// truncate and once with the mildest read. Both must be refused by the holder's deny mode alone.
TEST_F(Files, ExclusiveOpenBarsEveryOtherNameAndLeavesTheFileUntouched) {
  HFILE input = 0;
  ASSERT_EQ(NO_ERROR, Open("D:\\sub\\data.txt", &input, kOpenExisting, kJobInput));
  for (const char* name : kSpellings) {
    SCOPED_TRACE(name);
    HFILE other = 0;
    EXPECT_EQ(ERROR_SHARING_VIOLATION, Open(name, &other, kCreateOrReplace, kJobOutput));
    EXPECT_EQ(ERROR_SHARING_VIOLATION, Open(name, &other, kOpenExisting, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE));
    EXPECT_EQ("original", Content());
  }
  // The refused opens must not have disturbed the held handle: its first read still starts at
  // position 0 and gives all eight bytes.
  char buf[16] = {};
  ULONG got = 0;
  EXPECT_EQ(NO_ERROR, DosRead(input, buf, sizeof buf, &got));
  EXPECT_EQ("original", std::string(buf, got));
  EXPECT_EQ(NO_ERROR, DosClose(input));

  // Closed, the file opens again, and now replacing it does truncate.
  HFILE output = 0;
  ULONG action = 0;
  ASSERT_EQ(NO_ERROR, Open("E:\\data.txt", &output, kCreateOrReplace, kJobOutput, &action));
  EXPECT_EQ(ULONG(FILE_TRUNCATED), action);
  EXPECT_EQ("", Content());
  EXPECT_EQ(NO_ERROR, DosClose(output));
}

// Two opens go together only if neither one's access is denied by the other's share mode. The
// check runs both ways, so a later open can also fail because of what it denies, not just because
// of what it asks for.
TEST_F(Files, ShareModesCombineAsThePlatformDefines) {
  struct Case {
    ULONG first, second;
    APIRET expected;
  };
  const ULONG R = OPEN_ACCESS_READONLY, W = OPEN_ACCESS_WRITEONLY, RW = OPEN_ACCESS_READWRITE;
  // In the sixth case the first open writes and denies nothing, yet the second fails, since it
  // denies the writing that is already going on. In the third both deny writing but only read, so
  // they live together.
  const Case cases[] = {
      {R | OPEN_SHARE_DENYWRITE, R | OPEN_SHARE_DENYNONE, NO_ERROR},
      {R | OPEN_SHARE_DENYWRITE, W | OPEN_SHARE_DENYNONE, ERROR_SHARING_VIOLATION},
      {R | OPEN_SHARE_DENYWRITE, R | OPEN_SHARE_DENYWRITE, NO_ERROR},
      {W | OPEN_SHARE_DENYREAD, R | OPEN_SHARE_DENYNONE, ERROR_SHARING_VIOLATION},
      {W | OPEN_SHARE_DENYREAD, W | OPEN_SHARE_DENYNONE, NO_ERROR},
      {W | OPEN_SHARE_DENYNONE, R | OPEN_SHARE_DENYWRITE, ERROR_SHARING_VIOLATION},
      {R | OPEN_SHARE_DENYNONE, RW | OPEN_SHARE_DENYREAD, ERROR_SHARING_VIOLATION},
      {RW | OPEN_SHARE_DENYNONE, RW | OPEN_SHARE_DENYNONE, NO_ERROR},
      {R | OPEN_SHARE_DENYNONE, R | OPEN_SHARE_DENYREADWRITE, ERROR_SHARING_VIOLATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
    HFILE a = 0, b = 0;
    ASSERT_EQ(NO_ERROR, Open("D:\\sub\\data.txt", &a, kOpenExisting, c.first));
    // The second open goes through the hard link, so each pair also proves that the modes are kept
    // per file and not per name.
    EXPECT_EQ(c.expected, Open("D:\\hard.txt", &b, kOpenExisting, c.second));
    if (c.expected == NO_ERROR) {
      EXPECT_EQ(NO_ERROR, DosClose(b));
    }
    EXPECT_EQ(NO_ERROR, DosClose(a));
  }
}

// Checks the share rules in both directions: first a child holds the file and this process is
// refused, then this process holds it and children are refused.
TEST_F(Files, ExclusiveOpensHoldAcrossProcesses) {
  {
    // The child's "ready 0" line shows that it holds the file before the opens below are tried.
    // The block ends the child's life, and only then can the exclusive open after it succeed.
    dostest::HeldChild child({"hold", "E:\\data.txt", "10"});
    ASSERT_EQ("ready 0", child.firstLine());
    HFILE hf = 0;
    EXPECT_EQ(ERROR_SHARING_VIOLATION, Open("D:\\soft.txt", &hf, kCreateOrReplace, kJobOutput));
    EXPECT_EQ(ERROR_SHARING_VIOLATION, Open("D:\\sub\\data.txt", &hf, kOpenExisting, OPEN_SHARE_DENYNONE));
    EXPECT_EQ("original", Content());
  }
  HFILE mine = 0;
  ASSERT_EQ(NO_ERROR, Open("D:\\sub\\data.txt", &mine, kOpenExisting, kJobInput));
  // The child passes the return code of its open back as an int, hence the casts. The mode travels
  // as text: 10 is the exclusive open and 40 the shared one.
  EXPECT_EQ(int(ERROR_SHARING_VIOLATION), dostest::RunChild({"open", "D:\\hard.txt", "40"}));
  EXPECT_EQ(int(ERROR_SHARING_VIOLATION), dostest::RunChild({"open", "E:\\data.txt", "11"}));
  EXPECT_EQ(NO_ERROR, DosClose(mine));

  // A shared open here bars an exclusive one there, and shared opens live side by side.
  ASSERT_EQ(NO_ERROR, Open("D:\\sub\\data.txt", &mine, kOpenExisting, OPEN_SHARE_DENYNONE));
  EXPECT_EQ(int(ERROR_SHARING_VIOLATION), dostest::RunChild({"open", "D:\\hard.txt", "10"}));
  EXPECT_EQ(int(NO_ERROR), dostest::RunChild({"open", "D:\\hard.txt", "40"}));
  EXPECT_EQ(NO_ERROR, DosClose(mine));
  EXPECT_EQ(int(NO_ERROR), dostest::RunChild({"open", "D:\\hard.txt", "10"}));
  EXPECT_EQ("original", Content());
}

// The code depends on which part of the name fails. A missing last part gives ERROR_OPEN_FAILED,
// while a missing folder, or a file used as a folder, gives ERROR_PATH_NOT_FOUND, even when the
// open was allowed to create.
TEST_F(Files, OpenErrorsAreThePlatformsCodes) {
  ASSERT_EQ(0, ::mkdir((dir / "locked").c_str(), 0755));
  dostest::WriteFile(dir / "locked/secret", "x");
  ASSERT_EQ(0, ::chmod((dir / "locked/secret").c_str(), 0));
  ASSERT_EQ(0, ::mkdir((dir / "readonly").c_str(), 0555));
  struct Case {
    const char* name;
    ULONG flags, mode;
    APIRET expected;
    bool needsUnprivileged;
  };
  const Case cases[] = {
      {"D:\\missing.txt", kOpenExisting, kJobInput, ERROR_OPEN_FAILED, false},
      {"D:\\nodir\\missing.txt", kOpenExisting, kJobInput, ERROR_PATH_NOT_FOUND, false},
      {"D:\\nodir\\new.txt", kCreateOrReplace, kJobOutput, ERROR_PATH_NOT_FOUND, false},
      {"D:\\sub\\data.txt\\x", kCreateOrReplace, kJobOutput, ERROR_PATH_NOT_FOUND, false},
      {"D:\\sub", kOpenExisting, kJobInput, ERROR_ACCESS_DENIED, false},
      {"D:\\sub", kCreateOrReplace, kJobOutput, ERROR_ACCESS_DENIED, false},
      {"E:\\", kOpenExisting, kJobInput, ERROR_ACCESS_DENIED, false},
      {"D:\\locked\\secret", kOpenExisting, kJobInput, ERROR_ACCESS_DENIED, true},
      {"D:\\readonly\\new", kCreateOrReplace, kJobOutput, ERROR_ACCESS_DENIED, true},
      {"D:\\sub\\data.txt", OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, kJobOutput, ERROR_OPEN_FAILED, false},
      {"Q:\\data.txt", kOpenExisting, kJobInput, ERROR_INVALID_DRIVE, false},
      {"", kOpenExisting, kJobInput, ERROR_INVALID_NAME, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The super-user passes the permission bits set above, so under that account these opens would
    // succeed and the expected refusal could not be seen.
    if (c.needsUnprivileged && ::geteuid() == 0) continue;
    HFILE hf = 0;
    EXPECT_EQ(c.expected, Open(c.name, &hf, c.flags, c.mode));
  }
  HFILE unused = 0;
  // With the drive and backslash the name has 303 bytes, beyond the 259 that fit into CCHMAXPATH
  // with the terminator.
  EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, Open("D:\\" + std::string(300, 'a'), &unused, kCreateOrReplace, kJobOutput));
  EXPECT_EQ("original", Content());

  // A file nobody may write, even the super-user: a read-only attribute of sysfs.
  if (::access("/sys/kernel/uevent_seqnum", F_OK) == 0) {
    ASSERT_EQ(NO_ERROR, dostest::UseDriveMap("S: /sys/kernel\n"));
    HFILE hf = 0;
    EXPECT_EQ(ERROR_ACCESS_DENIED, Open("S:\\uevent_seqnum", &hf, kOpenExisting, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE));
  }
}

// Follows one file through creation with a size, reopening without loss and refused uses of its
// handle. The action value tells which of the permitted actions took place.
TEST_F(Files, OpenActionsCreateReplaceAndSize) {
  HFILE hf = 0;
  ULONG action = 0;
  ULONG written = 0;
  // The initial size applies to a file being created, so the host sees 100 bytes although nothing
  // was written.
  ASSERT_EQ(NO_ERROR, DosOpen("new.bin", &hf, &action, 100, FILE_NORMAL, kCreateOrReplace, kJobOutput, nullptr));
  EXPECT_EQ(ULONG(FILE_CREATED), action);
  EXPECT_EQ(NO_ERROR, DosClose(hf));
  struct stat st {};
  ASSERT_EQ(0, ::stat((dir / "sub/new.bin").c_str(), &st));
  EXPECT_EQ(100, st.st_size);

  ASSERT_EQ(NO_ERROR, Open("new.bin", &hf, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, &action));
  EXPECT_EQ(ULONG(FILE_EXISTED), action);
  EXPECT_EQ(NO_ERROR, DosWrite(hf, "abc", 3, &written));
  EXPECT_EQ(3u, written);
  char buf[4];
  ULONG got = 0;
  EXPECT_EQ(ERROR_INVALID_HANDLE, DosRead(hf + 1000, buf, 1, &got));
  EXPECT_EQ(NO_ERROR, DosClose(hf));
  EXPECT_EQ(ERROR_INVALID_HANDLE, DosClose(hf));

  // Reading a handle opened only for writing is refused.
  ASSERT_EQ(NO_ERROR, Open("new.bin", &hf, kOpenExisting, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE));
  EXPECT_EQ(ERROR_ACCESS_DENIED, DosRead(hf, buf, sizeof buf, &got));
  EXPECT_EQ(0u, got);
  EXPECT_EQ(NO_ERROR, DosClose(hf));
}

// An open handle bars deletion even when it denies nothing and the file is deleted by another of
// its names. After the close only the name hard.txt goes; the file lives on under sub/data.txt.
TEST_F(Files, DeleteRefusesOpenFilesAndNamesMissingOnes) {
  HFILE hf = 0;
  ASSERT_EQ(NO_ERROR, Open("data.txt", &hf, kOpenExisting, OPEN_SHARE_DENYNONE));
  EXPECT_EQ(ERROR_SHARING_VIOLATION, DosDelete("D:\\hard.txt"));
  EXPECT_EQ(NO_ERROR, DosClose(hf));
  EXPECT_EQ(NO_ERROR, DosDelete("D:\\hard.txt"));
  EXPECT_NE(0, ::access((dir / "hard.txt").c_str(), F_OK));
  // A missing last part is ERROR_FILE_NOT_FOUND here, where an open of such a name gives
  // ERROR_OPEN_FAILED.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, DosDelete("D:\\hard.txt"));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, DosDelete("D:\\nodir\\x"));
  EXPECT_EQ(ERROR_ACCESS_DENIED, DosDelete("D:\\sub"));
}

// A job's target may name a device or a FIFO; deleting it must never remove the system's node.
TEST_F(Files, DeleteRefusesDevicesAndFifos) {
  // Each refusal is followed by a look at the node itself, because a return code alone would not
  // show that the name had already been removed.
  ASSERT_EQ(0, ::mkfifo((dir / "sub/fifo").c_str(), 0600));
  EXPECT_EQ(ERROR_ACCESS_DENIED, DosDelete("D:\\sub\\fifo"));
  EXPECT_EQ(0, ::access((dir / "sub/fifo").c_str(), F_OK));
  EXPECT_EQ(ERROR_ACCESS_DENIED, DosDelete("F:\\null"));
  EXPECT_EQ(0, ::access("/dev/null", F_OK));
  // A symbolic link to a device is only a name: it goes, the device stays.
  ASSERT_EQ(0, ::symlink("/dev/null", (dir / "devlink").c_str()));
  EXPECT_EQ(NO_ERROR, DosDelete("D:\\devlink"));
  EXPECT_EQ(0, ::access("/dev/null", F_OK));
}

TEST_F(Files, FifoOpensPromptly) {
  const std::string fifo = dir / "sub/fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // Each open runs on its own thread, so that a hang shows as a failure, not a stuck test.
  auto openPromptly = [&](ULONG mode, APIRET* rc) {
    auto pending = std::async(std::launch::async, [mode] {
      HFILE hf = 0;
      const APIRET result = Open("D:\\sub\\fifo", &hf, kOpenExisting, mode | OPEN_SHARE_DENYNONE);
      // The close is needed between cases: a read handle left open would count as the FIFO's
      // reader, and the later open for writing would no longer meet a FIFO without one.
      if (result == NO_ERROR) DosClose(hf);
      return result;
    });
    if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // On Linux a read-write open of a FIFO does not block and supplies both ends, which frees a
      // thread stuck in either kind of open. It must stay open until the wait below is over, and
      // without it that wait would never end.
      const int unblock = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
      pending.wait();
      ::close(unblock);
      return false;
    }
    *rc = pending.get();
    return true;
  };
  APIRET rc = 99;
  // No writer: a reader's open comes back at once.
  ASSERT_TRUE(openPromptly(OPEN_ACCESS_READONLY, &rc));
  EXPECT_EQ(NO_ERROR, rc);
  // No reader: a writer's open comes back at once, with an error.
  ASSERT_TRUE(openPromptly(OPEN_ACCESS_WRITEONLY, &rc));
  // Only failure is asked for, not a certain code.
  EXPECT_NE(NO_ERROR, rc);
  // With a reader, the writer's open succeeds.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(openPromptly(OPEN_ACCESS_WRITEONLY, &rc));
  EXPECT_EQ(NO_ERROR, rc);
  ::close(reader);
}

TEST_F(Files, WriteToAPipeWithoutReaderIsBrokenPipeNotDeath) {
  ASSERT_EQ(0, ::mkfifo((dir / "sub/pipe").c_str(), 0600));
  // The reader has to come first, since an open for writing fails while the FIFO has none.
  const int reader = ::open((dir / "sub/pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  HFILE hf = 0;
  ASSERT_EQ(NO_ERROR, Open("D:\\sub\\pipe", &hf, kOpenExisting, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE));
  ULONG written = 0;
  EXPECT_EQ(NO_ERROR, DosWrite(hf, "abc", 3, &written));
  char buf[8];
  EXPECT_EQ(3, ::read(reader, buf, sizeof buf));
  ::close(reader);
  // With the reader gone, a native write raises SIGPIPE, which by default ends the process.
  // DosWrite must come back with a code instead, and must reset the count left at 3 by the write
  // before.
  EXPECT_EQ(ERROR_BROKEN_PIPE, DosWrite(hf, "abc", 3, &written));
  EXPECT_EQ(0u, written);
  EXPECT_EQ(NO_ERROR, DosClose(hf));
}

TEST_F(Files, FullDeviceReportsDiskFull) {
  HFILE hf = 0;
  ASSERT_EQ(NO_ERROR, Open("F:\\full", &hf, kOpenExisting, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE));
  char block[4096] = {};
  // The odd starting value shows that the failing call itself stores 0 in the count.
  ULONG written = 12345;
  EXPECT_EQ(ERROR_DISK_FULL, DosWrite(hf, block, sizeof block, &written));
  EXPECT_EQ(0u, written);
  EXPECT_EQ(NO_ERROR, DosClose(hf));
}

TEST_F(Files, ShortWriteIsAnErrorNeverSuccess) {
  // A real short write: the file-size limit stops the write part-way.
  struct sigaction ignore {}, old {};
  // Going over the file-size limit raises SIGXFSZ, which by default ends the process. Ignored, it
  // lets the native write fail with an error that DosWrite can report.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(0, ::sigaction(SIGXFSZ, &ignore, &old));
  rlimit saved {};
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
  // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process may
  // raise the soft one again afterwards.
  rlimit small = saved;
  small.rlim_cur = 10000;
  HFILE hf = 0;
  ASSERT_EQ(NO_ERROR, Open("big.bin", &hf, kCreateOrReplace, kJobOutput));
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
  std::string block(16384, 'x');
  ULONG written = 0;
  // Of 16384 bytes the first 10000 fit under the limit and the rest are refused, so the call
  // reports ERROR_DISK_FULL together with a count of 10000. The results are kept in locals and
  // checked once the limit is lifted.
  const APIRET rc = DosWrite(hf, block.data(), ULONG(block.size()), &written);
  // A new file that cannot get its initial size is not left behind.
  HFILE sized = 0;
  ULONG action = 0;
  const APIRET sizedRc =
      DosOpen("sized.bin", &sized, &action, 20000, FILE_NORMAL, kCreateOrReplace, kJobOutput, nullptr);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(ERROR_DISK_FULL, sizedRc);
  EXPECT_NE(0, ::access((dir / "sub/sized.bin").c_str(), F_OK));
  ::sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(ERROR_DISK_FULL, rc);
  EXPECT_EQ(10000u, written);
  EXPECT_EQ(NO_ERROR, DosClose(hf));
}

TEST_F(Files, ThirtyTwoBitPointerRefusesPositionsItCannotHold) {
  HFILE hf = 0;
  ASSERT_EQ(NO_ERROR, Open("huge.bin", &hf, kCreateOrReplace, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE));
  // 3 GiB is 3221225472, which an unsigned 32-bit value could hold, yet it lies above 0x7FFFFFFF,
  // the highest position DosSetFilePtr hands out.
  const LONGLONG size = 3LL << 30;  // sparse
  ASSERT_EQ(0, ::truncate((dir / "sub/huge.bin").c_str(), size));

  ULONG pos = 0;
  LONGLONG posL = -1;
  ASSERT_EQ(NO_ERROR, DosSetFilePtr(hf, 100, FILE_BEGIN, &pos));
  EXPECT_EQ(100u, pos);
  // A marker value: the refused seek must leave it alone, and the 64-bit query after it must still
  // find the pointer at 100.
  pos = 7;
  EXPECT_NE(NO_ERROR, DosSetFilePtr(hf, 0, FILE_END, &pos));
  EXPECT_EQ(7u, pos) << "no truncated position is handed back";
  ASSERT_EQ(NO_ERROR, DosSetFilePtrL(hf, 0, FILE_CURRENT, &posL));
  EXPECT_EQ(100, posL) << "the pointer stays where it was";

  // Walks up to the limit: 0x7FFFFFF0 + 0x20 is 0x80000010 and is refused, while adding 0xF gives
  // exactly 0x7FFFFFFF and is allowed. The second sum comes out right only if the refused seek did
  // not move the pointer.
  ASSERT_EQ(NO_ERROR, DosSetFilePtr(hf, 0x7FFFFFF0, FILE_BEGIN, &pos));
  EXPECT_NE(NO_ERROR, DosSetFilePtr(hf, 0x20, FILE_CURRENT, &pos));
  ASSERT_EQ(NO_ERROR, DosSetFilePtr(hf, 0xF, FILE_CURRENT, &pos));
  EXPECT_EQ(0x7FFFFFFFu, pos);
  EXPECT_EQ(ERROR_NEGATIVE_SEEK, DosSetFilePtr(hf, -1, FILE_BEGIN, &pos));

  ASSERT_EQ(NO_ERROR, DosSetFilePtrL(hf, 0, FILE_END, &posL));
  EXPECT_EQ(size, posL);
  ASSERT_EQ(NO_ERROR, DosSetFilePtrL(hf, -10, FILE_CURRENT, &posL));
  EXPECT_EQ(size - 10, posL);
  EXPECT_EQ(NO_ERROR, DosClose(hf));
}

}  // namespace

namespace {

// The full name of the file a name leads to, for every way the Files fixture names it,
// through links, and for names still to be made.
TEST_F(Files, FullNameFollowsLinksToTheFileAnOpenReaches) {
  // The dangling link's target does not exist, but its folder does, so the answer is the name an
  // open would create. The two loops point at each other and never reach a file.
  ASSERT_EQ(0, ::symlink("sub/new.txt", (dir / "dangling.txt").c_str()));
  ASSERT_EQ(0, ::symlink("loop2", (dir / "loop1").c_str()));
  ASSERT_EQ(0, ::symlink("loop1", (dir / "loop2").c_str()));
  // Only symbolic links are followed. A hard link keeps its own name, and a name on E: stays on E:
  // although the same file also lies below D:\sub.
  const struct {
    const char* name;
    APIRET rc;
    const char* full;
  } cases[] = {
      {"D:\\sub\\data.txt", NO_ERROR, "D:\\sub\\data.txt"},
      {"d:/SUB/Data.TXT", NO_ERROR, "D:\\sub\\data.txt"},
      {"data.txt", NO_ERROR, "D:\\sub\\data.txt"},
      {"D:\\soft.txt", NO_ERROR, "D:\\sub\\data.txt"},
      {"D:\\hard.txt", NO_ERROR, "D:\\hard.txt"},
      {"E:\\data.txt", NO_ERROR, "E:\\data.txt"},
      {"D:\\dangling.txt", NO_ERROR, "D:\\sub\\new.txt"},
      {"D:\\sub\\missing.txt", NO_ERROR, "D:\\sub\\missing.txt"},
      {"D:\\nodir\\file.txt", ERROR_PATH_NOT_FOUND, ""},
      {"D:\\loop1", ERROR_PATH_NOT_FOUND, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char full[CCHMAXPATH] = "";
    EXPECT_EQ(c.rc, DosQueryPathInfo(c.name, FIL_QUERYFULLNAME, full, sizeof full));
    if (c.rc == NO_ERROR) {
      EXPECT_EQ(std::string(c.full), full);
    }
  }
  // The full name has 15 characters and needs 16 bytes with its terminator, so 8 are too few.
  char small[8];
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, DosQueryPathInfo("D:\\sub\\data.txt", FIL_QUERYFULLNAME, small, sizeof small));
  EXPECT_EQ(ERROR_INVALID_LEVEL, DosQueryPathInfo("D:\\sub\\data.txt", 2, small, sizeof small));
}

// The status of files and directories without opening or entering them.
TEST_F(Files, StatusTellsFilesFromDirectoriesAndMissingNames) {
  // The size 8 is the length of "original", and soft.txt reports it too, because the status is
  // that of the link's target and not of the link.
  const struct {
    const char* name;
    APIRET rc;
    ULONG attr;
    ULONG size;
  } cases[] = {
      {"D:\\sub", NO_ERROR, FILE_DIRECTORY, 0},
      {"D:\\", NO_ERROR, FILE_DIRECTORY, 0},
      {"data.txt", NO_ERROR, 0, 8},
      {"D:\\soft.txt", NO_ERROR, 0, 8},
      {"D:\\sub\\missing", ERROR_FILE_NOT_FOUND, 0, 0},
      {"D:\\nodir\\missing", ERROR_PATH_NOT_FOUND, 0, 0},
      {"D:\\sub\\data.txt\\below", ERROR_PATH_NOT_FOUND, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FILESTATUS3 status = {};
    ASSERT_EQ(c.rc, DosQueryPathInfo(c.name, FIL_STANDARD, &status, sizeof status));
    if (c.rc != NO_ERROR) continue;
    // Only the directory bit is compared, so other attributes a host file may show do not matter.
    EXPECT_EQ(c.attr, status.attrFile & FILE_DIRECTORY);
    if (c.attr == 0) {
      EXPECT_EQ(c.size, status.cbFile);
      EXPECT_NE(0, status.fdateLastWrite.packed);
    }
  }
  ULONG small = 0;
  EXPECT_EQ(ERROR_BUFFER_OVERFLOW, DosQueryPathInfo("D:\\sub", FIL_STANDARD, &small, sizeof small));
  ULONG drive = 0, logical = 0;
  ASSERT_EQ(NO_ERROR, DosQueryCurrentDisk(&drive, &logical));
  char dir[CCHMAXPATH];
  ULONG length = sizeof dir;
  // Drive 0 stands for the default drive. The answer carries neither the drive letter nor a
  // leading backslash, hence plain "sub".
  ASSERT_EQ(NO_ERROR, DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(dir), &length));
  EXPECT_EQ(4u, drive);
  EXPECT_EQ(std::string("sub"), dir) << "a query moves no current directory";
}

}  // namespace
