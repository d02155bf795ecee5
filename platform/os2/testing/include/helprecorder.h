// Records the help requests of the window services while it lives: F1, the Help button, WM_HELP.
#pragma once

#include <mutex>
#include <vector>

#include "helphook.h"

namespace os2test {

// Installs itself as the help handler and answers every request as handled; the destructor removes
// the handler. One recorder at a time. Safe to read from the script thread while the GUI thread asks.
class HelpRecorder {
 public:
  HelpRecorder();
  ~HelpRecorder();
  HelpRecorder(const HelpRecorder&) = delete;
  HelpRecorder& operator=(const HelpRecorder&) = delete;

  int Calls() const;
  HelpRequest Last() const;  // all zero before the first request
  std::vector<HelpRequest> Requests() const;
  // Waits on the script thread until at least count requests have come.
  bool WaitForCalls(int count, int msTimeout = 5000) const;
  void Clear();

 private:
  static BOOL Record(const HelpRequest& request);

  mutable std::mutex mutex_;
  std::vector<HelpRequest> requests_;
};

}  // namespace os2test
