// SIGINT, SIGTERM and SIGHUP as a request to stop. The signals are blocked in every thread and
// taken by one watcher thread, so a job ends through its normal unwinding (temporary file
// removed, keys wiped); main() then ends the process by the same signal.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tarnvelcli {

class StopRequest {
 public:
  // Blocks the signals in the calling thread, so construct it before any other thread.
  StopRequest();
  ~StopRequest();
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  bool requested() const { return signal_.load() != 0; }
  // Readable once a stop was requested: blocking waits poll it beside their own descriptor.
  int wake_fd() const { return wake_[0]; }

  // Runs on the watcher thread when a stop arrives (and at once when one already has);
  // nullptr removes it.
  void set_hook(std::function<void()> hook);

  // Ends the process by the signal that asked for the stop; returns when there was none.
  void reraise() const;

 private:
  void watch();

  std::atomic<int> signal_{0};
  int signal_fd_ = -1;
  int wake_[2] = {-1, -1};
  int quit_[2] = {-1, -1};
  std::mutex hook_mutex_;
  std::function<void()> hook_;
  std::thread watcher_;
};

// Waits until fd is ready for events (POLLIN or POLLOUT) or a stop arrives; throws
// Interrupted on a stop.
void WaitReady(int fd, short events, const StopRequest& stop);

// open(2) that a stop ends: a FIFO is opened without blocking and, for writing, opened again
// until a reader comes. A FIFO's descriptor stays non-blocking, so its reads and writes must
// wait with WaitReady; every other descriptor blocks as usual. Returns -1 with errno set on
// failure; throws Interrupted on a stop.
int OpenStoppable(const std::string& path, int flags, const StopRequest& stop);

}  // namespace tarnvelcli
