// The Generate keys window and tarnvel-cli on the same pass phrases: the same key check value,
// and tarnvel-cli encrypts with the very key the window made.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cli_support.h"
#include "contracts/tarnvel.h"
#include "keys.h"
#include "os2test.h"

using namespace clitest;

namespace {

class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
  }
  static void TearDownTestSuite() {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }

  // Types the pass phrase into dialog 300 as a user does and presses Enter.
  KeySet MakeKeys(const std::string& passphrase) {
    KeySet set;
    clrKeys(&set);
    os2test::RunScript(
        [&] {
          HWND dlg = os2test::WaitForDialog(300);
          ASSERT_NE(dlg, NULLHANDLE) << "dialog 300 did not open";
          EXPECT_TRUE(os2test::Type(dlg, 305, passphrase));
          EXPECT_TRUE(os2test::PressKey(dlg, Qt::Key_Return));
          if (!os2test::WaitForDialogGone(dlg, 10000)) {
            ADD_FAILURE() << "dialog still open";
            os2test::OnGui([&] { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); });
            os2test::WaitForDialogGone(dlg);
          }
        },
        [&] {
          cryptDll_GrkInit(&set, hab_);
          HMODULE hmod = NULLHANDLE;
          if (DosQueryModuleHandle("Tarnvel.dll", &hmod) != NO_ERROR) return;
          WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, cryptGenRand_dllFunc, hmod, 300, nullptr);
        });
    return set;
  }

  static HAB hab_;
  static HMQ hmq_;
  TempDir dir_;
};

HAB Window::hab_ = NULLHANDLE;
HMQ Window::hmq_ = NULLHANDLE;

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

    WriteFile(dir_ / "phrase", passphrase + "\n");
    Result kcv = RunCli({"kcv", "--passphrase-file", dir_ / "phrase"});
    EXPECT_EQ(kcv.exit, 0) << kcv.err;
    EXPECT_EQ(kcv.out, std::string(shown) + "\n");

    Result enc = RunCli({"encrypt", "--passphrase-file", dir_ / "phrase", dir_ / "plain"});
    EXPECT_EQ(enc.exit, 0) << enc.err;
    EXPECT_TRUE(enc.out == ReferenceEncrypt(plain, set.keyMaterial));
    clrKeys(&set);
  }
}
