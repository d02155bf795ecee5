/* The job dialogs end to end under the offscreen platform: real dialogs,
 * real worker threads, real files, driven as a user would. */
#include <gtest/gtest.h>

#include <os2.h>

#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "crypt.h"
#include "tarnvel.h"
#include "crypt_dec.h"
#include "crypt_enc.h"
#include "jobdlg.h"
#include "transfer.h"
#include <os2test.h>
#include "globals.h"
#include "worker_support.h"
#include <sealed.h>

using namespace jobtest;

namespace {

const BYTE kSelectedKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const BYTE kDefaultKey[32] = {0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa,
                              0xab, 0xac, 0xad, 0xae, 0xaf, 0xb0, 0xb1, 0xb2, 0xb3, 0xb4, 0xb5,
                              0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xbb, 0xbc, 0xbd, 0xbe, 0xbf};

struct DialogIds {
  ULONG dialog, source, target, fileList, cancel, start, selectedKeys, oneTimeKeys, status, stop, bar, percent;
  PFNWP proc;
  const char* commencing;
  const char* cancelled;
  const char* completion;
};

const DialogIds kEncrypt = {ENC_DIALOG, ENC_SOURCE, ENC_TARGET, ENC_FILE_LIST, ENC_CANCEL, ENC_START,
                            ENC_SELECTED_KEYS, ENC_ONE_TIME_KEYS, ENC_STATUS, ENC_STOP, ENC_BAR, ENC_PERCENT,
                            EncryptDlgProc, "Commencing encryption", "Encryption cancelled", "FIle Encryption : "};
const DialogIds kDecrypt = {DEC_DIALOG, DEC_SOURCE, DEC_TARGET, DEC_FILE_LIST, DEC_CANCEL, DEC_START,
                            DEC_SELECTED_KEYS, DEC_ONE_TIME_KEYS, DEC_STATUS, DEC_STOP, DEC_BAR, DEC_PERCENT,
                            DecryptDlgProc, "Commencing decryption", "Decryption cancelled", "FIle Decryption : "};

void SetKeys(KeySet* set, const BYTE key[32])
{
  memset(set, 0, sizeof(*set));
  set->valid = 1;
  memcpy(set->keyMaterial, key, 32);
}

// A script that stops early (a failed ASSERT) leaves its modal windows open, and
// the driver cannot return past them: close whatever is left, innermost first.
struct CloseLeftovers {
  ~CloseLeftovers()
  {
    while (os2test::WaitForMessageBox(nullptr, 0)) {
      if (!os2test::AnswerMessageBox(MBID_NO) && !os2test::AnswerMessageBox(MBID_OK))
        break;
    }
    for (ULONG id : {300u, (ULONG)ENC_DIALOG, (ULONG)DEC_DIALOG}) {
      HWND hwnd = os2test::WaitForDialog(id, 0);
      if (hwnd == NULLHANDLE)
        continue;
      if (id != 300 && os2test::IsEnabled(hwnd, id + 14))  // Stop
        os2test::Click(hwnd, id + 14);
      os2test::OnGui([=] { WinDismissDlg(hwnd, DID_CANCEL); });
      os2test::WaitForDialogGone(hwnd);
      while (os2test::WaitForMessageBox(nullptr, 200))
        if (!os2test::AnswerMessageBox(MBID_OK))
          break;
    }
  }
};

// Runs a test's script with the clean-up above.
void Script(std::function<void()> body)
{
  os2test::RunScript([&] {
    CloseLeftovers guard;
    body();
  });
}

class JobDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    if (hab == NULLHANDLE) {
      hab = WinInitialize(0);
      WinCreateMsgQueue(hab, 0);
      kboxinit();
    }
    ASSERT_NE(hab, (HAB)NULLHANDLE);
  }

  void SetUp() override
  {
    memset(&settings, 0, sizeof(settings));
    // Default names point into the test's directory.
    std::string os2dir = Os2Name(dir_.path());
    ASSERT_GE(os2dir.size(), 3u);
    settings.drive[0] = os2dir[0];
    snprintf(settings.path, sizeof(settings.path), "%s", os2dir.c_str() + 2);
    strcpy(settings.extension, "TNV");
    settings.informOnCompletion = 0;
    settings.showProgress = 0;
    settings.removeIncomplete = 0;
    SetKeys(&selectedKeys, kSelectedKey);
    memset(&defaultKeys, 0, sizeof(defaultKeys));
    memset(&workingKeys, 0, sizeof(workingKeys));
  }

  // Opens the dialog from the GUI thread, as the main window does.
  static HWND Open(const DialogIds& d)
  {
    PFNWP proc = d.proc;
    ULONG id = d.dialog;
    os2test::PostToGui([proc, id] { WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, proc, NULLHANDLE, id, NULL); });
    HWND hwnd = os2test::WaitForDialog(d.dialog);
    EXPECT_NE(hwnd, (HWND)NULLHANDLE);
    return hwnd;
  }

  static void Close(HWND hwnd, const DialogIds& d)
  {
    EXPECT_TRUE(os2test::Click(hwnd, d.cancel));
    EXPECT_TRUE(os2test::WaitForDialogGone(hwnd));
  }

  // Empties a field as a user does: select all, Backspace.
  static bool Clear(HWND hwnd, ULONG id)
  {
    return os2test::Type(hwnd, id, "") && os2test::PressKey(hwnd, Qt::Key_Backspace);
  }

  static bool Idle(HWND hwnd, const DialogIds& d)
  {
    return os2test::WaitFor([=] {
      return WinIsWindowEnabled(WinWindowFromID(hwnd, d.cancel)) && !WinIsWindowEnabled(WinWindowFromID(hwnd, d.stop));
    }, 60000);
  }

  // Sets both names and starts the job.
  static void Start(HWND hwnd, const DialogIds& d, const std::string& source, const std::string& target)
  {
    EXPECT_TRUE(os2test::Type(hwnd, d.source, Os2Name(source)));
    EXPECT_TRUE(os2test::Type(hwnd, d.target, Os2Name(target)));
    EXPECT_TRUE(os2test::Click(hwnd, d.start));
  }

  // Waits until the job has started and the percentage has reached at least percent.
  static bool WaitPercent(HWND hwnd, const DialogIds& d, int percent)
  {
    return os2test::WaitFor([=] {
      CHAR text[16] = "";
      WinQueryDlgItemText(hwnd, d.percent, sizeof(text), text);
      return WinIsWindowEnabled(WinWindowFromID(hwnd, d.stop)) && atoi(text) >= percent && text[0] != ' ';
    }, 20000);
  }

  TempDir dir_;
};

