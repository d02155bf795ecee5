#include "stop_request.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "failure.h"

namespace tarnvelcli {

namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
}

}  // namespace

StopRequest::StopRequest() {
  sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal_fd_ = signalfd(-1, &set, SFD_CLOEXEC);
  if (signal_fd_ < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
  MakePipe(wake_);
  MakePipe(quit_);
  watcher_ = std::thread([this] { watch(); });
}

StopRequest::~StopRequest() {
  char byte = 0;
  while (write(quit_[1], &byte, 1) < 0 && errno == EINTR) {
  }
  watcher_.join();
  for (int fd : {signal_fd_, wake_[0], wake_[1], quit_[0], quit_[1]}) close(fd);
}

void StopRequest::watch() {
  pollfd fds[2] = {{signal_fd_, POLLIN, 0}, {quit_[0], POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    signalfd_siginfo info;
    if (read(signal_fd_, &info, sizeof info) != sizeof info) continue;
    int expected = 0;
    if (!signal_.compare_exchange_strong(expected, int(info.ssi_signo))) continue;
    char byte = 0;
    while (write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(hook_mutex_);
    if (hook_) hook_();
  }
}

void StopRequest::set_hook(std::function<void()> hook) {
  std::lock_guard lock(hook_mutex_);
  hook_ = std::move(hook);
  if (hook_ && requested()) hook_();
}

void StopRequest::reraise() const {
  int sig = signal_.load();
  if (!sig) return;
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void WaitReady(int fd, short events, const StopRequest& stop) {
  pollfd fds[2] = {{fd, events, 0}, {stop.wake_fd(), POLLIN, 0}};
  for (;;) {
    if (stop.requested()) throw Interrupted();
    int n = poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[0].revents) return;  // the caller's read or write reports the state
  }
}

int OpenStoppable(const std::string& path, int flags, const StopRequest& stop) {
  constexpr int kRetryMs = 10;  // how soon a reader that came is seen
  for (;;) {
    if (stop.requested()) throw Interrupted();
    const int fd = open(path.c_str(), flags | O_NONBLOCK);
    if (fd >= 0) {
      struct stat st;
      if (!(flags & O_NONBLOCK) && fstat(fd, &st) == 0 && !S_ISFIFO(st.st_mode))
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno == EINTR) continue;
    struct stat st;
    const int err = errno;
    // ENXIO: a FIFO with no reader (a socket by name says the same, and stays refused).
    if (err != ENXIO || (flags & O_ACCMODE) != O_WRONLY || stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
      errno = err;
      return -1;
    }
    pollfd wake{stop.wake_fd(), POLLIN, 0};
    poll(&wake, 1, kRetryMs);
  }
}

}  // namespace tarnvelcli
