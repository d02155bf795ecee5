// Fault injection: the nth call of a named service fails with a given code.
#include <bseerr.h>
#include <os2lx.h>

#include "util.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace os2dos {
namespace {

// A single process-wide table holds the armed faults, filled by LxSetFault and, when first used,
// by the OS2_FAULTS environment variable. A service asks through LxFaultHit, which counts the call
// down and hands back the code once a fault is due; a fired fault is removed. The list is guarded
// by a mutex, while an atomic copy of its size lets callers skip the lock when nothing is armed.
struct Fault {
  std::string service;  // upper case
  ULONG callsLeft;      // 1: the next call fails
  APIRET rc;
};

class FaultTable {
 public:
  static FaultTable& Instance() {
    static FaultTable* table = new FaultTable;  // never destroyed: other threads may call during exit
    return *table;
  }

  // Faults add up: setting the same service again appends another countdown and leaves the earlier
  // one running. A count of zero is refused because Hit decrements before it compares.
  APIRET Set(std::string_view service, ULONG nth, APIRET rc) {
    if (service.empty() || nth == 0) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    faults_.push_back({UpperAscii(service), nth, rc});
    armed_.store(faults_.size(), std::memory_order_release);
    return NO_ERROR;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    armed_.store(0, std::memory_order_release);
  }

  // Every service asks on every call: with nothing armed the answer is one load.
  bool Armed() const { return armed_.load(std::memory_order_acquire) != 0; }

  // With faults for calls 1 and 3 of one service, the first call fires one and takes the other to
  // 2, so the third call fires it. Two faults due on the same call are both erased, and the one
  // set first supplies the code.
  bool Hit(std::string_view service, APIRET* rc) {
    if (!Armed()) return false;
    std::string key = UpperAscii(service);
    std::lock_guard lock(mutex_);
    bool due = false;
    APIRET dueRc = NO_ERROR;
    // Every armed fault of this service counts the call; the first that reaches zero fires.
    for (auto it = faults_.begin(); it != faults_.end();) {
      if (it->service == key && --it->callsLeft == 0) {
        if (!due) {
          due = true;
          dueRc = it->rc;
        }
        it = faults_.erase(it);
      } else {
        ++it;
      }
    }
    armed_.store(faults_.size(), std::memory_order_release);
    if (due && rc) *rc = dueRc;
    return due;
  }

 private:
  FaultTable() { ParseEnvironment(std::getenv("OS2_FAULTS")); }

  // "DosRead:3=30,WinRegisterClass:1=0"; malformed entries are skipped.
  void ParseEnvironment(const char* faults) {
    if (!faults) return;
    std::string_view rest(faults);
    while (!rest.empty()) {
      size_t comma = rest.find(',');
      std::string_view item = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      size_t colon = item.find(':');
      size_t equals = item.find('=');
      // The order check also keeps the length equals - colon - 1 from wrapping around.
      if (colon == std::string_view::npos || equals == std::string_view::npos || equals < colon) continue;
      std::string service(item.substr(0, colon));
      std::string nth(item.substr(colon + 1, equals - colon - 1));
      std::string rc(item.substr(equals + 1));
      char* end = nullptr;
      unsigned long n = std::strtoul(nth.c_str(), &end, 10);
      // An empty number needs its own test, since strtoul leaves end at the terminator there too.
      if (nth.empty() || *end) continue;
      unsigned long code = std::strtoul(rc.c_str(), &end, 10);
      if (rc.empty() || *end) continue;
      while (!service.empty() && service.front() == ' ') service.erase(0, 1);
      // Set refuses an empty name or a zero count, so such entries drop out here.
      Set(service, ULONG(n), APIRET(code));
    }
  }

  std::mutex mutex_;
  std::vector<Fault> faults_;
  std::atomic<size_t> armed_{0};
};

}  // namespace
}  // namespace os2dos

using os2dos::FaultTable;

APIRET APIENTRY LxSetFault(PCSZ pszService, ULONG nth, APIRET rc) {
  if (!pszService) return ERROR_INVALID_PARAMETER;
  return FaultTable::Instance().Set(pszService, nth, rc);
}

VOID APIENTRY LxClearFaults(VOID) { FaultTable::Instance().Clear(); }

BOOL APIENTRY LxFaultHit(PCSZ pszService, APIRET* prc) {
  if (!pszService) return FALSE;
  FaultTable& faults = FaultTable::Instance();
  if (!faults.Armed()) return FALSE;  // before the name is even measured
  return faults.Hit(pszService, prc) ? TRUE : FALSE;
}
