// Requests from outside to end the process: SIGTERM, SIGINT and SIGHUP.
#include <bsedos.h>
#include <os2lx.h>

#include "util.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace os2dos {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only hands the signal's number to the watcher through a pipe: nothing else is
// safe in a handler.
std::atomic<int> pipeWrite{-1};

void OnEndSignal(int sig) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(sig);
  const int fd = pipeWrite.load(std::memory_order_relaxed);
  if (fd >= 0 && ::write(fd, &number, 1) < 0) {
  }
  errno = saved;
}

// The first request posts hev; a second one ends the process at once, by the signal itself,
// so that its parent sees how it ended.
void Watch(int pipeRead, HEV hev) {
  bool posted = false;
  for (;;) {
    unsigned char number = 0;
    const ssize_t n = ::read(pipeRead, &number, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) return;
    if (!posted) {
      posted = true;
      DosPostEventSem(hev);
      continue;
    }
    const int sig = number;
    ::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
  }
}

}  // namespace
}  // namespace os2dos

APIRET APIENTRY LxWatchEndSignals(HEV hevEnd) {
  OS2_FAULT_POINT("LxWatchEndSignals");
  using namespace os2dos;
  if (hevEnd == NULLHANDLE) return ERROR_INVALID_HANDLE;
  if (pipeWrite.load() >= 0) return ERROR_ALREADY_EXISTS;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return ERROR_TOO_MANY_OPEN_FILES;
  pipeWrite.store(fds[1]);
  std::thread(Watch, fds[0], hevEnd).detach();
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : kEndSignals) ::sigaction(sig, &action, nullptr);
  return NO_ERROR;
}
