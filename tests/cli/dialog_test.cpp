// The Generate keys window and tarnvel-cli on the same pass phrases: the same key check value,
// and tarnvel-cli encrypts with the very key the window made.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cli_support.h"
#include "tarnvel.h"
#include "key_dialog_fixture.h"
#include "keys.h"
#include <os2test.h>

using namespace clitest;

namespace {

class Window : public KeyDialog {
 protected:
  // Types the pass phrase into dialog 300 as a user does and presses Enter, which waits for
  // the key to be derived.
  KeySet MakeKeys(const std::string& passphrase) {
    KeySet set;
    clrKeys(&set);
    Show(
        &set,
        [&](HWND dlg) {
          EXPECT_TRUE(os2test::Type(dlg, 305, passphrase));
          EXPECT_TRUE(os2test::PressKey(dlg, Qt::Key_Return));
        },
        10000);
    return set;
  }

  TempDir dir_;
};

}  // namespace

TEST_F(Window, SamePassPhraseSameCheckValueAndKeys) {
  const std::string plain = RandomBytes(10000, 11);
  WriteFile(dir_ / "plain", plain);
  for (const std::string passphrase : {"correct horse battery staple", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, 2026!"}) {
    SCOPED_TRACE(passphrase);
    KeySet set = MakeKeys(passphrase);
    ASSERT_EQ(set.valid, 1u);
    char shown[9];
    keylib::FormatKeyCheckValue(set.libraryWord10, shown);

    WriteSecretFile(dir_ / "phrase", passphrase + "\n");
    Result kcv = RunCli({"kcv", "--passphrase-file", dir_ / "phrase"});
    EXPECT_EQ(kcv.exit, 0) << kcv.err;
    EXPECT_EQ(kcv.out, std::string(shown) + "\n");

    Result enc = RunCli({"encrypt", "--passphrase-file", dir_ / "phrase", dir_ / "plain"});
    EXPECT_EQ(enc.exit, 0) << enc.err;
    EXPECT_TRUE(enc.out == ReferenceEncrypt(plain, set.keyMaterial));
    clrKeys(&set);
  }
}