TEST_F(JobDialog, OpenIdleWithDefaultNames)
{
  Script([&] {
    const std::string base = Os2Name(dir_.path());
    HWND enc = Open(kEncrypt);
    EXPECT_EQ(os2test::Text(enc, ENC_SOURCE), "");
    EXPECT_EQ(os2test::Text(enc, ENC_TARGET), base + "\\UNTITLED.TNV");
    EXPECT_TRUE(os2test::IsChecked(enc, ENC_SELECTED_KEYS));
    EXPECT_FALSE(os2test::IsChecked(enc, ENC_ONE_TIME_KEYS));
    EXPECT_FALSE(os2test::IsEnabled(enc, ENC_START));
    EXPECT_FALSE(os2test::IsEnabled(enc, ENC_STOP));
    EXPECT_TRUE(os2test::IsEnabled(enc, ENC_CANCEL));
    EXPECT_EQ(os2test::Text(enc, ENC_STATUS), "Inactive");
    EXPECT_EQ(os2test::FocusedId(enc), (ULONG)ENC_SOURCE);
    EXPECT_TRUE(os2test::Screenshot(enc, "encrypt_idle"));
    Close(enc, kEncrypt);

    HWND dec = Open(kDecrypt);
    EXPECT_EQ(os2test::Text(dec, DEC_SOURCE), base + "\\UNTITLED.TNV");
    EXPECT_EQ(os2test::Text(dec, DEC_TARGET), base + "\\Decrypt");
    EXPECT_TRUE(os2test::IsEnabled(dec, DEC_START));
    EXPECT_FALSE(os2test::IsEnabled(dec, DEC_STOP));
    EXPECT_EQ(os2test::FocusedId(dec), (ULONG)DEC_SOURCE);
    EXPECT_TRUE(os2test::Screenshot(dec, "decrypt_idle"));
    Close(dec, kDecrypt);
  });
}

TEST_F(JobDialog, NameRuleAndNameLimit)
{
  Script([&] {
    HWND enc = Open(kEncrypt);
    EXPECT_TRUE(os2test::Type(enc, ENC_SOURCE, "a"));
    EXPECT_TRUE(os2test::IsEnabled(enc, ENC_START));
    EXPECT_TRUE(Clear(enc, ENC_TARGET));
    EXPECT_FALSE(os2test::IsEnabled(enc, ENC_START));
    EXPECT_TRUE(os2test::Type(enc, ENC_TARGET, "b"));
    EXPECT_TRUE(os2test::IsEnabled(enc, ENC_START));
    EXPECT_TRUE(Clear(enc, ENC_SOURCE));
    EXPECT_FALSE(os2test::IsEnabled(enc, ENC_START));

    // 100 bytes are taken whole; the 101st is refused.
    const std::string hundred(100, 'n');
    EXPECT_TRUE(os2test::Type(enc, ENC_SOURCE, hundred + "x"));
    EXPECT_EQ(os2test::Text(enc, ENC_SOURCE), hundred);
    EXPECT_TRUE(os2test::Type(enc, ENC_TARGET, std::string(120, 't')));
    EXPECT_EQ(os2test::Text(enc, ENC_TARGET), std::string(100, 't'));
    Close(enc, kEncrypt);

    HWND dec = Open(kDecrypt);
    EXPECT_TRUE(Clear(dec, DEC_TARGET));
    EXPECT_FALSE(os2test::IsEnabled(dec, DEC_START));
    EXPECT_TRUE(os2test::Type(dec, DEC_TARGET, "x"));
    EXPECT_TRUE(os2test::IsEnabled(dec, DEC_START));
    Close(dec, kDecrypt);
  });
}

