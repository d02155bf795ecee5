#include <helprecorder.h>

#include <atomic>

#include <os2test.h>

namespace os2test {

namespace {
std::atomic<HelpRecorder*> current{nullptr};
}  // namespace

HelpRecorder::HelpRecorder() {
  current = this;
  LxSetHelpHandler(&HelpRecorder::Record);
}

HelpRecorder::~HelpRecorder() {
  LxSetHelpHandler(nullptr);
  current = nullptr;
}

BOOL HelpRecorder::Record(const HelpRequest& request) {
  HelpRecorder* recorder = current;
  if (recorder == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(recorder->mutex_);
  recorder->requests_.push_back(request);
  return TRUE;
}

int HelpRecorder::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(requests_.size());
}

HelpRequest HelpRecorder::Last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.empty() ? HelpRequest{} : requests_.back();
}

std::vector<HelpRequest> HelpRecorder::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool HelpRecorder::WaitForCalls(int count, int msTimeout) const {
  return WaitFor([this, count] { return Calls() >= count; }, msTimeout);
}

void HelpRecorder::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

}  // namespace os2test
