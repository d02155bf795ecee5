// Memory over many jobs: the real program opens the Encrypt file dialog from its menu, runs a
// small job to its completion box and closes the dialog, again and again. What one round leaves
// behind must not add up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tarnvel.h"
#include "crypt_enc.h"
#include <os2test.h>
#include "program_helpers.h"
#include "main_res.h"
#include "shell.h"
#include "testfiles.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARNVEL_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARNVEL_SANITIZER_HEAP 1
#endif
#ifdef TARNVEL_SANITIZER_HEAP
// The sanitizers' allocator interface (its header is not installed everywhere).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace shelltest;

namespace {

constexpr int kWarmUp = 20;
constexpr int kRounds = 200;
// What 200 rounds may add to the live heap: allocator and font caches settle, a kept window
// (about 330 KiB a round) would pass this after a few rounds.
constexpr long kHeapBound = 2L << 20;

// Bytes the program holds on the heap now (a sanitizer's allocator keeps its own count).
long LiveHeapBytes() {
#ifdef TARNVEL_SANITIZER_HEAP
  return long(__sanitizer_get_current_allocated_bytes());
#else
  struct mallinfo2 info = mallinfo2();
  return long(info.uordblks + info.hblkhd);
#endif
}

long ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

int EntriesOf(const char* dir) {
  int n = 0;
  if (DIR* d = opendir(dir)) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

struct Census {
  long heap = 0, resident = 0;
  int widgets = 0, threads = 0, files = 0;
};

// A destroyed window's widget (the driver clears its handle) that is not deleted yet.
bool WidgetsAwaitDeletion() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->property("os2.class").isValid() && !w->property("os2.hwnd").isValid()) return true;
  return false;
}

// Taken once the program is back in its message loop, where what the last round destroyed is
// deleted; the bounded wait lets a program that keeps it fail on the figures.
Census Take() {
  os2test::WaitFor([] { return !WidgetsAwaitDeletion(); }, 2000);
  Census c;
  os2test::OnGui([&] {
    c.heap = LiveHeapBytes();
    c.resident = ResidentBytes();
    c.widgets = int(QApplication::allWidgets().size());
  });
  c.threads = EntriesOf("/proc/self/task");
  c.files = EntriesOf("/proc/self/fd");
  return c;
}

std::string Os2Name(const std::string& path) {
  std::string name = "C:" + path;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// A command as the menu and the push buttons give it: posted to the window. (The test driver's
// clicks run Qt's event processing inside a handler of their own, as no user's click does; that
// would delete what the program leaves for later and hide it.)
void Command(HWND hwnd, USHORT id, USHORT source) {
  os2test::OnGui([=] { WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(source, TRUE)); });
}

// One round: File, Encrypt...; both names; Start; the job runs to its end; Cancel.
bool Round(HWND client, const std::string& source, const std::string& target) {
  Command(client, CMD_ENCRYPT, CMDSRC_MENU);
  HWND dlg = os2test::WaitForDialog(ENC_DIALOG);
  if (dlg == NULLHANDLE) return false;
  os2test::OnGui([&] {
    WinSetDlgItemText(dlg, ENC_SOURCE, source.c_str());
    WinSetDlgItemText(dlg, ENC_TARGET, target.c_str());
  });
  Command(dlg, ENC_START, CMDSRC_PUSHBUTTON);
  const bool ended = os2test::WaitFor([=] {
    CHAR status[32] = "";
    WinQueryDlgItemText(dlg, ENC_STATUS, sizeof(status), status);
    return strcmp(status, "Complete.") == 0 && WinIsWindowEnabled(WinWindowFromID(dlg, ENC_CANCEL));
  }, 20000);
  EXPECT_TRUE(ended) << "status " << os2test::Text(dlg, ENC_STATUS);
  Command(dlg, ENC_CANCEL, CMDSRC_PUSHBUTTON);
  return ended && os2test::WaitForDialogGone(dlg);
}

TEST(Memory, JobDialogRoundsKeepNothing) {
  ScratchDir dir;
  testfiles::WriteFile((dir.path() / "plain").string(), std::string(3 * 4096 + 17, 'p'));
  const std::string source = Os2Name((dir.path() / "plain").string());
  const std::string target = Os2Name((dir.path() / "cipher").string());
  const std::string targetPath = (dir.path() / "cipher").string();

  RunProgram([&](HWND frame) {
    os2test::OnGui([] {
      settings.informOnCompletion = 0;
      settings.removeIncomplete = 0;
      memset(&selectedKeys, 0, sizeof(selectedKeys));
      selectedKeys.valid = 1;
      for (int i = 0; i < 32; ++i) selectedKeys.keyMaterial[i] = BYTE(i * 7 + 1);
    });
    Census before;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
      if (i == kWarmUp) before = Take();
      unlink(targetPath.c_str());
      if (!Round(hwndClient, source, target)) {
        ADD_FAILURE() << "round " << i << " did not complete";
        break;
      }
    }
    const Census after = Take();
    const long grown = after.heap - before.heap;
    std::printf("over %d rounds: heap %+ld bytes (%+.1f KiB a round), resident %+ld KiB, widgets %d -> %d, "
                "threads %d -> %d, files %d -> %d\n",
                kRounds, grown, grown / 1024.0 / kRounds, (after.resident - before.resident) / 1024,
                before.widgets, after.widgets, before.threads, after.threads, before.files, after.files);
    EXPECT_LT(grown, kHeapBound) << "the heap grew by " << grown / kRounds << " bytes a round";
    EXPECT_EQ(after.widgets, before.widgets) << "widgets kept";
    // Qt's pool threads come and go, each with an event file, at most one per processor; a
    // worker or a file kept by every round would add 200.
    const int pool = QThread::idealThreadCount();
    EXPECT_LE(after.threads, before.threads + pool) << "threads kept";
    EXPECT_LE(after.files, before.files + pool) << "open files kept";
    Exit(frame, ExitBy::Menu);
  });
  EXPECT_EQ(std::filesystem::file_size(targetPath), 3 * 4096 + 17u);
}

}  // namespace
