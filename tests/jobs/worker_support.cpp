/*
 * Runs one worker job in the test process and turns what it did into values a test can compare.
 * WorkerTest resets the shared transferJob record, workingKeys and settings before each test.
 * RunJob then fills in the names, starts the worker thread and drains its posted messages until
 * the finishing one. DescribeMessages renders those messages as strings once the thread has ended.
 * The file helpers stand apart from this and inspect directories, sizes and the open descriptors
 * of another process.
 */
#include "worker_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <sstream>

#include "crypt.h"
#include "globals.h"
#include "transfer.h"

namespace jobtest {

// Follows symbolic links, so a dangling link counts as absent, while a directory counts as
// existing.
bool FileExists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string ListDir(const std::string& path)
{
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path))
    names.push_back(e.path().filename().string());
  // Directory iteration has no defined order; sorting lets callers compare the result with a fixed
  // string.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names)
    out += (out.empty() ? "" : " ") + n;
  return out;
}

// A missing file gives -1, which keeps it apart from an empty one at 0.
long long FileSize(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// Walks the process's descriptors in /proc and returns the first match. The process must still
// have a readable fd directory there, as the iterator throws otherwise.
long long OutputSize(int pid, const std::string& dir)
{
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& e : std::filesystem::directory_iterator(fds)) {
    std::error_code ec;
    const std::string to = std::filesystem::read_symlink(e.path(), ec).string();
    // A name ending in .in is taken as the job's input and skipped. The length test comes first
    // because size() - 3 would wrap around on a shorter path.
    if (ec || to.rfind(dir + "/", 0) != 0 || to.size() < 3 || to.compare(to.size() - 3, 3, ".in") == 0)
      continue;
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + e.path().filename().string());
    std::string key;
    unsigned long flags = 0;
    while (info >> key && key != "flags:") {
    }
    // The kernel prints the flags in octal.
    info >> std::oct >> flags;
    struct stat st;
    // stat goes through the /proc link to the open file itself, so it works for a file without a
    // name.
    if ((flags & O_ACCMODE) != O_RDONLY && stat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      return st.st_size;
  }
  return -1;
}

std::string PatternBytes(size_t n, unsigned seed)
{
  std::string s(n, '\0');
  // The xorshift steps below would stay at zero forever from a zero state; the constant keeps
  // small seeds, including 0, away from it.
  uint32_t x = 0x9e3779b9u ^ seed;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = (char)(x >> 24);
  }
  return s;
}

std::string ReferenceEncrypt(const std::string& plain, const BYTE key[32])
{
  std::string out;
  std::vector<unsigned char> buf(CRYPT_BUFFER_SIZE);
  // Each chunk is enciphered by its own call and the last may be short: 10000 bytes go in as 4096,
  // 4096 and 1808.
  for (size_t at = 0; at < plain.size(); at += CHUNK_SIZE) {
    ULONG n = (ULONG)std::min<size_t>(CHUNK_SIZE, plain.size() - at);
    ULONG outLen = 0;
    gostEncryptStr(plain.data() + at, n, buf.data(), &outLen, key);
    out.append((const char*)buf.data(), outLen);
  }
  return out;
}

std::string Os2Name(const std::string& native)
{
  CHAR name[CCHMAXPATH];
  APIRET rc = LxPathFromNative(native.c_str(), name, sizeof(name));
  EXPECT_EQ(rc, (APIRET)NO_ERROR) << native;
  // A failed conversion is recorded as a test failure, and the native path is returned so that the
  // caller can carry on.
  return rc == NO_ERROR ? std::string(name) : native;
}

