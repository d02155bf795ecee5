// Keys made in the running program: the documented key, and no trace of it outside memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <os2test.h>
#include "program_helpers.h"
#include "shell.h"
#include "genkeys.h"
#include "main_res.h"
#include "startup.h"

namespace fs = std::filesystem;
using namespace shelltest;

namespace {

// The key library's documented test vector.
constexpr const char* kPassPhrase = "correct horse battery staple";
constexpr ULONG kWords[8] = {0x1981A28B, 0x0BF29905, 0xD348FD26, 0xF924A58A,
                             0x68FB3FFD, 0x42DD8309, 0x66E0A046, 0xA4E65897};
constexpr const char* kCheckValue = "591A7CB4";

std::string Hex(const BYTE* bytes, size_t n, bool upper) {
  std::string s;
  char digits[3];
  for (size_t i = 0; i < n; i++) {
    std::snprintf(digits, sizeof digits, upper ? "%02X" : "%02x", bytes[i]);
    s += digits;
  }
  return s;
}

// Every form in which the key could show up in a file or a stream.
std::vector<std::string> Traces(const BYTE key[32]) {
  std::vector<std::string> traces = {kPassPhrase, kCheckValue, std::string(reinterpret_cast<const char*>(key), 32)};
  for (bool upper : {true, false}) {
    traces.push_back(Hex(key, 32, upper));
    for (int i = 0; i < 8; i++) {
      char word[9];
      std::snprintf(word, sizeof word, upper ? "%08X" : "%08x", kWords[i]);
      traces.push_back(word);                       // as the dialog shows a key word
      traces.push_back(Hex(key + 4 * i, 4, upper));  // in memory order
    }
  }
  return traces;
}

// Sends standard output and standard error to a file while it lives.
class CaptureOutput {
 public:
  explicit CaptureOutput(const fs::path& file) {
    std::fflush(stdout);
    std::fflush(stderr);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    savedOut_ = dup(1);
    savedErr_ = dup(2);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
  }
  ~CaptureOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut_, 1);
    dup2(savedErr_, 2);
    close(savedOut_);
    close(savedErr_);
  }

 private:
  int savedOut_, savedErr_;
};

}  // namespace

TEST(Keys, APassPhraseGivesTheDocumentedKeyAndLeavesNoTraceOutsideMemory) {
  ScratchDir dir;
  BYTE expected[32];
  for (int i = 0; i < 8; i++)
    for (int b = 0; b < 4; b++) expected[4 * i + b] = BYTE(kWords[i] >> (8 * b));
  KeySet made{};
  LONG rc = -1;
  {
    CaptureOutput capture(dir.path() / "output.txt");
    rc = RunProgram([&](HWND frame) {
      ASSERT_TRUE(os2test::SelectMenuItem(frame, CMD_GENKEYS));
      HWND dialog = os2test::WaitForDialog(DLG_GENKEYS);
      ASSERT_NE(dialog, NULLHANDLE);
      EXPECT_EQ(os2test::FocusedId(dialog), 305u) << "the focus starts in the pass phrase field";
      EXPECT_TRUE(os2test::Type(dialog, 305, kPassPhrase));
      EXPECT_TRUE(os2test::PressKey(dialog, Qt::Key_Return));  // OK is the default button
      EXPECT_TRUE(os2test::WaitForDialogGone(dialog, 60000));
      os2test::OnGui([&] { made = selectedKeys; });
      // Settings are stored with the keys in memory.
      MoveFrame(frame, 70, 60, 520, 330);
      Exit(frame, ExitBy::Menu);
    });
  }
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(made.valid, 1u);
  EXPECT_EQ(std::memcmp(made.keyMaterial, expected, 32), 0);
  EXPECT_EQ(ReadProfile().x, 70) << "the profile was stored at exit";

  std::string profile = FileBytes(kProfile);
  std::string output = FileBytes(dir.path() / "output.txt");
  for (const std::string& trace : Traces(expected)) {
    EXPECT_EQ(profile.find(trace), std::string::npos) << "the profile holds " << trace;
    EXPECT_EQ(output.find(trace), std::string::npos) << "the output holds " << trace;
  }
  for (const KeySet* keys : {&selectedKeys, &workingKeys, &defaultKeys}) {
    EXPECT_EQ(keys->valid, 0u);
    for (BYTE b : keys->keyMaterial) ASSERT_EQ(b, 0) << "key material left after exit";
  }
}
