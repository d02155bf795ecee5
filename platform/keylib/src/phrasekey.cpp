#include "phrasekey.h"

#include <hardening.h>

#include <algorithm>
#include <cstring>

namespace keylib {

namespace {

// DosCreateThread hands its thread 32 bits: a new worker finds its deriver in a slot.
constexpr ULONG kSlots = 8;
std::mutex slotMutex;
PassphraseDeriver* slots[kSlots] = {};

constexpr ULONG kWorkerStack = 256 * 1024;

}  // namespace

PassphraseDeriver::PassphraseDeriver(std::chrono::milliseconds pause) : pause_(pause) {}

PassphraseDeriver::~PassphraseDeriver() {
  bool started;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    started = started_;
  }
  changed_.notify_all();
  if (started) DosWaitThread(&tid_, DCWW_WAIT);
  DropLocked();
}

void PassphraseDeriver::DropLocked() {
  Wipe(phrase_, sizeof phrase_);
  Wipe(key_, sizeof key_);
  length_ = 0;
  kcv_ = 0;
  ok_ = false;
}

void PassphraseDeriver::Request(std::string_view phrase, std::function<void()> onReady) {
  {
    std::lock_guard lock(mutex_);
    DropLocked();
    ++generation_;
    length_ = std::min(phrase.size(), kPassphraseLimit);
    std::memcpy(phrase_, phrase.data(), length_);
    changedAt_ = std::chrono::steady_clock::now();
    hurry_ = false;
    onReady_ = std::move(onReady);
    if (!started_) started_ = StartWorker();
  }
  changed_.notify_all();
}

void PassphraseDeriver::Cancel() {
  {
    std::lock_guard lock(mutex_);
    DropLocked();
    ++generation_;
    hurry_ = false;
  }
  changed_.notify_all();
}

void PassphraseDeriver::Hurry() {
  {
    std::lock_guard lock(mutex_);
    hurry_ = true;
  }
  changed_.notify_all();
}

PassphraseDeriver::Result PassphraseDeriver::Take(unsigned char key[kKeyBytes], uint32_t* kcv) {
  std::lock_guard lock(mutex_);
  if (length_ == 0) return Result::kNone;
  if (!started_) return Result::kUnavailable;
  if (derived_ != generation_) return Result::kPending;
  if (!ok_) return Result::kFailed;
  std::memcpy(key, key_, kKeyBytes);
  *kcv = kcv_;
  return Result::kReady;
}

bool PassphraseDeriver::StartWorker() {
  std::lock_guard lock(slotMutex);
  for (ULONG slot = 0; slot < kSlots; ++slot) {
    if (slots[slot]) continue;
    slots[slot] = this;
    if (DosCreateThread(&tid_, ThreadMain, slot, CREATE_READY | STACK_SPARSE, kWorkerStack) == NO_ERROR)
      return true;
    slots[slot] = nullptr;
    return false;
  }
  return false;
}

VOID APIENTRY PassphraseDeriver::ThreadMain(ULONG ticket) {
  PassphraseDeriver* self;
  {
    std::lock_guard lock(slotMutex);
    self = slots[ticket];
    slots[ticket] = nullptr;
  }
  self->Run();
}

void PassphraseDeriver::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || (length_ > 0 && derived_ != generation_); });
    if (quit_) return;
    // Typing goes on: derive only once the text has stood for the pause.
    const auto due = changedAt_ + pause_;
    if (!hurry_ && std::chrono::steady_clock::now() < due) {
      changed_.wait_until(lock, due);
      continue;
    }
    const uint64_t generation = generation_;
    lock.unlock();
    // Argon2's hash states and the cipher's round keys stay on the stack of the frames that
    // made them: the derivation runs on a stack of its own that is wiped when it is done, and
    // the pass phrase and its key pass through no other stack.
    if (hardening::RunOnSecretStack([this, generation] { DeriveOnSecretStack(generation); }) != 0) {
      lock.lock();
      if (generation == generation_ && !quit_) {
        ok_ = false;
        derived_ = generation;
      }
    } else {
      lock.lock();
    }
    if (derived_ == generation && onReady_) {
      const std::function<void()> onReady = onReady_;
      lock.unlock();
      onReady();
      lock.lock();
    }
  }
}

void PassphraseDeriver::DeriveOnSecretStack(uint64_t generation) {
  char phrase[kPassphraseLimit + 1];
  unsigned char key[kKeyBytes];
  size_t length;
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || quit_) return;
    length = length_;
    std::memcpy(phrase, phrase_, length);
  }
  const bool ok = DeriveKey(phrase, length, key);
  const uint32_t kcv = ok ? KeyCheckValue(key) : 0;
  std::lock_guard lock(mutex_);
  if (generation == generation_ && !quit_) {
    std::memcpy(key_, key, kKeyBytes);
    kcv_ = kcv;
    ok_ = ok;
    derived_ = generation;
  }
}

}  // namespace keylib
