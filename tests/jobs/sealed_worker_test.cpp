/* The worker decrypts sealed files in the same job as plain ones: whole records, each written
 * once it verified; a wrong key or a damaged file ends the job with a message that says so,
 * and no output takes the target's name. */
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "crypt.h"
#include "globals.h"
#include <sealed.h>
#include "transfer.h"
#include "worker_support.h"

using namespace jobtest;
using Msgs = std::vector<std::string>;

namespace {

// These sizes locate bytes inside a sealed file: record n starts at kHeader + n * kRecord, so
// record 2 starts at 80 + 2 * 65544 = 131168. They must agree with the header and tag sizes that
// Seal takes from the library, or the damage below lands elsewhere.
const size_t kHeader = 80, kRecord = 65536 + 8;

/* What tarnvel-cli encrypt --sealed writes, through the format's library. */
std::string Seal(const std::string& plain, const BYTE* key = kKey)
{
  std::string file(sealed::kHeaderBytes, '\0');
  std::unique_ptr<sealed::FileKeys> keys;
  EXPECT_EQ(sealed::FileKeys::Create(key, sealed::Layout{}, (unsigned char*)file.data(), &keys), sealed::Status::kOk);
  sealed::RecordCipher cipher(*keys);
  uint64_t index = 0;
  // The index == 0 test lets an empty plain text through once, so it still gets one record, which
  // holds only a tag. The break ends the loop after the last record, so 65536 bytes give one full
  // record with no empty one after it.
  for (size_t at = 0; at < plain.size() || index == 0; at += 65536, index++) {
    const size_t n = std::min<size_t>(65536, plain.size() - at);
    std::string out(n + sealed::kTagBytes, '\0');
    // The second argument marks the last record. It is sealed in, which is how a file cut between
    // two records can be told from a complete one.
    cipher.seal(index, at + n == plain.size(), (const unsigned char*)plain.data() + at, n, (unsigned char*)out.data());
    file += out;
    if (at + n == plain.size())
      break;
  }
  return file;
}

// With removeIncomplete at 0 a stopped job leaves its partial output for the test to read;
// informOnCompletion makes the worker post the completion message that the tests look for just
// before "finished".
class SealedWorker : public WorkerTest {
 protected:
  void SetUp() override
  {
    WorkerTest::SetUp();
    settings.informOnCompletion = 1;
    settings.removeIncomplete = 0;
  }
};

TEST_F(SealedWorker, DecryptsWhatTheCommandLineSeals)
{
  // The sizes sit around the record boundary: empty, one byte, exactly one record, one byte more,
  // and 300000, which takes four full records and one of 37856 bytes.
  for (size_t size : {0u, 1u, 65536u, 65537u, 300000u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string plain = PatternBytes(size, (unsigned)size);
    WriteFile(dir_.file("sealed"), Seal(plain));
    JobResult r = RunJob(DecryptThread, dir_.file("sealed"), dir_.file("back"));
    EXPECT_EQ(r.threadResult, 0u);
    EXPECT_EQ(r.messages.back(), "finished");
    EXPECT_EQ(r.messages[r.messages.size() - 2], "M:FIle Decryption : Complete|Completion status");
    EXPECT_TRUE(ReadFile(dir_.file("back")) == plain);
    EXPECT_EQ(transferJob.targetState, (ULONG)TARGET_COMPLETE);
  }
}

TEST_F(SealedWorker, AWrongKeyOrDamageFailsAndKeepsNothing)
{
  // Five records, 0 to 4, the last with 10 bytes of data and its tag.
  const std::string plain = PatternBytes(4 * 65536 + 10, 5);
  const std::string file = Seal(plain);
  BYTE other[32];
  memcpy(other, kKey, 32);
  other[0] ^= 1;
  std::string flipped = file;
  flipped[kHeader + 2 * kRecord + 17] ^= 0x10;
  // The cut file ends after record 1, which was not sealed as the last. The 100 appended bytes
  // lengthen record 4 from 18 to 118 bytes, so its tag no longer matches.
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {Seal(plain, other), "Unable to decrypt: wrong pass phrase or key, or not this file's keys."},
      {flipped, "Unable to decrypt: record 2: damaged: its tag does not match (changed, moved or from another file)."},
      {file.substr(0, kHeader + 2 * kRecord), "Unable to decrypt: record 1: the file ends early: this record is not "
                                              "the last one."},
      {file + file.substr(kHeader, 100), "Unable to decrypt: record 4: damaged: its tag does not match (changed, "
                                         "moved or from another file)."},
      {file.substr(0, 50), "Unable to decrypt: the file ends inside its header."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(dir_.file("bad"), c.bytes);
    JobResult r = RunJob(DecryptThread, dir_.file("bad"), dir_.file("new"));
    EXPECT_EQ(r.threadResult, 50u);
    EXPECT_EQ(r.messages[r.messages.size() - 2], "M:" + c.text + "|Error");
    EXPECT_NE(r.details.find(Os2Name(dir_.file("bad"))), std::string::npos) << r.details;
    EXPECT_FALSE(FileExists(dir_.file("new")));
    // A file that stood at the target's name stays as it was.
    WriteFile(dir_.file("old"), "old contents");
    RunJob(DecryptThread, dir_.file("bad"), dir_.file("old"));
    EXPECT_EQ(ReadFile(dir_.file("old")), "old contents");
  }
  // Neither "new" nor a leftover working file may remain after all the failed runs.
  EXPECT_EQ(ListDir(dir_.path()), "bad old");
}

TEST_F(SealedWorker, StopKeepsOnlyVerifiedRecords)
{
  const std::string plain = PatternBytes(20 * 65536, 6);
  WriteFile(dir_.file("sealed"), Seal(plain));
  // Posting before the job starts makes the stopping point predictable, with no race against the
  // worker.
  DosPostEventSem(transferJob.hevStop);  // seen after the first record
  JobResult r = RunJob(DecryptThread, dir_.file("sealed"), dir_.file("part"));
  // A stop is not an error: the thread returns 0, where a failed decryption returns 50.
  EXPECT_EQ(r.threadResult, 0u);
  EXPECT_EQ(r.messages[r.messages.size() - 2], "M:FIle Decryption : Incomplete|Completion status");
  EXPECT_EQ(transferJob.targetState, (ULONG)TARGET_INCOMPLETE);
  EXPECT_TRUE(ReadFile(dir_.file("part")) == plain.substr(0, 65536));
}

}  // namespace
