// The pass phrase deriver on its real worker thread: the result is always that of the last
// pass phrase given, and the deriver can go while a derivation is in hand.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "keys.h"
#include "phrasekey.h"

namespace {

using keylib::PassphraseDeriver;
using Result = PassphraseDeriver::Result;
using namespace std::chrono_literals;

// Counts the deriver's ready calls; Wait blocks until there has been one more than seen.
class ReadySignal {
 public:
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++calls_;
      cv_.notify_all();
    };
  }
  // Hang guard only: a derivation takes about a second.
  bool Wait() {
    std::unique_lock lock(mutex_);
    const bool got = cv_.wait_for(lock, 120s, [this] { return calls_ > seen_; });
    seen_ = calls_;
    return got;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int calls_ = 0;
  int seen_ = 0;
};

std::string KeyOf(const std::string& phrase) {
  unsigned char key[32];
  EXPECT_TRUE(keylib::DeriveKey(phrase.data(), phrase.size(), key));
  return std::string(reinterpret_cast<char*>(key), sizeof key);
}

TEST(PassphraseDeriver, ReportsTheKeyOfTheLastPassphraseOnly) {
  PassphraseDeriver deriver(50ms);
  ReadySignal ready;
  unsigned char key[32];
  uint32_t kcv = 0;
  EXPECT_EQ(deriver.Take(key, &kcv), Result::kNone);

  // Typing: each change replaces the one before; only the last is derived and reported.
  for (const char* typed : {"c", "co", "cor", "correct horse battery staple"}) deriver.Request(typed, ready.Callback());
  EXPECT_EQ(deriver.Take(key, &kcv), Result::kPending);
  ASSERT_TRUE(ready.Wait());
  ASSERT_EQ(deriver.Take(key, &kcv), Result::kReady);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 32), KeyOf("correct horse battery staple"));
  EXPECT_EQ(kcv, 0x591A7CB4u);

  // A change while a derivation runs: the earlier result is dropped, the new one comes.
  deriver.Request("first", ready.Callback());
  deriver.Hurry();
  deriver.Request("second", ready.Callback());
  deriver.Hurry();
  ASSERT_TRUE(ready.Wait());
  ASSERT_EQ(deriver.Take(key, &kcv), Result::kReady);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 32), KeyOf("second"));
  EXPECT_EQ(kcv, keylib::KeyCheckValue(key));

  deriver.Cancel();
  EXPECT_EQ(deriver.Take(key, &kcv), Result::kNone);
}

TEST(PassphraseDeriver, GoesWhileADerivationIsInHand) {
  for (int round = 0; round < 2; ++round) {
    PassphraseDeriver deriver(0ms);
    ReadySignal ready;
    deriver.Request("a pass phrase", ready.Callback());
    ASSERT_TRUE(ready.Wait());
    // The worker is waiting for work; this one it is most likely deriving when the deriver goes.
    deriver.Request("another pass phrase", ready.Callback());
    deriver.Hurry();
  }
}

}  // namespace