// Encrypt then decrypt through both dialogs; the completion box; the finished state.
TEST_F(JobDialog, EncryptThenDecryptRoundTrip)
{
  const std::string plain = PatternBytes(1000003, 11);
  WriteFile(dir_.file("plain"), plain);
  settings.informOnCompletion = 1;
  settings.showProgress = 1;
  Script([&] {
    HWND enc = Open(kEncrypt);
    Start(enc, kEncrypt, dir_.file("plain"), dir_.file("cipher"));
    os2test::MessageBoxInfo box;
    ASSERT_TRUE(os2test::WaitForMessageBox(&box, 60000));
    EXPECT_EQ(box.text, "FIle Encryption : Complete");
    EXPECT_EQ(box.title, "Completion status");
    EXPECT_EQ(box.style, (ULONG)(MB_OK | MB_WARNING));
    EXPECT_EQ(box.owner, enc);
    EXPECT_TRUE(os2test::Screenshot(NULLHANDLE, "encrypt_completion_box"));
    EXPECT_TRUE(os2test::AnswerMessageBox(MBID_OK));
    EXPECT_TRUE(Idle(enc, kEncrypt));
    EXPECT_EQ(os2test::Text(enc, ENC_STATUS), "Complete.");
    EXPECT_EQ(os2test::Text(enc, ENC_PERCENT), "100");
    EXPECT_TRUE(os2test::IsEnabled(enc, ENC_START));
    EXPECT_TRUE(os2test::IsEnabled(enc, ENC_FILE_LIST));
    EXPECT_TRUE(os2test::Screenshot(enc, "encrypt_finished"));
    Close(enc, kEncrypt);

    HWND dec = Open(kDecrypt);
    Start(dec, kDecrypt, dir_.file("cipher"), dir_.file("back"));
    ASSERT_TRUE(os2test::WaitForMessageBox(&box, 60000));
    EXPECT_EQ(box.text, "FIle Decryption : Complete");
    EXPECT_TRUE(os2test::AnswerMessageBox(MBID_OK));
    EXPECT_TRUE(Idle(dec, kDecrypt));
    EXPECT_EQ(os2test::Text(dec, DEC_STATUS), "Complete.");
    EXPECT_TRUE(os2test::Screenshot(dec, "decrypt_finished"));
    Close(dec, kDecrypt);
  });
  EXPECT_TRUE(ReadFile(dir_.file("cipher")) == ReferenceEncrypt(plain, kSelectedKey));
  EXPECT_TRUE(ReadFile(dir_.file("back")) == plain);
}

TEST_F(JobDialog, OverwriteQuestion)
{
  WriteFile(dir_.file("plain"), PatternBytes(5000, 12));
  WriteFile(dir_.file("target"), "keep me");
  Script([&] {
    HWND enc = Open(kEncrypt);
    Start(enc, kEncrypt, dir_.file("plain"), dir_.file("target"));
    os2test::MessageBoxInfo box;
    ASSERT_TRUE(os2test::WaitForMessageBox(&box));
    EXPECT_EQ(box.text, "File already exists.  Overwrite it\n\n" + Os2Name(dir_.file("target")));
    EXPECT_TRUE(os2test::Screenshot(NULLHANDLE, "encrypt_overwrite_question"));
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.style, (ULONG)(MB_YESNO | MB_WARNING));
    EXPECT_EQ(box.owner, enc);
    EXPECT_TRUE(os2test::AnswerMessageBox(MBID_NO));
    // Nothing started: the buttons as they were, the status untouched.
    EXPECT_TRUE(os2test::IsEnabled(enc, ENC_START));
    EXPECT_TRUE(os2test::IsEnabled(enc, ENC_CANCEL));
    EXPECT_FALSE(os2test::IsEnabled(enc, ENC_STOP));
    EXPECT_EQ(os2test::Text(enc, ENC_STATUS), "Inactive");
    EXPECT_EQ(ReadFile(dir_.file("target")), "keep me");

    EXPECT_TRUE(os2test::Click(enc, ENC_START));
    ASSERT_TRUE(os2test::WaitForMessageBox(&box));
    EXPECT_TRUE(os2test::AnswerMessageBox(MBID_YES));
    EXPECT_TRUE(os2test::WaitFor([=] {
      CHAR text[32] = "";
      WinQueryDlgItemText(enc, ENC_STATUS, sizeof(text), text);
      return strcmp(text, "Complete.") == 0 && WinIsWindowEnabled(WinWindowFromID(enc, ENC_CANCEL));
    }, 30000));
    Close(enc, kEncrypt);
  });
  EXPECT_EQ(FileSize(dir_.file("target")), 5000);
}

