// The second process of the Control Program tests.
//   open NAME MODE       DosOpen(NAME) with open mode MODE (hex), existing file; exit code = rc
//   hold NAME MODE       the same, prints "ready <rc>", holds the file until stdin closes
//   sem                  creates "\SEM32\stopFlag", prints "ready <rc>", holds it until stdin closes
//   read3 NAME           reads NAME three times a byte, prints the three return codes
//   endsignals           watches for requests to end, prints "ready <rc>"; when the first comes
//                        prints "posted <rc>", then holds until stdin closes
//   latethread           a thread left running when main returns posts and waits on an event
//                        semaphore and ends while the process ends; prints "thread <rc> <rc>",
//                        then DosWaitThread's answers while it runs and once it has ended
#include <os2.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

APIRET OpenExisting(const char* name, ULONG mode, HFILE* hf) {
  ULONG action = 0;
  return DosOpen(name, hf, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW, mode,
                 nullptr);
}

void WaitForStdinClosed() {
  char c;
  while (read(0, &c, 1) > 0) {
  }
}

// A thread still at work when main returns, as the program's signal watcher is. The handler
// that lets it go is registered before the layer's first call, so it runs after every static
// destructor of the layer.
int toLateThread[2], fromLateThread[2];
HEV lateHev;
TID lateTid;

VOID APIENTRY LateThread(ULONG) {
  char c;
  if (read(toLateThread[0], &c, 1) != 1) return;
  const APIRET post = DosPostEventSem(lateHev);
  const APIRET wait = DosWaitEventSem(lateHev, SEM_IMMEDIATE_RETURN);
  std::printf("thread %lu %lu\n", static_cast<unsigned long>(post), static_cast<unsigned long>(wait));
  std::fflush(stdout);
  if (write(fromLateThread[1], "x", 1) != 1 || read(toLateThread[0], &c, 1) != 1) return;
  DosExit(EXIT_THREAD, 0);
}

void ReleaseLateThread() {
  char c = 'x';
  if (write(toLateThread[1], &c, 1) != 1 || read(fromLateThread[0], &c, 1) != 1) return;
  std::printf("running %lu\n", static_cast<unsigned long>(DosWaitThread(&lateTid, DCWW_NOWAIT)));
  if (write(toLateThread[1], &c, 1) != 1) return;
  APIRET rc;
  while ((rc = DosWaitThread(&lateTid, DCWW_NOWAIT)) == ERROR_THREAD_NOT_TERMINATED) DosSleep(1);
  std::printf("ended %lu\n", static_cast<unsigned long>(rc));
  std::fflush(stdout);
}

int LateThreadAtExit() {
  std::atexit(ReleaseLateThread);
  if (pipe(toLateThread) != 0 || pipe(fromLateThread) != 0) return 101;
  if (DosCreateEventSem(nullptr, &lateHev, 0, FALSE) != NO_ERROR) return 102;
  if (DosCreateThread(&lateTid, LateThread, 0, 0, 4096) != NO_ERROR) return 103;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const char* cmd = argv[1];
  if (!std::strcmp(cmd, "latethread")) return LateThreadAtExit();
  if (!std::strcmp(cmd, "open") && argc == 4) {
    HFILE hf = 0;
    const APIRET rc = OpenExisting(argv[2], ULONG(std::strtoul(argv[3], nullptr, 16)), &hf);
    if (rc == NO_ERROR) DosClose(hf);
    return int(rc);
  }
  if (!std::strcmp(cmd, "hold") && argc == 4) {
    HFILE hf = 0;
    const APIRET rc = OpenExisting(argv[2], ULONG(std::strtoul(argv[3], nullptr, 16)), &hf);
    std::printf("ready %lu\n", static_cast<unsigned long>(rc));
    std::fflush(stdout);
    WaitForStdinClosed();
    if (rc == NO_ERROR) DosClose(hf);
    return 0;
  }
  if (!std::strcmp(cmd, "sem")) {
    HEV hev = 0;
    const APIRET rc = DosCreateEventSem("\\SEM32\\stopFlag", &hev, 0, FALSE);
    std::printf("ready %lu\n", static_cast<unsigned long>(rc));
    std::fflush(stdout);
    WaitForStdinClosed();
    return int(rc);
  }
  if (!std::strcmp(cmd, "endsignals")) {
    HEV hev = 0;
    DosCreateEventSem(nullptr, &hev, 0, FALSE);
    std::printf("ready %lu\n", static_cast<unsigned long>(LxWatchEndSignals(hev)));
    std::fflush(stdout);
    std::printf("posted %lu\n", static_cast<unsigned long>(DosWaitEventSem(hev, 20000)));
    std::fflush(stdout);
    WaitForStdinClosed();
    return 0;
  }
  if (!std::strcmp(cmd, "read3") && argc == 3) {
    HFILE hf = 0;
    if (OpenExisting(argv[2], OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, &hf) != NO_ERROR) return 101;
    for (int i = 0; i < 3; ++i) {
      char byte;
      ULONG got = 0;
      std::printf("%lu ", static_cast<unsigned long>(DosRead(hf, &byte, 1, &got)));
    }
    std::printf("\n");
    DosClose(hf);
    return 0;
  }
  return 100;
}
