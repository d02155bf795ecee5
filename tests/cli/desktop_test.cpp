// tarnvel-cli against the desktop program's worker, run in this process on the same files and
// keys: each side's output equals the other's and each decrypts the other's files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "cli_support.h"
#include "crypt.h"
#include "transfer.h"
#include "keys.h"
#include "globals.h"
#include "worker_support.h"

using namespace clitest;

namespace {

class Desktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kboxinit();
    hwndQueue_ = LxCreateQueueWindow();
    ASSERT_NE(hwndQueue_, (HWND)NULLHANDLE);
  }
  static void TearDownTestSuite() { LxDestroyQueueWindow(hwndQueue_); }

  void SetUp() override {
    settings.showProgress = 0;
    settings.informOnCompletion = 0;
    UseKey(kKey);
    WriteSecretFile(dir_ / "key", kKeyWords);
  }

  // Replaces the whole global key record, so nothing of an earlier key remains. A test that needs
  // another key than kKey calls this again after SetUp and before Worker.
  static void UseKey(const unsigned char key[32]) {
    memset(&workingKeys, 0, sizeof(workingKeys));
    workingKeys.valid = 1;
    memcpy(workingKeys.keyMaterial, key, 32);
  }

  // The desktop job on files of the directory; true when it finished without a failure.
  bool Worker(PFNTHREAD thread, const std::string& from, const std::string& to) {
    jobtest::PrepareJobRecord(hwndQueue_);
    return jobtest::RunJob(thread, dir_ / from, dir_ / to).threadResult == 0;
  }

  // tarnvel-cli on files of the directory, or through its standard streams when piped.
  std::string Cli(const std::string& command, const std::vector<std::string>& keyArgs, const std::string& from,
                  unsigned jobs, bool piped) {
    std::vector<std::string> args{command, "-j", std::to_string(jobs)};
    args.insert(args.end(), keyArgs.begin(), keyArgs.end());
    Result r;
    if (piped) {
      r = RunCli(args, ReadFile(dir_ / from));
    } else {
      // Removes the result of the previous call, so that old output cannot pass for the output of
      // this run.
      unlink((dir_ / "cli.out").c_str());
      args.insert(args.end(), {dir_ / from, "-o", dir_ / "cli.out"});
      r = RunCli(args);
      r.out = ReadFile(dir_ / "cli.out");
    }
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
  }

  static HWND hwndQueue_;
  TempDir dir_;
};

HWND Desktop::hwndQueue_ = NULLHANDLE;

const size_t kMiB = 1u << 20;

}  // namespace

TEST_F(Desktop, BothProgramsWriteTheSameBytesAndReadEachOthersFiles) {
  const std::vector<std::string> keyFile{"--key-file", dir_ / "key"};
  for (size_t size : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(4095), size_t(4096), size_t(4097),
                      size_t(8200), kMiB - 1, kMiB, kMiB + 1, 5 * kMiB + 12345}) {
    std::string plain = RandomBytes(size, unsigned(size));
    WriteFile(dir_ / "plain", plain);
    ASSERT_TRUE(Worker(EncryptThread, "plain", "desktop.enc"));
    const std::string desktopCipher = ReadFile(dir_ / "desktop.enc");
    ASSERT_EQ(desktopCipher.size(), size);
    for (unsigned jobs : {1u, 8u}) {
      // Files go by the path this file system favours, and in place as on tmpfs, where eight
      // workers store both through the mapping and through write calls.
      for (const char* way : {"files", "files in place", "pipes"}) {
        const bool piped = way == std::string("pipes");
        SCOPED_TRACE("size " + std::to_string(size) + ", -j " + std::to_string(jobs) + ", " + way);
        if (way == std::string("files in place")) setenv("TARNVEL_CLI_PATH", "in-place", 1);
        std::string cliCipher = Cli("encrypt", keyFile, "plain", jobs, piped);
        EXPECT_TRUE(cliCipher == desktopCipher);
        EXPECT_TRUE(Cli("decrypt", keyFile, "desktop.enc", jobs, piped) == plain);
        unsetenv("TARNVEL_CLI_PATH");
        WriteFile(dir_ / "cli.enc", cliCipher);
        ASSERT_TRUE(Worker(DecryptThread, "cli.enc", "desktop.dec"));
        EXPECT_TRUE(ReadFile(dir_ / "desktop.dec") == plain);
      }
    }
  }
}

TEST_F(Desktop, APassPhraseGivesTheKeysOfTheGenerateKeysWindow) {
  // Bytes as typed, UTF-8 and all; the file's line end is not part of it.
  const std::string passphrase = "Tarnvel pass phrase, \xC3\xBC\xC3\xA9 \xE2\x82\xAC 42";
  WriteSecretFile(dir_ / "phrase", passphrase + "\r\n");
  unsigned char key[32];
  ASSERT_TRUE(keylib::DeriveKey(passphrase.data(), passphrase.size(), key));
  UseKey(key);

  std::string plain = RandomBytes(3 * kMiB + 777, 9);
  WriteFile(dir_ / "plain", plain);
  ASSERT_TRUE(Worker(EncryptThread, "plain", "desktop.enc"));
  const std::vector<std::string> phrase{"--passphrase-file", dir_ / "phrase"};
  EXPECT_TRUE(Cli("encrypt", phrase, "plain", 4, false) == ReadFile(dir_ / "desktop.enc"));
  EXPECT_TRUE(Cli("decrypt", phrase, "desktop.enc", 4, true) == plain);

  char kcv[9];
  keylib::FormatKeyCheckValue(keylib::KeyCheckValue(key), kcv);
  Result r = RunCli({"kcv", "--passphrase-file", dir_ / "phrase"});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kcv) + "\n");
}