// A target that is the source under any of its names is refused before any question,
// naming the target; nothing starts and the source stays as it was.
TEST_F(JobDialog, TargetThatIsTheSourceIsToldFirst)
{
  const std::string plain = PatternBytes(5000, 13);
  WriteFile(dir_.file("plain"), plain);
  ASSERT_EQ(link(dir_.file("plain").c_str(), dir_.file("hardlink").c_str()), 0);
  ASSERT_EQ(symlink("plain", dir_.file("symlink").c_str()), 0);
  Script([&] {
    for (const bool decrypt : {false, true}) {
      const DialogIds& d = decrypt ? kDecrypt : kEncrypt;
      HWND dlg = Open(d);
      for (const char* alias : {"plain", "hardlink", "symlink"}) {
        SCOPED_TRACE(std::string(alias) + (decrypt ? " decrypt" : " encrypt"));
        Start(dlg, d, dir_.file("plain"), dir_.file(alias));
        os2test::MessageBoxInfo box;
        ASSERT_TRUE(os2test::WaitForMessageBox(&box));
        EXPECT_EQ(box.text, std::string(decrypt ? "The decrypted file cannot replace the file to decrypt."
                                                : "The encrypted file cannot replace the file to encrypt.") +
                                " Choose another name for it.\n\n" + Os2Name(dir_.file(alias)));
        EXPECT_EQ(box.style, (ULONG)(MB_OK | MB_WARNING));
        EXPECT_TRUE(os2test::AnswerMessageBox(MBID_OK));
        EXPECT_TRUE(Idle(dlg, d));
        EXPECT_EQ(os2test::Text(dlg, d.status), "Inactive");
      }
      Close(dlg, d);
    }
  });
  EXPECT_TRUE(ReadFile(dir_.file("plain")) == plain);
}

// Esc and Close never end a dialog; Cancel only when idle; a job stopped with
// and without removal; a second job in the same dialog and one in the other dialog stop too.
TEST_F(JobDialog, StopCancelEscAndClose)
{
  MakeSparseFile(dir_.file("big"), 64LL << 30);
  settings.informOnCompletion = 1;
  Script([&] {
    for (const DialogIds* d : {&kEncrypt, &kDecrypt}) {
      HWND hwnd = Open(*d);
      EXPECT_TRUE(os2test::PressKey(hwnd, Qt::Key_Escape));
      os2test::OnGui([=] { WinSendMsg(hwnd, WM_CLOSE, MPVOID, MPVOID); });
      EXPECT_TRUE(os2test::WaitForDialog(d->dialog, 500) == hwnd) << "Esc or Close ended an idle dialog";

      for (LONG remove : {1, 0}) {
        SCOPED_TRACE(remove);
        settings.removeIncomplete = remove;
        const std::string target = dir_.file(std::string(remove ? "removed" : "kept") + (d == &kEncrypt ? ".enc" : ".dec"));
        Start(hwnd, *d, dir_.file("big"), target);
        ASSERT_TRUE(WaitPercent(hwnd, *d, 0))
            << "status " << os2test::Text(hwnd, d->status) << ", start " << os2test::IsEnabled(hwnd, d->start);
        EXPECT_FALSE(os2test::IsEnabled(hwnd, d->start));
        EXPECT_FALSE(os2test::IsEnabled(hwnd, d->cancel));
        EXPECT_FALSE(os2test::IsEnabled(hwnd, d->fileList));
        EXPECT_TRUE(os2test::IsEnabled(hwnd, d->stop));
        // Editing a name while the job runs leaves Start disabled.
        EXPECT_TRUE(os2test::Type(hwnd, d->source, "edited while running"));
        EXPECT_FALSE(os2test::IsEnabled(hwnd, d->start));
        if (remove == 1) {
          EXPECT_TRUE(os2test::Screenshot(hwnd, d == &kEncrypt ? "encrypt_mid_job" : "decrypt_mid_job"));
        }
        // Neither Esc, Close nor the Cancel command end a running dialog.
        EXPECT_TRUE(os2test::PressKey(hwnd, Qt::Key_Escape));
        os2test::OnGui([=] {
          WinSendMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
          WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(d->cancel), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        });
        EXPECT_TRUE(os2test::WaitForDialog(d->dialog, 500) == hwnd);

        EXPECT_TRUE(os2test::Click(hwnd, d->stop));
        os2test::MessageBoxInfo box;
        ASSERT_TRUE(os2test::WaitForMessageBox(&box, 20000));
        EXPECT_EQ(box.text, std::string(d->completion) + "Incomplete");
        EXPECT_TRUE(os2test::AnswerMessageBox(MBID_OK));
        EXPECT_TRUE(Idle(hwnd, *d));
        EXPECT_EQ(os2test::Text(hwnd, d->status), d->cancelled);
        EXPECT_EQ(FileExists(target), remove == 0);
        if (remove == 0) {
          EXPECT_GT(FileSize(target), 0);
          EXPECT_EQ(FileSize(target) % 4096, 0);
        }
      }
      Close(hwnd, *d);
    }
  });
}

