// The key of a pass phrase, derived on a worker thread once the text has stood unchanged for a
// pause, so a dialog can show the key check value of what the user types without blocking.
// Every copy of the pass phrase and of its key is wiped when it is replaced or dropped.
#pragma once

#include <os2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "keys.h"

namespace keylib {

class PassphraseDeriver {
 public:
  enum class Result {
    kNone,         // no pass phrase
    kPending,      // its key is still being derived
    kReady,        // the key is there
    kFailed,       // the derivation failed (not enough memory)
    kUnavailable,  // no worker thread could be started
  };

  explicit PassphraseDeriver(std::chrono::milliseconds pause);
  ~PassphraseDeriver();  // waits for a derivation in hand
  PassphraseDeriver(const PassphraseDeriver&) = delete;
  PassphraseDeriver& operator=(const PassphraseDeriver&) = delete;

  // Replaces the pass phrase (at most kPassphraseLimit bytes) and drops any earlier result. Once
  // the text has stood for the pause its key is derived and onReady runs on the worker thread.
  void Request(std::string_view phrase, std::function<void()> onReady);
  // No pass phrase: whatever is pending or derived is dropped.
  void Cancel();
  // Derives the pass phrase in hand without waiting for the pause.
  void Hurry();
  // The state of the current pass phrase; with kReady its key and check value are copied out.
  Result Take(unsigned char key[kKeyBytes], uint32_t* kcv);

 private:
  static VOID APIENTRY ThreadMain(ULONG ticket);
  bool StartWorker();  // with mutex_ held
  void Run();
  // Copies the pass phrase of that generation, derives its key and stores the result, all on
  // the secret stack it runs on; nothing when the pass phrase has changed meanwhile.
  void DeriveOnSecretStack(uint64_t generation);
  void DropLocked();

  const std::chrono::milliseconds pause_;
  std::mutex mutex_;
  std::condition_variable changed_;
  TID tid_ = 0;
  bool started_ = false;
  bool quit_ = false;
  uint64_t generation_ = 0;  // counts every change of the pass phrase
  uint64_t derived_ = 0;     // the generation whose result is stored
  std::chrono::steady_clock::time_point changedAt_;
  bool hurry_ = false;
  char phrase_[kPassphraseLimit + 1] = {};
  size_t length_ = 0;
  std::function<void()> onReady_;
  unsigned char key_[kKeyBytes] = {};
  uint32_t kcv_ = 0;
  bool ok_ = false;
};

}  // namespace keylib
