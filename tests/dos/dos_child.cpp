// The second process of the Control Program tests.
//   open NAME MODE       DosOpen(NAME) with open mode MODE (hex), existing file; exit code = rc
//   hold NAME MODE       the same, prints "ready <rc>", holds the file until stdin closes
//   sem                  creates "\SEM32\stopFlag", prints "ready <rc>", holds it until stdin closes
//   read3 NAME           reads NAME three times a byte, prints the three return codes
//   endsignals           watches for requests to end, prints "ready <rc>"; when the first comes
//                        prints "posted <rc>", then holds until stdin closes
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const char* cmd = argv[1];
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