// A job that fails shows the worker's text in a warning box owned by the dialog,
// returns to idle with a status that says so and deletes nothing, whatever
// removeIncomplete says. "No" to the overwrite question then leaves that status.
TEST_F(JobDialog, FailureShowsTheErrorAndKeepsTheOutput)
{
  const std::string plain = PatternBytes(3 * 4096, 15);
  WriteFile(dir_.file("plain"), plain);
  settings.removeIncomplete = 1;
  settings.informOnCompletion = 1;
  const struct {
    const char* what;
    std::string source, target;
    ULONG readFault;  // the nth DosRead fails, 0: none
    const char* text;
    char named;       // the file the reason is about: 's'ource or 't'arget
  } cases[] = {
      {"open", dir_.file("absent"), dir_.file("out"), 0, "Unable to open file to encrypt. rc = 110", 's'},
      {"create", dir_.file("plain"), dir_.file("nodir/out"), 0, "Unable to create encrypted file. rc = 3", 't'},
      // The second read fails: one chunk stays in the output.
      {"read", dir_.file("plain"), dir_.file("out"), 2, "Unable to read source. rc = 30", 's'},
  };
  Script([&] {
    HWND enc = Open(kEncrypt);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.readFault) {
        ASSERT_EQ(LxSetFault("DosRead", c.readFault, ERROR_READ_FAULT), (APIRET)NO_ERROR);
      }
      Start(enc, kEncrypt, c.source, c.target);
      os2test::MessageBoxInfo box;
      ASSERT_TRUE(os2test::WaitForMessageBox(&box, 20000));
      // The system's text, then the file's name and the reason below it.
      EXPECT_EQ(box.text.substr(0, box.text.find('\n')), c.text);
      EXPECT_NE(box.text.find("\n\n"), std::string::npos) << box.text;
      EXPECT_NE(box.text.find(c.named == 's' ? Os2Name(c.source) : Os2Name(c.target)), std::string::npos)
          << box.text;
      if (c.readFault) {
        EXPECT_TRUE(os2test::Screenshot(NULLHANDLE, "encrypt_failure_box"));
      }
      EXPECT_EQ(box.title, "Error");
      EXPECT_EQ(box.style, (ULONG)(MB_OK | MB_WARNING));
      EXPECT_EQ(box.owner, enc);
      EXPECT_TRUE(os2test::AnswerMessageBox(MBID_OK));
      EXPECT_TRUE(Idle(enc, kEncrypt));
      EXPECT_TRUE(os2test::IsEnabled(enc, ENC_START));
      EXPECT_EQ(os2test::Text(enc, ENC_STATUS), "Failed.");
    }
    EXPECT_TRUE(os2test::Screenshot(enc, "encrypt_failed"));

    Start(enc, kEncrypt, dir_.file("plain"), dir_.file("out"));
    ASSERT_TRUE(os2test::WaitForMessageBox(nullptr));
    EXPECT_TRUE(os2test::AnswerMessageBox(MBID_NO));
    EXPECT_EQ(os2test::Text(enc, ENC_STATUS), "Failed.");
    Close(enc, kEncrypt);
  });
  LxClearFaults();
  EXPECT_TRUE(ReadFile(dir_.file("out")) == ReferenceEncrypt(plain.substr(0, 4096), kSelectedKey));
}

