// Sealed files through tarnvel-cli as a process: what it writes opens with the independent
// reader, decrypt and verify tell every damage by its record with exit status 1, and no
// unverified byte reaches a file (never created) or a pipe (only records before the damage).
#include <gtest/gtest.h>

#include <stdlib.h>

#include "cli_support.h"
#include "reference_reader.h"

using namespace clitest;

namespace {

constexpr size_t kHeader = 80, kRecord = 65536 + 8;

class Sealed : public ::testing::Test {
 protected:
  void SetUp() override { WriteSecretFile(dir_ / "key", kKeyWords); }

  std::string SealedFile(const std::string& plain, const std::string& jobs = "1") {
    WriteFile(dir_ / "plain", plain);
    std::remove((dir_ / "sealed").c_str());
    Result r = RunCli({"encrypt", "--sealed", "-k", dir_ / "key", "-j", jobs, "-o", dir_ / "sealed", dir_ / "plain"});
    EXPECT_EQ(r.exit, 0) << r.err;
    return ReadFile(dir_ / "sealed");
  }

  // Decrypts bytes from a file into a file, and from a pipe into a pipe.
  void ExpectRefused(const std::string& bytes, const std::string& why, const std::string& plain, size_t verified) {
    WriteFile(dir_ / "bad", bytes);
    Result r = RunCli({"decrypt", "-k", dir_ / "key", "-o", dir_ / "out", dir_ / "bad"});
    EXPECT_EQ(r.exit, 1) << why;
    EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
    EXPECT_EQ(access((dir_ / "out").c_str(), F_OK), -1) << why;
    r = RunCli({"decrypt", "-k", dir_ / "key"}, bytes);
    EXPECT_EQ(r.exit, 1) << why;
    EXPECT_EQ(r.out, plain.substr(0, verified)) << why;  // the verified records, nothing after
    r = RunCli({"verify", "-k", dir_ / "key", dir_ / "bad"});
    EXPECT_EQ(r.exit, 1) << why;
    EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(sealedtest::ReferenceOpen(bytes, kKey).ok) << why;
  }

  TempDir dir_;
};

TEST_F(Sealed, WhatItWritesTheIndependentReaderOpensAndDecryptFindsByItself) {
  // Around a record, and past two megabytes so that eight workers go in place.
  for (size_t n : {size_t(0), size_t(1), size_t(65536), size_t(65537), size_t(3 << 20) + 5}) {
    const std::string plain = RandomBytes(n, unsigned(n));
    for (const char* jobs : {"1", "8"}) {
      const std::string file = SealedFile(plain, jobs);
      const auto ref = sealedtest::ReferenceOpen(file, kKey);
      ASSERT_TRUE(ref.ok) << n << " " << ref.error;
      ASSERT_EQ(ref.plain, plain) << n;
      std::remove((dir_ / "back").c_str());
      Result r = RunCli({"decrypt", "-k", dir_ / "key", "-j", jobs, "-o", dir_ / "back", dir_ / "sealed"});
      ASSERT_EQ(r.exit, 0) << r.err;
      ASSERT_EQ(ReadFile(dir_ / "back"), plain) << n;
      r = RunCli({"decrypt", "-k", dir_ / "key", "-j", jobs}, file);
      ASSERT_EQ(r.exit, 0) << r.err;
      ASSERT_EQ(r.out, plain) << n;
    }
  }
  // Through pipes both ways.
  const std::string plain = RandomBytes(200000, 7);
  Result sealed = RunCli({"encrypt", "--sealed", "-k", dir_ / "key"}, plain);
  ASSERT_EQ(sealed.exit, 0) << sealed.err;
  EXPECT_EQ(sealedtest::ReferenceOpen(sealed.out, kKey).plain, plain);
  Result r = RunCli({"verify", "-k", dir_ / "key"}, sealed.out);
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "standard input: verified, 200000 bytes\n");
  // The plain format is still the default, and still decrypts from a pipe, short or long.
  for (size_t n : {size_t(5), size_t(79), size_t(80), size_t(10000)}) {
    const std::string short_plain = RandomBytes(n, 9);
    Result enc = RunCli({"encrypt", "-k", dir_ / "key"}, short_plain);
    ASSERT_EQ(enc.out, ReferenceEncrypt(short_plain, kKey));
    Result dec = RunCli({"decrypt", "-k", dir_ / "key"}, enc.out);
    EXPECT_EQ(dec.exit, 0) << dec.err;
    EXPECT_EQ(dec.out, short_plain) << n;
  }
  r = RunCli({"verify", "-k", dir_ / "key"}, ReferenceEncrypt(plain, kKey));
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, Message("standard input is not a sealed file: only sealed files can be verified"));
}

TEST_F(Sealed, AWrongKeyIsSaidSoAndWritesNothing) {
  const std::string file = SealedFile(RandomBytes(1000, 1));
  WriteSecretFile(dir_ / "other", "1981A28B 0BF29905 D348FD26 F924A58A 68FB3FFD 42DD8309 66E0A046 A4E65898\n");
  Result r = RunCli({"decrypt", "-k", dir_ / "other", "-o", dir_ / "out", dir_ / "sealed"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, Message("cannot open '" + dir_ / "sealed" + "': wrong pass phrase or key, or not this file's keys"));
  EXPECT_EQ(access((dir_ / "out").c_str(), F_OK), -1);
  WriteSecretFile(dir_ / "phrase", "not the pass phrase\n");
  r = RunCli({"decrypt", "--passphrase-file", dir_ / "phrase"}, file);
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("wrong pass phrase or key"), std::string::npos);
}

