/* Helpers of the worker tests: temporary files, the cipher's reference output,
 * and a job run that collects the posted messages in order. */
#ifndef WORKER_SUPPORT_H
#define WORKER_SUPPORT_H

#include <os2.h>

#include <gtest/gtest.h>

#include "testfiles.h"

#include <string>
#include <vector>

namespace jobtest {

using testfiles::MakeSparseFile;
using testfiles::ReadFile;
using testfiles::TempDir;
using testfiles::WriteFile;
bool FileExists(const std::string& path);
// The names in a directory, sorted, space-separated.
std::string ListDir(const std::string& path);
long long FileSize(const std::string& path);
// The size of the output that process pid writes into dir: the regular file there it holds
// open for writing (it has no name of its own until the job ends); -1 when there is none.
long long OutputSize(int pid, const std::string& dir);
// Deterministic bytes that differ from chunk to chunk.
std::string PatternBytes(size_t n, unsigned seed);
// What the encrypted file must hold: the cipher's output of each 4096-byte chunk.
std::string ReferenceEncrypt(const std::string& plain, const BYTE key[32]);

// Native path to the drive-letter name the worker receives.
std::string Os2Name(const std::string& native);

// One posted message, readable in an assertion: "started", "finished",
// "S:<status>", "P:<percent>", "M:<text>|<title>" with the system's text only; what a
// message box shows below it (the file and the reason) goes to details.
std::vector<std::string> DescribeMessages(const std::vector<QMSG>& msgs, std::string* details = nullptr);

struct JobResult {
  std::vector<std::string> messages;
  std::string details;  // below the system's text of the job's message box
  ULONG threadResult = 0;  // exitCode after the thread has ended
};

// The fixture's part of a job: a queue window as hwndDialog and the stop semaphore
// created once, as the job dialog would.
void PrepareJobRecord(HWND hwndQueue);
// Starts the worker, collects its messages up to WM_JOB_FINISHED, waits for the thread.
// onProgress, when set, runs on the test thread after each progress message with its count.
JobResult RunJob(PFNTHREAD worker, const std::string& source, const std::string& target,
                 void (*onProgress)(int count) = nullptr);

// The key set the worker tests run with.
inline constexpr BYTE kKey[32] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb,
                                  0xcc, 0xdd, 0xee, 0xff, 0x00, 0xf0, 0xe1, 0xd2, 0xc3, 0xb4, 0xa5,
                                  0x96, 0x87, 0x78, 0x69, 0x5a, 0x4b, 0x3c, 0x2d, 0x1e, 0x0f};

// A worker test: one queue window for the suite in the job dialog's place; before each test the
// job record prepared, workingKeys holding kKey, no progress and no injected fault.
class WorkerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static HWND hwndQueue_;
  TempDir dir_;
};

}  // namespace jobtest

#endif