// Stop with removal when the target name is a symbolic link: the data the job wrote goes
// with the file it went to, the link stays; a FIFO behind a link is never removed.
TEST_F(JobDialog, StopRemovesTheFileBehindALinkAndKeepsTheLink)
{
  MakeSparseFile(dir_.file("big"), 64LL << 30);
  ASSERT_EQ(mkdir(dir_.file("elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(dir_.file("elsewhere/fifo").c_str(), 0600), 0);
  settings.removeIncomplete = 1;
  const struct {
    const char* link;
    const char* pointsTo;  // relative to the link
    bool removed;          // the file behind the link is gone afterwards
  } cases[] = {{"to_file.tnv", "elsewhere/real.tnv", true}, {"to_fifo.tnv", "elsewhere/fifo", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    ASSERT_EQ(symlink(c.pointsTo, dir_.file(c.link).c_str()), 0);
    // A FIFO takes a writer only while it has a reader: drain it until the job closes it.
    int reader = -1;
    std::thread drain;
    if (!c.removed) {
      reader = open(dir_.file(c.pointsTo).c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
      drain = std::thread([reader] {
        char buffer[65536];
        struct pollfd pfd = {reader, POLLIN, 0};
        bool written = false;
        while (poll(&pfd, 1, -1) > 0) {
          ssize_t n = read(reader, buffer, sizeof(buffer));
          if (n > 0)
            written = true;
          else if (n == 0 && written)
            break;  // the writer has closed
        }
      });
    }
    Script([&] {
      HWND enc = Open(kEncrypt);
      Start(enc, kEncrypt, dir_.file("big"), dir_.file(c.link));
      if (!c.removed) {  // the FIFO exists: the overwrite question comes first
        ASSERT_TRUE(os2test::WaitForMessageBox(nullptr));
        EXPECT_TRUE(os2test::AnswerMessageBox(MBID_YES));
      }
      ASSERT_TRUE(WaitPercent(enc, kEncrypt, 0)) << os2test::Text(enc, ENC_STATUS);
      EXPECT_TRUE(os2test::Click(enc, ENC_STOP));
      EXPECT_TRUE(Idle(enc, kEncrypt));
      EXPECT_EQ(os2test::Text(enc, ENC_STATUS), "Encryption cancelled");
      Close(enc, kEncrypt);
    });
    if (drain.joinable())
      drain.join();
    if (reader >= 0)
      close(reader);
    struct stat st;
    EXPECT_EQ(lstat(dir_.file(c.link).c_str(), &st), 0) << "the link stays";
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(lstat(dir_.file(c.pointsTo).c_str(), &st) != 0, c.removed);
  }
}

// Stop pressed after the worker completed the file but before the dialog saw
// it: the target is whole and stays.
TEST_F(JobDialog, StopAfterCompletionKeepsTheTarget)
{
  WriteFile(dir_.file("plain"), PatternBytes(3 * 4096, 13));
  settings.removeIncomplete = 1;
  Script([&] {
    HWND enc = Open(kEncrypt);
    EXPECT_TRUE(os2test::Type(enc, ENC_SOURCE, Os2Name(dir_.file("plain"))));
    EXPECT_TRUE(os2test::Type(enc, ENC_TARGET, Os2Name(dir_.file("cipher"))));
    // One step on the GUI thread: start, let the worker finish unseen, stop. The wait is
    // bounded so a worker that never completes fails the test instead of hanging the GUI.
    bool completed = false;
    os2test::OnGui([=, &completed] {
      WinSendMsg(enc, WM_COMMAND, MPFROMSHORT(ENC_START), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      WinSendMsg(enc, WM_JOB_STARTED, MPVOID, MPVOID);
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!(completed = __atomic_load_n(&transferJob.targetState, __ATOMIC_ACQUIRE) == TARGET_COMPLETE) &&
             std::chrono::steady_clock::now() < limit)
        DosSleep(1);
      WinSendMsg(enc, WM_COMMAND, MPFROMSHORT(ENC_STOP), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    EXPECT_TRUE(completed) << "the worker did not complete the 3 chunks within 30 s";
    EXPECT_TRUE(Idle(enc, kEncrypt));
    Close(enc, kEncrypt);
  });
  EXPECT_EQ(FileSize(dir_.file("cipher")), 3 * 4096);
}

TEST_F(JobDialog, KeyChoice)
{
  const std::string plain = PatternBytes(9000, 14);
  WriteFile(dir_.file("plain"), plain);
  Script([&] {
    HWND enc = Open(kEncrypt);
    auto runTo = [&](const std::string& name) {
      Start(enc, kEncrypt, dir_.file("plain"), dir_.file(name));
      EXPECT_TRUE(os2test::WaitFor([=] {
        CHAR text[32] = "";
        WinQueryDlgItemText(enc, ENC_STATUS, sizeof(text), text);
        return strcmp(text, "Complete.") == 0 && WinIsWindowEnabled(WinWindowFromID(enc, ENC_CANCEL));
      }, 30000));
    };
    // selectedKeys wins over defaultKeys; without it, defaultKeys serve.
    SetKeys(&defaultKeys, kDefaultKey);
    runTo("selected");
    EXPECT_EQ(os2test::WaitForDialog(300, 200), (HWND)NULLHANDLE) << "no key dialog with selected keys";
    selectedKeys.valid = 0;
    runTo("default");

    // No keys at all: refused with a message, no worker.
    memset(&defaultKeys, 0, sizeof(defaultKeys));
    Start(enc, kEncrypt, dir_.file("plain"), dir_.file("nokeys"));
    os2test::MessageBoxInfo box;
    ASSERT_TRUE(os2test::WaitForMessageBox(&box));
    EXPECT_EQ(box.text, "No keys are selected. Generate keys first, or choose One time keys.");
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.style, (ULONG)(MB_OK | MB_WARNING));
    EXPECT_TRUE(os2test::AnswerMessageBox(MBID_OK));
    EXPECT_TRUE(os2test::IsEnabled(enc, ENC_START));
    EXPECT_FALSE(os2test::IsEnabled(enc, ENC_STOP));
    EXPECT_EQ(os2test::Text(enc, ENC_STATUS), "Complete.");
    EXPECT_FALSE(FileExists(dir_.file("nokeys")));

    // One time keys: dialog 300, owned by the job dialog, before the worker starts.
    EXPECT_TRUE(os2test::Click(enc, ENC_ONE_TIME_KEYS));
    EXPECT_TRUE(os2test::Click(enc, ENC_START));
    HWND keys = os2test::WaitForDialog(300);
    ASSERT_NE(keys, (HWND)NULLHANDLE);
    EXPECT_EQ(os2test::OnGuiValue<HWND>([=] { return WinQueryWindow(keys, QW_OWNER); }), enc);
    EXPECT_FALSE(FileExists(dir_.file("nokeys")));
    EXPECT_TRUE(os2test::Type(keys, 305, "a pass phrase typed by the test"));
    EXPECT_TRUE(os2test::Click(keys, 315));
    EXPECT_TRUE(os2test::WaitForDialogGone(keys));
    EXPECT_TRUE(os2test::WaitFor([=] {
      CHAR text[32] = "";
      WinQueryDlgItemText(enc, ENC_STATUS, sizeof(text), text);
      return strcmp(text, "Complete.") == 0 && WinIsWindowEnabled(WinWindowFromID(enc, ENC_CANCEL));
    }, 30000));
    Close(enc, kEncrypt);
  });
  EXPECT_TRUE(ReadFile(dir_.file("selected")) == ReferenceEncrypt(plain, kSelectedKey));
  EXPECT_TRUE(ReadFile(dir_.file("default")) == ReferenceEncrypt(plain, kDefaultKey));
  EXPECT_EQ(FileSize(dir_.file("nokeys")), 9000);
  EXPECT_FALSE(ReadFile(dir_.file("nokeys")) == ReferenceEncrypt(plain, kSelectedKey));
  EXPECT_EQ(workingKeys.valid, 1u);
}

// The bar's filled part ends where the percentage says, one pixel short where
// the double product falls just below a whole number.
TEST_F(JobDialog, ProgressFillEdge)
{
  struct Case {
    LONG width;
    ULONG percent;
    LONG edge;
  } cases[] = {{231, 50, 114}, {231, 100, 229}, {300, 50, 149}, {300, 100, 299}};
  WriteFile(dir_.file("plain"), "x");
  WriteFile(dir_.file("exists"), "y");
  const std::string shots = getenv("TARNVEL_SCREENSHOTS");
  Script([&] {
    for (LONG width : {231, 300}) {
      SCOPED_TRACE("width " + std::to_string(width));
      HWND enc = Open(kEncrypt);
      HWND bar = os2test::OnGuiValue<HWND>([=] { return WinWindowFromID(enc, ENC_BAR); });
      os2test::OnGui([=] {
        SWP swp;
        WinQueryWindowPos(bar, &swp);
        WinSetWindowPos(bar, NULLHANDLE, swp.x, swp.y, width, swp.cy, SWP_SIZE);
      });
      // A Start that ends at the overwrite question leaves the bar empty, at its new width.
      Start(enc, kEncrypt, dir_.file("plain"), dir_.file("exists"));
      ASSERT_TRUE(os2test::WaitForMessageBox(nullptr));
      EXPECT_TRUE(os2test::AnswerMessageBox(MBID_NO));
      ASSERT_TRUE(os2test::Screenshot(bar, "encrypt_bar_" + std::to_string(width) + "_empty"));
      QImage empty(QString::fromStdString(shots + "/encrypt_bar_" + std::to_string(width) + "_empty.png"));
      for (const Case& c : cases) {
        if (c.width != width)
          continue;
        SCOPED_TRACE("at " + std::to_string(c.percent));
        os2test::OnGui([=] { WinSendMsg(enc, WM_JOB_PROGRESS, MPFROMLONG(c.percent), MPVOID); });
        const std::string name = "encrypt_bar_" + std::to_string(c.width) + "_" + std::to_string(c.percent);
        ASSERT_TRUE(os2test::Screenshot(bar, name));
        QImage image(QString::fromStdString(shots + "/" + name + ".png"));
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), c.width);
        const int row = image.height() / 2;
        EXPECT_EQ(os2test::Text(enc, ENC_PERCENT), std::to_string(c.percent));
        // Columns 1 .. edge-1 are filled, column edge keeps what the empty bar drew there.
        EXPECT_NE(image.pixel(1, row), empty.pixel(1, row));
        EXPECT_EQ(image.pixel(c.edge - 1, row), image.pixel(1, row));
        EXPECT_EQ(image.pixel(c.edge, row), empty.pixel(c.edge, row));
        EXPECT_NE(image.pixel(c.edge, row), image.pixel(1, row));
      }
      // The bar survives a repaint of the whole dialog.
      os2test::OnGui([=] {
        WinInvalidateRect(enc, NULL, TRUE);
        WinUpdateWindow(enc);
      });
      const std::string last = "encrypt_bar_" + std::to_string(width) + "_100";
      ASSERT_TRUE(os2test::Screenshot(bar, last + "_repainted"));
      EXPECT_TRUE(QImage(QString::fromStdString(shots + "/" + last + ".png")) ==
                  QImage(QString::fromStdString(shots + "/" + last + "_repainted.png")));
      // Start clears the bar; the percentage it showed before is drawn again, not taken as shown.
      Start(enc, kEncrypt, dir_.file("plain"), dir_.file("exists"));
      ASSERT_TRUE(os2test::WaitForMessageBox(nullptr));
      EXPECT_TRUE(os2test::AnswerMessageBox(MBID_NO));
      ASSERT_TRUE(os2test::Screenshot(bar, last + "_cleared"));
      EXPECT_TRUE(empty == QImage(QString::fromStdString(shots + "/" + last + "_cleared.png")));
      os2test::OnGui([=] { WinSendMsg(enc, WM_JOB_PROGRESS, MPFROMLONG(100), MPVOID); });
      ASSERT_TRUE(os2test::Screenshot(bar, last + "_again"));
      EXPECT_TRUE(QImage(QString::fromStdString(shots + "/" + last + ".png")) ==
                  QImage(QString::fromStdString(shots + "/" + last + "_again.png")));
      Close(enc, kEncrypt);
    }
  });
}

// A file-dialog name of 101 bytes is refused whole; one of 100 bytes is taken.
TEST_F(JobDialog, FileListNameLimit)
{
  const std::string base = Os2Name(dir_.path());
  ASSERT_LT(base.size() + 2, 100u);
  const std::string name100 = std::string(100 - base.size() - 1, 'f');
  const std::string name101 = name100 + "g";
  WriteFile(dir_.file(name100), "x");
  WriteFile(dir_.file(name101), "x");
  Script([&] {
    HWND enc = Open(kEncrypt);
    EXPECT_TRUE(os2test::Click(enc, ENC_FILE_LIST));
    ASSERT_TRUE(os2test::WaitForFileDialog());
    EXPECT_TRUE(os2test::AnswerFileDialog(dir_.file(name100)));
    EXPECT_TRUE(os2test::WaitFor([=] { return WinQueryWindowTextLength(WinWindowFromID(enc, ENC_SOURCE)) == 100; }));
    EXPECT_EQ(os2test::Text(enc, ENC_SOURCE), base + "\\" + name100);
    EXPECT_TRUE(os2test::IsEnabled(enc, ENC_START));

    EXPECT_TRUE(os2test::Click(enc, ENC_FILE_LIST));
    ASSERT_TRUE(os2test::WaitForFileDialog());
    EXPECT_TRUE(os2test::AnswerFileDialog(dir_.file(name101)));
    os2test::MessageBoxInfo box;
    ASSERT_TRUE(os2test::WaitForMessageBox(&box));
    EXPECT_NE(box.text.find("100"), std::string::npos) << box.text;
    EXPECT_EQ(box.owner, enc);
    EXPECT_TRUE(os2test::AnswerMessageBox(MBID_OK));
    EXPECT_EQ(os2test::Text(enc, ENC_SOURCE), base + "\\" + name100);
    EXPECT_EQ(std::string(transferJob.sourceName), base + "\\" + name100);

    EXPECT_TRUE(os2test::Click(enc, ENC_FILE_LIST));
    ASSERT_TRUE(os2test::WaitForFileDialog());
    EXPECT_TRUE(os2test::AnswerFileDialog(""));
    EXPECT_EQ(os2test::Text(enc, ENC_SOURCE), base + "\\" + name100);
    Close(enc, kEncrypt);
  });
}

// A sealed file, as tarnvel-cli encrypt --sealed writes it, through the format's library.
std::string SealedFile(const std::string& plain, const BYTE* key)
{
  std::string file(sealed::kHeaderBytes, '\0');
  std::unique_ptr<sealed::FileKeys> keys;
  EXPECT_EQ(sealed::FileKeys::Create(key, sealed::Layout{}, (unsigned char*)file.data(), &keys), sealed::Status::kOk);
  sealed::RecordCipher cipher(*keys);
  for (size_t at = 0, index = 0;; at += 65536, index++) {
    const size_t n = std::min<size_t>(65536, plain.size() - at);
    std::string out(n + sealed::kTagBytes, '\0');
    cipher.seal(index, at + n == plain.size(), (const unsigned char*)plain.data() + at, n, (unsigned char*)out.data());
    file += out;
    if (at + n == plain.size())
      return file;
  }
}

// The Decrypt dialog opens sealed files in the same job; a wrong key or damage shows in the
// failure box, and nothing of the output is kept.
TEST_F(JobDialog, DecryptsSealedFilesAndTellsAWrongKeyOrDamage)
{
  const std::string plain = PatternBytes(3 * 65536 + 7, 21);
  std::string damaged = SealedFile(plain, kSelectedKey);
  damaged[80 + 65544 + 3] ^= 0x01;
  WriteFile(dir_.file("sealed"), SealedFile(plain, kSelectedKey));
  WriteFile(dir_.file("damaged"), damaged);
  WriteFile(dir_.file("other"), SealedFile(plain, kDefaultKey));
  settings.informOnCompletion = 1;
  settings.showProgress = 1;
  Script([&] {
    HWND dec = Open(kDecrypt);
    Start(dec, kDecrypt, dir_.file("sealed"), dir_.file("back"));
    os2test::MessageBoxInfo box;
    ASSERT_TRUE(os2test::WaitForMessageBox(&box, 60000));
    EXPECT_EQ(box.text, "FIle Decryption : Complete");
    EXPECT_TRUE(os2test::AnswerMessageBox(MBID_OK));
    EXPECT_TRUE(Idle(dec, kDecrypt));
    EXPECT_EQ(os2test::Text(dec, DEC_PERCENT), "100");
    const struct {
      const char* source;
      const char* text;
    } failures[] = {
        {"damaged", "Unable to decrypt: record 1: damaged: its tag does not match (changed, moved or from another "
                    "file)."},
        {"other", "Unable to decrypt: wrong pass phrase or key, or not this file's keys."},
    };
    for (const auto& f : failures) {
      SCOPED_TRACE(f.source);
      Start(dec, kDecrypt, dir_.file(f.source), dir_.file("out"));
      ASSERT_TRUE(os2test::WaitForMessageBox(&box, 60000));
      EXPECT_EQ(box.text.substr(0, box.text.find('\n')), f.text);
      EXPECT_NE(box.text.find(Os2Name(dir_.file(f.source))), std::string::npos) << box.text;
      EXPECT_EQ(box.title, "Error");
      if (f.source[0] == 'd') {
        EXPECT_TRUE(os2test::Screenshot(NULLHANDLE, "decrypt_sealed_damaged_box"));
      }
      EXPECT_TRUE(os2test::AnswerMessageBox(MBID_OK));
      EXPECT_TRUE(Idle(dec, kDecrypt));
      EXPECT_EQ(os2test::Text(dec, DEC_STATUS), "Failed.");
    }
    Close(dec, kDecrypt);
  });
  EXPECT_TRUE(ReadFile(dir_.file("back")) == plain);
  EXPECT_FALSE(FileExists(dir_.file("out")));
}

}  // namespace
