// Dialog 300 shown the way every caller shows it, in a test process with its own message queue.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "tarnvel.h"
#include <os2test.h>

class KeyDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
  }
  static void TearDownTestSuite() {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }

  // Shows dialog 300 on set while steps() acts as the user. Whatever steps() leaves open after
  // closeMs is cancelled, so a failed step cannot hang the test.
  ULONG Show(KeySet* set, const std::function<void(HWND)>& steps, int closeMs = 2000) {
    ULONG result = DID_ERROR;
    os2test::RunScript(
        [&] {
          HWND dlg = os2test::WaitForDialog(300);
          ASSERT_NE(dlg, NULLHANDLE) << "dialog 300 did not open";
          steps(dlg);
          if (!os2test::WaitForDialogGone(dlg, closeMs)) {
            ADD_FAILURE() << "dialog still open after the steps";
            os2test::OnGui([&] { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); });
            os2test::WaitForDialogGone(dlg);
          }
        },
        [&] {
          cryptDll_GrkInit(set, hab_);
          HMODULE hmod = NULLHANDLE;
          if (DosQueryModuleHandle("Tarnvel.dll", &hmod) != NO_ERROR) return;
          result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, cryptGenRand_dllFunc, hmod, 300, nullptr);
        });
    return result;
  }

  static inline HAB hab_ = NULLHANDLE;
  static inline HMQ hmq_ = NULLHANDLE;
};
