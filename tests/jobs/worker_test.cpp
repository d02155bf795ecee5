/* The transfer worker on real files and threads, without the window services:
 * the job messages are read from the posted-message queue. */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "crypt.h"
#include "transfer.h"
#include "globals.h"
#include "worker_support.h"

using namespace jobtest;
using Msgs = std::vector<std::string>;

namespace {

// Completion boxes are switched off after the base SetUp has run, so a test that wants the "M:"
// box at a successful end sets informOnCompletion to 1 itself. Failure boxes do not depend on it:
// InputWithoutASizeFails leaves it at 0 and still expects one.
class Worker : public WorkerTest {
 protected:
  void SetUp() override
  {
    WorkerTest::SetUp();
    settings.informOnCompletion = 0;
  }
};

TEST_F(Worker, RoundTripEqualsChunkwiseCipherOutput)
{
  // The sizes stand on both sides of 8 bytes and of the 4096-byte chunk. 1000003 is 244 full
  // chunks and a last one of 579 bytes, so a short chunk after many full ones is covered too.
  for (size_t size : {0u, 1u, 7u, 8u, 9u, 4095u, 4096u, 4097u, 8192u, 1000003u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    std::string plain = PatternBytes(size, (unsigned)size);
    WriteFile(dir_.file("plain"), plain);

    JobResult enc = RunJob(EncryptThread, dir_.file("plain"), dir_.file("cipher"));
    EXPECT_EQ(enc.threadResult, 0u);
    std::string cipher = ReadFile(dir_.file("cipher"));
    // The output has exactly the input's length, with no header and no padding, even where the
    // last chunk is a single byte as with 4097. Decryption relies on this, since nothing in the
    // file tells the original size.
    EXPECT_EQ(cipher.size(), size);
    // The strings are compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of
    // binary data, as EXPECT_EQ would.
    EXPECT_TRUE(cipher == ReferenceEncrypt(plain, kKey));
    // Short inputs are left out because a byte or two may come out unchanged by chance, and at
    // size 0 both substrings are empty, which EXPECT_NE would report as a failure.
    if (size >= 16) {
      EXPECT_NE(cipher.substr(0, 16), plain.substr(0, 16));
    }
    // transferJob is global and keeps the figures of the last job, so they can be read once RunJob
    // has returned and before the decryption replaces them.
    EXPECT_EQ(transferJob.fileSize, size);
    EXPECT_EQ(transferJob.bytesDone, size);

    JobResult dec = RunJob(DecryptThread, dir_.file("cipher"), dir_.file("back"));
    EXPECT_EQ(dec.threadResult, 0u);
    EXPECT_TRUE(ReadFile(dir_.file("back")) == plain);
    EXPECT_EQ(transferJob.targetState, (ULONG)TARGET_COMPLETE);
  }
}

// One run and the exact list of messages it must post. "S:" is a status text, "P:" a percentage,
// and "M:" a box with its text and title parted by "|"; "started" and "finished" enclose each run.
struct SequenceCase {
  size_t size;
  // 0 posts a single "Please Wait" text for the whole job, 1 names each step of each chunk, and 2
  // posts neither. The percentages come with all three values.
  LONG showProgress;
  LONG inform;
  bool decrypt;
  Msgs expected;
};

TEST_F(Worker, MessageSequences)
{
  // The worker reads until a read returns nothing, and that empty pass posts a percentage too. For
  // 4097 bytes the first chunk gives 4096 * 100 / 4097 = 99, the one-byte chunk gives 100, and the
  // empty pass repeats 100. With showProgress 1 there is therefore one "Reading..." more than
  // "Encrypting...". An empty file has just the empty pass and reports 0, so its size must not be
  // divided by.
  const std::vector<SequenceCase> cases = {
      {0, 0, 0, false,
       {"started", "S:Creating file...", "S:Please Wait. Encrypting...", "P:0", "S:Complete.", "finished"}},
      {0, 1, 1, false,
       {"started", "S:Creating file...", "S:Reading...", "P:0", "S:Complete.",
        "M:FIle Encryption : Complete|Completion status", "finished"}},
      {0, 2, 0, false, {"started", "S:Creating file...", "P:0", "S:Complete.", "finished"}},
      {4096, 0, 0, false,
       {"started", "S:Creating file...", "S:Please Wait. Encrypting...", "P:100", "P:100", "S:Complete.",
        "finished"}},
      {4096, 1, 0, false,
       {"started", "S:Creating file...", "S:Reading...", "S:Encrypting...", "S:Writing...", "P:100",
        "S:Reading...", "P:100", "S:Complete.", "finished"}},
      {4096, 2, 1, false,
       {"started", "S:Creating file...", "P:100", "P:100", "S:Complete.",
        "M:FIle Encryption : Complete|Completion status", "finished"}},
      {4097, 0, 0, false,
       {"started", "S:Creating file...", "S:Please Wait. Encrypting...", "P:99", "P:100", "P:100",
        "S:Complete.", "finished"}},
      {4097, 1, 0, false,
       {"started", "S:Creating file...", "S:Reading...", "S:Encrypting...", "S:Writing...", "P:99",
        "S:Reading...", "S:Encrypting...", "S:Writing...", "P:100", "S:Reading...", "P:100", "S:Complete.",
        "finished"}},
      {4097, 2, 0, false,
       {"started", "S:Creating file...", "P:99", "P:100", "P:100", "S:Complete.", "finished"}},
      {4097, 0, 1, true,
       {"started", "S:Creating file...", "S:Please Wait. Decrypting...", "P:99", "P:100", "P:100",
        "S:Complete.", "M:FIle Decryption : Complete|Completion status", "finished"}},
      {4096, 1, 0, true,
       {"started", "S:Creating file...", "S:Reading...", "S:Decrypting...", "S:Writing...", "P:100",
        "S:Reading...", "P:100", "S:Complete.", "finished"}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " showProgress " + std::to_string(c.showProgress) +
                 (c.decrypt ? " decrypt" : " encrypt"));
    // The decrypting cases get the same pattern bytes, not real cipher output. Any input decrypts
    // to something, as the format holds nothing to check it against.
    WriteFile(dir_.file("in"), PatternBytes(c.size, 7));
    settings.showProgress = c.showProgress;
    settings.informOnCompletion = c.inform;
    // "out" is left in place between cases, so from the second case on the job replaces an
    // existing file, and the messages must be the same as for a new one.
    JobResult r = RunJob(c.decrypt ? DecryptThread : EncryptThread, dir_.file("in"), dir_.file("out"));
    EXPECT_EQ(r.messages, c.expected);
    EXPECT_EQ(r.threadResult, 0u);
  }
}

// The thread result tells the stage that failed, apart from the rc in the text: 1 is the input's
// open and 10 the output's creation. Further tests below expect 2 for reading, 11 for writing or
// closing the output, and 30 and 40 for the two buffers.
TEST_F(Worker, OpenAndCreateFailures)
{
  WriteFile(dir_.file("in"), PatternBytes(10000, 1));
  settings.informOnCompletion = 1;

  JobResult missing = RunJob(EncryptThread, dir_.file("absent"), dir_.file("out"));
  // "Creating file..." is absent because the input is opened first; with no input the target's
  // name is never touched.
  EXPECT_EQ(missing.messages, (Msgs{"started", "S:Failed.", "M:Unable to open file to encrypt. rc = 110|Error", "finished"}));
  EXPECT_EQ(missing.threadResult, 1u);
  EXPECT_FALSE(FileExists(dir_.file("out")));

  JobResult missingDec = RunJob(DecryptThread, dir_.file("absent"), dir_.file("out"));
  EXPECT_EQ(missingDec.messages,
            (Msgs{"started", "S:Failed.", "M:Unable to open file to decrypt. rc = 110|Error", "finished"}));

  // A folder in place of either file is told as a folder.
  ASSERT_EQ(mkdir(dir_.file("folder").c_str(), 0700), 0);
  // The main text differs from a missing file just by its rc, 5 in place of 110. The plain
  // explanation stands in the details.
  JobResult folderIn = RunJob(EncryptThread, dir_.file("folder"), dir_.file("out"));
  EXPECT_EQ(folderIn.messages, (Msgs{"started", "S:Failed.", "M:Unable to open file to encrypt. rc = 5|Error", "finished"}));
  EXPECT_EQ(folderIn.details, Os2Name(dir_.file("folder")) + " is a folder, not a file.");
  JobResult folderOut = RunJob(EncryptThread, dir_.file("in"), dir_.file("folder"));
  EXPECT_EQ(folderOut.threadResult, 10u);
  EXPECT_EQ(folderOut.details, Os2Name(dir_.file("folder")) + " is a folder, not a file.");

  // Here the input opens, so "Creating file..." is posted before the missing directory stops the
  // job with result 10.
  JobResult noDir = RunJob(EncryptThread, dir_.file("in"), dir_.file("nodir/out"));
  EXPECT_EQ(noDir.messages, (Msgs{"started", "S:Creating file...",
                                  "S:Failed.", "M:Unable to create encrypted file. rc = 3|Error", "finished"}));
  EXPECT_EQ(noDir.threadResult, 10u);

  // The input is held open with sharing denied, so it cannot be its own output,
  // by its own name or through a hard link.
  const std::string original = ReadFile(dir_.file("in"));
  // A hard link gives the same file a second name, so comparing the two path strings would not
  // notice it. The refusal has to come from the identity of the open file.
  ASSERT_EQ(link(dir_.file("in").c_str(), dir_.file("hardlink").c_str()), 0);
  for (const char* target : {"in", "hardlink"}) {
    SCOPED_TRACE(target);
    JobResult same = RunJob(EncryptThread, dir_.file("in"), dir_.file(target));
    EXPECT_EQ(same.messages, (Msgs{"started", "S:Creating file...",
                                   "S:Failed.", "M:Unable to create encrypted file. rc = 32|Error", "finished"}));
    EXPECT_EQ(same.threadResult, 10u);
    // Refusing is not enough: the attempt to create the output must not have emptied the input on
    // the way.
    EXPECT_TRUE(ReadFile(dir_.file("in")) == original);
  }
  JobResult sameDec = RunJob(DecryptThread, dir_.file("in"), dir_.file("in"));
  EXPECT_EQ(sameDec.messages, (Msgs{"started", "S:Creating file...",
                                    "S:Failed.", "M:Unable to create decrypted file. rc = 32|Error", "finished"}));
  EXPECT_TRUE(ReadFile(dir_.file("in")) == original);
}

TEST_F(Worker, WriteToFullDeviceFails)
{
  WriteFile(dir_.file("in"), PatternBytes(9000, 2));
  settings.informOnCompletion = 1;
  // On Linux every write to /dev/full fails for lack of space, which reaches the worker as rc 112.
  // The first of the three chunks already fails, and as the percentage is posted after the write,
  // no "P:" appears.
  JobResult enc = RunJob(EncryptThread, dir_.file("in"), "/dev/full");
  EXPECT_EQ(enc.messages, (Msgs{"started", "S:Creating file...", "S:Please Wait. Encrypting...",
                                "S:Failed.", "M:Unable to write encrypted. rc = 112|Error", "finished"}));
  EXPECT_EQ(enc.threadResult, 11u);

  // With the steps shown, "Writing..." is the last one before "Failed.", so the step is announced
  // before it is tried.
  settings.showProgress = 1;
  JobResult dec = RunJob(DecryptThread, dir_.file("in"), "/dev/full");
  EXPECT_EQ(dec.messages, (Msgs{"started", "S:Creating file...", "S:Reading...", "S:Decrypting...",
                                "S:Writing...", "S:Failed.", "M:Unable to write Decrypted. rc = 112|Error", "finished"}));
  EXPECT_EQ(dec.threadResult, 11u);
}

// Below the system's text, a failure box names the file the service failed on and gives the
// layer's plain reason for the code, the name once; a buffer failure has neither.
TEST_F(Worker, FailureTextsNameTheFileAndTheReason)
{
  WriteFile(dir_.file("in"), PatternBytes(3 * 4096, 8));
  // Each row brings about one failure, either through its paths or through an injected fault, and
  // says which of the two files the details must name.
  const struct {
    const char* what;
    std::string source, target;
    const char* fault;  // a service failing on its nth call, or nullptr
    ULONG nth;
    // 0 marks the buffer case, whose details must be empty. The injected fault still needs a real
    // error code, so the loop puts ERROR_NOT_ENOUGH_MEMORY in its place.
    APIRET rc;
    bool sourceNamed;  // the reason is about the source, else the target
  } cases[] = {
      {"open", dir_.file("absent"), dir_.file("out"), nullptr, 0, ERROR_OPEN_FAILED, true},
      {"create", dir_.file("in"), dir_.file("nodir/out"), nullptr, 0, ERROR_PATH_NOT_FOUND, false},
      {"same file", dir_.file("in"), dir_.file("in"), nullptr, 0, ERROR_SHARING_VIOLATION, false},
      {"read", dir_.file("in"), dir_.file("out"), "DosRead", 2, ERROR_READ_FAULT, true},
      {"write", dir_.file("in"), "/dev/full", nullptr, 0, ERROR_DISK_FULL, false},
      {"buffer", dir_.file("in"), dir_.file("out"), "DosAllocMem", 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fault) {
      ASSERT_EQ(LxSetFault(c.fault, c.nth, c.rc ? c.rc : ERROR_NOT_ENOUGH_MEMORY), (APIRET)NO_ERROR);
    }
    JobResult r = RunJob(EncryptThread, c.source, c.target);
    // Faults are cleared before anything else is called, so that one which was not reached cannot
    // strike the next case.
    LxClearFaults();
    if (c.rc == 0) {
      EXPECT_EQ(r.details, "");
      continue;
    }
    const std::string name = Os2Name(c.sourceNamed ? c.source : c.target);
    char reason[512];
    // The expected reason is asked from the same service with the same code and name, so the test
    // does not repeat the wording and follows any change of it.
    DosQueryErrorText(c.rc, name.c_str(), reason, sizeof(reason));
    EXPECT_NE(r.details.find(reason), std::string::npos) << r.details;
    const size_t first = r.details.find(name);
    // This must be an ASSERT: with first at npos, first + 1 would wrap to 0 and the next search
    // would start over from the beginning.
    ASSERT_NE(first, std::string::npos) << r.details;
    EXPECT_EQ(r.details.find(name, first + 1), std::string::npos) << "the name stands once: " << r.details;
    // The code belongs in the main message, and the details must not repeat it.
    EXPECT_EQ(r.details.find("rc ="), std::string::npos);
  }
}

TEST_F(Worker, ReadFailureKeepsTheChunksWritten)
{
  const std::string plain = PatternBytes(5 * 4096 + 100, 3);
  WriteFile(dir_.file("in"), plain);
  settings.informOnCompletion = 1;
  // The third read fails, so two chunks are already through. Of 20580 bytes these are 4096 and
  // then 8192, which gives the expected 19 and 39 percent.
  ASSERT_EQ(LxSetFault("DosRead", 3, ERROR_READ_FAULT), (APIRET)NO_ERROR);
  JobResult r = RunJob(EncryptThread, dir_.file("in"), dir_.file("out"));
  EXPECT_EQ(r.messages, (Msgs{"started", "S:Creating file...", "S:Please Wait. Encrypting...", "P:19", "P:39",
                              "S:Failed.", "M:Unable to read source. rc = 30|Error", "finished"}));
  EXPECT_EQ(r.threadResult, 2u);
  // Encrypting the first two chunks on their own gives the same bytes as the start of the full
  // output, because the reference works chunk by chunk. The comparison holds just for a cut at a
  // chunk boundary.
  EXPECT_TRUE(ReadFile(dir_.file("out")) == ReferenceEncrypt(plain.substr(0, 2 * 4096), kKey));
  EXPECT_EQ(transferJob.targetState, (ULONG)TARGET_UNKNOWN);
}

// After failures 30 and 40 a new name holds an empty file; a file that stood there stays whole.
TEST_F(Worker, BufferAllocationFailures)
{
  // The buffers are allocated after the output has been created, which is why "Creating file..."
  // comes before the failure and why a new name already holds an empty file.
  WriteFile(dir_.file("in"), PatternBytes(5000, 4));
  settings.informOnCompletion = 1;
  struct {
    // The first DosAllocMem call is for the transfer buffer, the second for the crypt buffer.
    // Another allocation placed before them in the worker would shift these numbers.
    ULONG nth;
    const char* text;
    ULONG code;
  } cases[] = {{1, "M:Unable to create disk transfer buffer.|Error", 30},
               {2, "M:Unable to create crypt buffer.|Error", 40}};
  for (const auto& c : cases) {
    for (bool existed : {false, true}) {
      SCOPED_TRACE(std::to_string(c.code) + (existed ? " over a file" : " new name"));
      // Every pass starts from a free name, as the pass before left a file behind. On the first
      // pass there is nothing to remove, and the result is ignored.
      unlink(dir_.file("out").c_str());
      if (existed)
        WriteFile(dir_.file("out"), "old contents");
      ASSERT_EQ(LxSetFault("DosAllocMem", c.nth, ERROR_NOT_ENOUGH_MEMORY), (APIRET)NO_ERROR);
      JobResult r = RunJob(EncryptThread, dir_.file("in"), dir_.file("out"));
      EXPECT_EQ(r.messages, (Msgs{"started", "S:Creating file...", "S:Failed.", c.text, "finished"}));
      EXPECT_EQ(r.threadResult, c.code);
      EXPECT_EQ(ReadFile(dir_.file("out")), existed ? "old contents" : "");
      // The content check alone may not tell an empty file from a missing one, so the file's
      // existence is tested as well.
      EXPECT_TRUE(FileExists(dir_.file("out")));
      LxClearFaults();
    }
  }
}

// How a job ends, and what the target's name then holds.
enum JobEnd { kComplete, kStopKept, kStopRemoved, kStopAtProgramEnd, kReadFailure, kCloseFailure };
// kWhole is the full output, kPartial the chunks written so far, kOld the earlier file unchanged,
// and kNothing means that no file has the name.
enum Left { kWhole, kPartial, kOld, kNothing };

// A file that stands at the target's name is replaced only by a complete output, or by a
// stopped one when incomplete files are kept; every other end leaves it whole, with its
// permissions. A free name gets the chunks written after a read failure or a kept stop, and
// nothing else unless complete. No temporary stays, whether the file system has unnamed files
// or not.
TEST_F(Worker, OutputTakesTheNameOnlyWhenItShould)
{
  // Ten full chunks leave room to stop after the first or fail at the third read, well before the
  // end.
  const std::string plain = PatternBytes(10 * 4096, 11);
  WriteFile(dir_.file("in"), plain);
  const std::string old = "the file the user agreed to overwrite";
  const struct {
    JobEnd end;
    // The two results for one end: overFile when a file already had the target's name, newName
    // when the name was free. They differ for the read failure, which keeps an old file but leaves
    // its two chunks under a free name.
    Left overFile, newName;
  } cases[] = {
      {kComplete, kWhole, kWhole},       {kStopKept, kPartial, kPartial},   {kStopRemoved, kOld, kNothing},
      {kStopAtProgramEnd, kOld, kNothing}, {kReadFailure, kOld, kPartial}, {kCloseFailure, kOld, kNothing},
  };
  for (bool unnamed : {true, false}) {
    for (const auto& c : cases) {
      for (bool existed : {true, false}) {
        SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + " temporary, end " + std::to_string(c.end) +
                     (existed ? ", over a file" : ", new name"));
        unlink(dir_.file("out").c_str());
        if (existed) {
          WriteFile(dir_.file("out"), old);
          // The mode is set by hand to a value that a newly made file would not normally get, so a
          // replacement that forgets to take over the old permissions is noticed.
          ASSERT_EQ(chmod(dir_.file("out").c_str(), 0640), 0);
        }
        // Failing the first attempt at an unnamed file makes the worker fall back to a temporary
        // with a name, whatever the test's file system supports.
        if (!unnamed)
          ASSERT_EQ(LxSetFault("LxUnnamedFile", 1, ERROR_NOT_SUPPORTED), (APIRET)NO_ERROR);
        // At program end incomplete files are nominally kept, as removeIncomplete is 0, and still
        // nothing partial may take the name: endingProgram overrides the setting.
        settings.removeIncomplete = c.end == kStopRemoved ? 1 : 0;
        transferJob.endingProgram = c.end == kStopAtProgramEnd;
        if (c.end == kStopKept || c.end == kStopRemoved || c.end == kStopAtProgramEnd)
          DosPostEventSem(transferJob.hevStop);  // seen after the first chunk
        if (c.end == kReadFailure)
          ASSERT_EQ(LxSetFault("DosRead", 3, ERROR_READ_FAULT), (APIRET)NO_ERROR);
        // The input's close is the first and the output's the second. All the data is written by
        // then, and yet the output must not take the name.
        if (c.end == kCloseFailure)
          ASSERT_EQ(LxSetFault("DosClose", 2, ERROR_WRITE_FAULT), (APIRET)NO_ERROR);
        JobResult r = RunJob(EncryptThread, dir_.file("in"), dir_.file("out"));
        LxClearFaults();
        // endingProgram is global, so it is put back before the next pass, which may expect a kept
        // partial file.
        transferJob.endingProgram = FALSE;

        const Left left = existed ? c.overFile : c.newName;
        struct stat st;
        const bool there = stat(dir_.file("out").c_str(), &st) == 0;
        // The whole directory is listed, not just the target, since a leftover temporary would
        // have a name of its own.
        EXPECT_EQ(ListDir(dir_.path()), there ? "in out" : "in") << "no temporary stays";
        switch (left) {
          case kWhole:
            EXPECT_TRUE(ReadFile(dir_.file("out")) == ReferenceEncrypt(plain, kKey));
            break;
          case kPartial: {
            // The third read fails after two chunks, while a stop posted before the start is seen
            // after one.
            const size_t chunks = c.end == kReadFailure ? 2 : 1;
            EXPECT_TRUE(ReadFile(dir_.file("out")) == ReferenceEncrypt(plain.substr(0, chunks * 4096), kKey));
            break;
          }
          case kOld:
            EXPECT_EQ(ReadFile(dir_.file("out")), old);
            break;
          case kNothing:
            EXPECT_FALSE(there);
            break;
        }
        if (there && existed) {
          EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file's permissions stay";
        }
        if (c.end == kStopKept || c.end == kStopRemoved || c.end == kStopAtProgramEnd) {
          // A stop that leaves the old file or no file reports TARGET_UNCHANGED; TARGET_INCOMPLETE
          // is for a partial file that really took the name.
          EXPECT_EQ(transferJob.targetState, (ULONG)(left == kPartial ? TARGET_INCOMPLETE : TARGET_UNCHANGED));
        }
        EXPECT_EQ(r.threadResult, c.end == kReadFailure ? 2u : c.end == kCloseFailure ? 11u : 0u);
      }
    }
  }
}

// A temporary that a killed writer left beside the target goes with the next job to that name.
TEST_F(Worker, StaleTemporaryOfADeadWriterIsRemoved)
{
  WriteFile(dir_.file("in"), PatternBytes(5000, 12));
  // Forking gives a process number that was real and is now dead. The child leaves with _exit so
  // that it runs none of the test program's exit handlers, and waitpid is needed because a process
  // that has ended but was not collected still counts as existing.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  // The name is the target's, then ".tmp", the writer's process number and a further number. The
  // worker tells stale files from living ones by that process number, so a change to the naming
  // must be made here too.
  const std::string stale = "out.tmp" + std::to_string(child) + ".0";
  const std::string living = "out.tmp1.0";  // init never ends
  WriteFile(dir_.file(stale), "ciphertext of a killed job");
  WriteFile(dir_.file(living), "another writer's");
  JobResult r = RunJob(EncryptThread, dir_.file("in"), dir_.file("out"));
  EXPECT_EQ(r.threadResult, 0u);
  EXPECT_EQ(ListDir(dir_.path()), "in out " + living);
}

// The callback receives just a count, so the file and the kind of change reach it through these
// globals. The pointer refers to a string local to the test's loop and is valid for that pass.
const char* changingInput;  // the file that ChangeInputAtSecondProgress changes
bool growInput;

void ChangeInputAtSecondProgress(int count)
{
  if (count != 2)
    return;
  if (growInput) {
    int fd = open(changingInput, O_WRONLY | O_APPEND);
    // A failed ASSERT leaves just this function, not the test; the job then runs on to a normal
    // end and the test's own checks report it. The plain open succeeds although the worker holds
    // the input with sharing denied.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "more", 4), 4);
    close(fd);
  } else {
    ASSERT_EQ(truncate(changingInput, 4096), 0);
  }
}

// An input that shrinks or grows while it is read fails the job: its output is not the file.
TEST_F(Worker, InputThatChangesWhileReadFails)
{
  settings.informOnCompletion = 1;
  for (bool grow : {false, true}) {
    SCOPED_TRACE(grow ? "grown" : "truncated");
    // Large enough that the worker is still reading when the test changes it.
    WriteFile(dir_.file("in"), PatternBytes(16u << 20, 9));
    const std::string in = dir_.file("in");
    changingInput = in.c_str();
    growInput = grow;
    JobResult r = RunJob(EncryptThread, in, dir_.file("out"), ChangeInputAtSecondProgress);
    // Guards the iterator arithmetic below. Just the last three messages are compared, since the
    // number of percentages before them depends on how far the worker had come.
    ASSERT_GE(r.messages.size(), 4u);
    EXPECT_EQ(Msgs(r.messages.end() - 3, r.messages.end()),
              (Msgs{"S:Failed.", "M:The file changed while it was read.|Error", "finished"}));
    // No service call failed here, so there is no code and no reason to give, and the details are
    // the file's name alone.
    EXPECT_EQ(r.details, Os2Name(in));
    EXPECT_EQ(r.threadResult, 2u);
  }
}

// The input's size is taken by moving to its end: an input that has none (a FIFO, a
// device) is refused as a read failure before any output is made.
TEST_F(Worker, InputWithoutASizeFails)
{
  // The FIFO has no writer, so a plain blocking open for reading would wait forever. The test ends
  // just because the worker's open does not wait.
  ASSERT_EQ(mkfifo(dir_.file("fifo").c_str(), 0600), 0);
  for (const std::string source : {dir_.file("fifo"), std::string("/dev/zero")}) {
    SCOPED_TRACE(source);
    JobResult r = RunJob(EncryptThread, source, dir_.file("out"));
    EXPECT_EQ(r.messages, (Msgs{"started", "S:Failed.", "M:Unable to read source. rc = 132|Error", "finished"}));
    EXPECT_EQ(r.threadResult, 2u);
    EXPECT_FALSE(FileExists(dir_.file("out")));
  }
}

// The output's close can report a write the system delayed: the job has failed then.
TEST_F(Worker, FailedCloseOfTheOutputFailsTheJob)
{
  WriteFile(dir_.file("in"), PatternBytes(9000, 10));
  settings.informOnCompletion = 1;
  for (PFNTHREAD worker : {EncryptThread, DecryptThread}) {
    const bool enc = worker == EncryptThread;
    ASSERT_EQ(LxSetFault("DosClose", 2, ERROR_WRITE_FAULT), (APIRET)NO_ERROR);  // the input's close is first
    JobResult r = RunJob(worker, dir_.file("in"), dir_.file("out"));
    LxClearFaults();
    // All 9000 bytes go through, 45, 91 and 100 percent and 100 again for the empty pass, and
    // still the job ends with "Failed." and the text and result of a failed write.
    EXPECT_EQ(r.messages,
              (Msgs{"started", "S:Creating file...",
                    enc ? "S:Please Wait. Encrypting..." : "S:Please Wait. Decrypting...", "P:45", "P:91", "P:100",
                    "P:100", "S:Failed.",
                    enc ? "M:Unable to write encrypted. rc = 29|Error" : "M:Unable to write Decrypted. rc = 29|Error",
                    "finished"}));
    EXPECT_EQ(r.threadResult, 11u);
  }
}

// A stop posted before the worker starts is seen by the first pass's test.
TEST_F(Worker, StopAfterTheFirstChunk)
{
  const std::string plain = PatternBytes(10 * 4096, 5);
  WriteFile(dir_.file("in"), plain);
  settings.informOnCompletion = 1;
  for (PFNTHREAD worker : {EncryptThread, DecryptThread}) {
    // The stop is posted anew for each worker, because the one before reset the semaphore.
    DosPostEventSem(transferJob.hevStop);
    JobResult r = RunJob(worker, dir_.file("in"), dir_.file("out"));
    const bool enc = worker == EncryptThread;
    // One of ten chunks is 10 percent. "S:Complete." is posted for a stopped job too; just the box
    // and targetState say that the output is incomplete.
    EXPECT_EQ(r.messages,
              (Msgs{"started", "S:Creating file...",
                    enc ? "S:Please Wait. Encrypting..." : "S:Please Wait. Decrypting...", "P:10", "S:Complete.",
                    enc ? "M:FIle Encryption : Incomplete|Completion status"
                        : "M:FIle Decryption : Incomplete|Completion status",
                    "finished"}));
    EXPECT_EQ(r.threadResult, 0u);
    EXPECT_EQ(transferJob.targetState, (ULONG)TARGET_INCOMPLETE);
    EXPECT_EQ(FileSize(dir_.file("out")), 4096);
    if (enc) {
      EXPECT_TRUE(ReadFile(dir_.file("out")) == ReferenceEncrypt(plain.substr(0, 4096), kKey));
    }
    // 99 is no value the query should give, so a call that leaves posts untouched fails the check
    // as well.
    ULONG posts = 99;
    DosQueryEventSem(transferJob.hevStop, &posts);
    EXPECT_EQ(posts, 0u) << "a stopped worker leaves the semaphore reset";
  }
}

// A stop that the final, empty pass sees: the target is whole, and the worker says so.
TEST_F(Worker, StopInTheFinalPassFindsTheTargetComplete)
{
  // With an empty input the first pass is already the final one, so a stop posted beforehand meets
  // it for certain, without any timing.
  WriteFile(dir_.file("in"), "");
  settings.informOnCompletion = 1;
  DosPostEventSem(transferJob.hevStop);
  JobResult r = RunJob(EncryptThread, dir_.file("in"), dir_.file("out"));
  EXPECT_EQ(r.messages, (Msgs{"started", "S:Creating file...", "S:Please Wait. Encrypting...", "P:0",
                              "S:Complete.", "M:FIle Encryption : Complete|Completion status", "finished"}));
  EXPECT_EQ(transferJob.targetState, (ULONG)TARGET_COMPLETE);
}

// Runs while the worker is busy, so the stop arrives in the middle of the job and not before it.
void PostStopAtThirdProgress(int count)
{
  if (count == 3)
    DosPostEventSem(transferJob.hevStop);
}

// A stop from another thread while the job runs ends it at a chunk boundary.
TEST_F(Worker, StopWhileRunningWritesWholeChunks)
{
  // These are 4096 chunks, enough for the worker to be still far from the end when the stop
  // arrives.
  const size_t size = 4096u * 4096u;  // 16 MiB
  const std::string plain = PatternBytes(size, 6);
  WriteFile(dir_.file("in"), plain);
  JobResult r = RunJob(EncryptThread, dir_.file("in"), dir_.file("out"), PostStopAtThirdProgress);
  EXPECT_EQ(r.threadResult, 0u);
  ASSERT_GE(r.messages.size(), 4u);
  EXPECT_EQ(r.messages[r.messages.size() - 2], "S:Complete.");
  const long long written = FileSize(dir_.file("out"));
  // The third percentage follows the third write, so at least three chunks are in the file. How
  // many more is a matter of timing, hence a range and not a number.
  EXPECT_GE(written, 3 * 4096);
  EXPECT_LT(written, (long long)size);
  EXPECT_EQ(written % 4096, 0);
  EXPECT_TRUE(ReadFile(dir_.file("out")) == ReferenceEncrypt(plain.substr(0, (size_t)written), kKey));
  EXPECT_EQ(transferJob.targetState, (ULONG)TARGET_INCOMPLETE);
}

// Sizes above 32 bits: the percentage comes from the true size.
TEST_F(Worker, FileOfFourGigabytesStoppedEarlyShowsZeroPercent)
{
  // Cut to 32 bits, this size would be 8192, and the first two chunks would show 50 and 100
  // percent. With the true size, 1 percent is reached only after about 43 million bytes.
  const long long size = (4LL << 30) + 8192;
  // A sparse file reads as zeros and takes up hardly any disk space, so the test does not need
  // four gigabytes.
  MakeSparseFile(dir_.file("big"), size);
  JobResult r = RunJob(EncryptThread, dir_.file("big"), dir_.file("out"), PostStopAtThirdProgress);
  EXPECT_EQ(r.threadResult, 0u);
  EXPECT_EQ(transferJob.fileSize, (ULONGLONG)size);
  int progress = 0;
  for (const std::string& m : r.messages) {
    if (m.rfind("P:", 0) == 0) {
      ++progress;
      EXPECT_EQ(m, "P:0");
    }
  }
  EXPECT_GE(progress, 3);
  // The "P:0" checks hold only if the stop came before 1 percent was written, and this makes sure
  // of it.
  EXPECT_LT(FileSize(dir_.file("out")), size / 100);
}

}  // namespace