TEST_F(Sealed, EveryDamageIsFoundAtItsRecord) {
  const std::string plain = RandomBytes(4 * 65536 + 100, 2);  // five records, the last short
  const std::string file = SealedFile(plain);
  const std::string other = SealedFile(plain);
  const std::string whole_plain = plain.substr(0, 2 * 65536);
  const std::string whole = SealedFile(whole_plain);  // two full records
  auto record = [&](const std::string& f, size_t i) { return f.substr(kHeader + i * kRecord, kRecord); };
  auto flipped = [&](size_t at) {
    std::string f = file;
    f[at] ^= 0x20;
    return f;
  };
  const std::string damaged = "damaged: its tag does not match";
  struct Case {
    std::string bytes, why;
    size_t verified;  // plaintext bytes before the failing record
  } cases[] = {
      {flipped(kHeader), "record 0: " + damaged, 0},
      {flipped(kHeader + 2 * kRecord - 1), "record 1: " + damaged, 65536},  // a tag byte
      {flipped(file.size() - 1), "record 4: " + damaged, 4 * 65536},
      {file.substr(0, kHeader + 3 * kRecord), "record 2: the file ends early", 2 * 65536},
      {file.substr(0, kHeader + kRecord + 1000), "record 1: " + damaged, 65536},
      {file.substr(0, kHeader + 2 * kRecord + 3), "record 2: the file ends inside this record", 2 * 65536},
      {file.substr(0, kHeader + kRecord) + record(file, 2) + record(file, 1) + file.substr(kHeader + 3 * kRecord),
       "record 1: " + damaged, 65536},
      {file.substr(0, kHeader + 3 * kRecord) + record(other, 3) + file.substr(kHeader + 4 * kRecord),
       "record 3: " + damaged, 3 * 65536},
      {whole + whole.substr(kHeader), "record 1: data follows the last record", 65536},
      {file + "!", "record 4: " + damaged, 4 * 65536},
      {file.substr(0, kHeader), "record 0: the file ends inside this record", 0},
  };
  for (const Case& c : cases) ExpectRefused(c.bytes, c.why, plain, c.verified);
  // A file cut at every record boundary.
  for (size_t i = 1; i < 5; ++i)
    ExpectRefused(file.substr(0, kHeader + i * kRecord), "record " + std::to_string(i - 1) + ": the file ends early",
                  plain, (i - 1) * 65536);
  // Each byte of the header: a plain file, a format it does not know, or not this key.
  for (size_t at : {0, 8, 11, 13, 20, 60}) {
    WriteFile(dir_ / "bad", flipped(at));
    Result r = RunCli({"verify", "-k", dir_ / "key", dir_ / "bad"});
    EXPECT_EQ(r.exit, 1) << at;
  }
}

// A file into a new file on eight workers, in place as on a memory file system: the units
// before the last go straight into the output's mapping, the rest through the stream.
TEST_F(Sealed, InPlaceSealsAndOpensAndRefusesDamage) {
  setenv("TARNVEL_CLI_PATH", "in-place", 1);
  const std::string plain = RandomBytes((5 << 20) + 300, 11);
  const std::string file = SealedFile(plain, "8");
  EXPECT_EQ(sealedtest::ReferenceOpen(file, kKey).plain, plain);
  Result r = RunCli({"decrypt", "-k", dir_ / "key", "-j", "8", "-v", "-o", dir_ / "back", dir_ / "sealed"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.err, Message("in place, 8 cipher threads"));
  EXPECT_TRUE(ReadFile(dir_ / "back") == plain);
  // Damage in a unit done in place, and in the last one, which the stream does.
  for (size_t record : {size_t(20), size_t(80)}) {
    std::string damaged = file;
    damaged[kHeader + record * kRecord + 9] ^= 0x01;
    WriteFile(dir_ / "bad", damaged);
    r = RunCli({"decrypt", "-k", dir_ / "key", "-j", "8", "-o", dir_ / "out", dir_ / "bad"});
    EXPECT_EQ(r.exit, 1) << record;
    EXPECT_EQ(r.err, Message("cannot decrypt '" + dir_ / "bad" + "': record " + std::to_string(record) +
                             ": damaged: its tag does not match (changed, moved or from another file); '" +
                             dir_ / "out" + "' was not written"));
    EXPECT_EQ(access((dir_ / "out").c_str(), F_OK), -1);
  }
  unsetenv("TARNVEL_CLI_PATH");
}

TEST_F(Sealed, SealedIsOnlyForEncrypt) {
  Result r = RunCli({"decrypt", "--sealed", "-k", dir_ / "key"}, "");
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, Message("option '--sealed' does not apply to decrypt\nTry 'tarnvel-cli --help'."));
}

}  // namespace