std::vector<std::string> DescribeMessages(const std::vector<QMSG>& msgs, std::string* details)
{
  std::vector<std::string> out;
  for (const QMSG& q : msgs) {
    switch (q.msg) {
      case WM_JOB_STARTED:
        out.push_back("started");
        break;
      case WM_JOB_FINISHED:
        out.push_back("finished");
        break;
      case WM_JOB_STATUS:
        out.push_back(std::string("S:") + (const char*)q.mp1);
        break;
      case WM_JOB_PROGRESS:
        out.push_back("P:" + std::to_string(LONGFROMMP(q.mp1)));
        break;
      case WM_JOB_MESSAGE: {
        const std::string text = (const char*)q.mp1;
        // The first blank line splits the text: "Failed\n\nC:\\a" titled "Error" gives
        // "M:Failed|Error" and the details "C:\\a". With several message boxes the last one's
        // details remain.
        const size_t below = text.find("\n\n");
        out.push_back("M:" + text.substr(0, below) + "|" + (const char*)q.mp2);
        if (details)
          *details = below == std::string::npos ? "" : text.substr(below + 2);
        break;
      }
      default:
        out.push_back("?" + std::to_string(q.msg));
    }
  }
  return out;
}

void PrepareJobRecord(HWND hwndQueue)
{
  transferJob.hwndDialog = hwndQueue;
  // The handle stays in the global record, so later calls reuse the semaphore and the reset below
  // clears a stop left by an earlier job.
  if (transferJob.hevStop == NULLHANDLE) {
    strcpy(transferJob.stopSemName, "\\SEM32\\stopFlag");
    DosCreateEventSem(transferJob.stopSemName, &transferJob.hevStop, 0, FALSE);
  }
  ULONG posts = 0;
  DosResetEventSem(transferJob.hevStop, &posts);
}

HWND WorkerTest::hwndQueue_ = NULLHANDLE;

void WorkerTest::SetUpTestSuite()
{
  kboxinit();
  hwndQueue_ = LxCreateQueueWindow();
  ASSERT_NE(hwndQueue_, (HWND)NULLHANDLE);
}

void WorkerTest::TearDownTestSuite() { LxDestroyQueueWindow(hwndQueue_); }

void WorkerTest::SetUp()
{
  PrepareJobRecord(hwndQueue_);
  memset(&workingKeys, 0, sizeof(workingKeys));
  workingKeys.valid = 1;
  memcpy(workingKeys.keyMaterial, kKey, sizeof(kKey));
  settings.showProgress = 0;
  // Faults are cleared here as well as in TearDown, so one set outside this fixture cannot reach
  // the test.
  LxClearFaults();
}

void WorkerTest::TearDown() { LxClearFaults(); }

JobResult RunJob(PFNTHREAD worker, const std::string& source, const std::string& target,
                 void (*onProgress)(int count))
{
  JobResult result;
  snprintf(transferJob.sourceName, sizeof(transferJob.sourceName), "%s", Os2Name(source).c_str());
  snprintf(transferJob.targetName, sizeof(transferJob.targetName), "%s", Os2Name(target).c_str());
  std::vector<QMSG> msgs;
  EXPECT_EQ(DosCreateThread(&transferJob.tidWorker, worker, 0, CREATE_READY | STACK_SPARSE, 4096),
            (APIRET)NO_ERROR);
  int progress = 0;
  for (;;) {
    QMSG q;
    // The 60 seconds apply to each message, not to the whole job.
    if (!LxTakePostedMsg(&q, 60000)) {
      ADD_FAILURE() << "no WM_JOB_FINISHED within 60 s";
      break;
    }
    EXPECT_EQ(q.hwnd, transferJob.hwndDialog);
    msgs.push_back(q);
    if (q.msg == WM_JOB_PROGRESS && onProgress)
      onProgress(++progress);
    if (q.msg == WM_JOB_FINISHED)
      break;
  }
  // DosWaitThread writes through its pointer, so it gets a copy and the job record keeps its
  // value.
  TID tid = transferJob.tidWorker;
  // A thread that has already ended is not waited for: ERROR_INVALID_THREADID.
  APIRET rc = DosWaitThread(&tid, DCWW_WAIT);
  EXPECT_TRUE(rc == NO_ERROR || rc == ERROR_INVALID_THREADID) << rc;
  result.threadResult = transferJob.exitCode;
  // Nothing may follow WM_JOB_FINISHED.
  QMSG extra;
  EXPECT_FALSE(LxTakePostedMsg(&extra, 0)) << "a message after WM_JOB_FINISHED: " << extra.msg;
  // The string pointers in the messages are read only now, after the wait, so the worker's texts
  // must outlive its thread.
  result.messages = DescribeMessages(msgs, &result.details);
  return result;
}

}  // namespace jobtest
