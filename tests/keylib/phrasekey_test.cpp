// The pass phrase deriver on its real worker thread: the result is always that of the last
// pass phrase given, and the deriver can go while a derivation is in hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <hardening.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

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

// A key known to the test only XORed with a mask, so that the test holds no copy of its own.
struct MaskedKey {
  static constexpr unsigned char kMask = 0xA5;
  unsigned char bytes[32];
};

// Derived on a stack that is wiped afterwards, so the derivation leaves no copy in the test.
MaskedKey MaskedKeyOf(const std::string& phrase) {
  MaskedKey masked{};
  EXPECT_EQ(hardening::RunOnSecretStack([&] {
              unsigned char key[32];
              ASSERT_TRUE(keylib::DeriveKey(phrase.data(), phrase.size(), key));
              for (int i = 0; i < 32; ++i) masked.bytes[i] = key[i] ^ MaskedKey::kMask;
            }),
            0);
  return masked;
}

// Where in the process's readable memory the key stands, as "address (mapping)", one a line.
std::string WhereInMemory(const MaskedKey& masked) {
  std::ifstream maps("/proc/self/maps");
  const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  std::string found, line;
  std::vector<unsigned char> buffer(1 << 20);
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::string range, perms, offset, device, inode, name;
    in >> range >> perms >> offset >> device >> inode;
    std::getline(in, name);
    unsigned long long start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
    const unsigned long long end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
    // Sanitizers' shadow memory is vast and holds no data of the program.
    if (perms[0] != 'r' || end - start > (1ull << 30) || name.find("[vvar") != std::string::npos) continue;
    for (; start < end; start += buffer.size() - 31) {
      const size_t want = size_t(std::min<unsigned long long>(buffer.size(), end - start));
      const ssize_t got = pread(mem, buffer.data(), want, off_t(start));
      if (got < 32) break;
      for (ssize_t i = 0; i + 32 <= got; ++i) {
        if ((buffer[size_t(i)] ^ MaskedKey::kMask) != masked.bytes[0]) continue;
        int n = 1;
        while (n < 32 && (buffer[size_t(i) + n] ^ MaskedKey::kMask) == masked.bytes[n]) ++n;
        if (n == 32) {
          std::ostringstream where;
          where << std::hex << start + size_t(i) << std::dec << " (" << line << ")\n";
          found += where.str();
        }
      }
      if (size_t(got) < want) break;
    }
  }
  close(mem);
  std::fill(buffer.begin(), buffer.end(), 0);
  return found;
}

// Once the key is taken and the result dropped, or the deriver gone, no copy of the key stands
// anywhere in memory: not on the stacks the derivation ran on.
TEST(PassphraseDeriver, LeavesNoCopyOfTheKeyBehind) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers keep frames and copies of memory of their own, out of the program's reach.
  GTEST_SKIP() << "not under a sanitizer";
#endif
  const std::string phrase = "the pass phrase whose key is searched for";
  const MaskedKey masked = MaskedKeyOf(phrase);
  ASSERT_EQ(WhereInMemory(masked), "") << "the test itself holds a copy";
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "after Cancel" : "after the deriver's end");
    {
      PassphraseDeriver deriver(0ms);
      ReadySignal ready;
      deriver.Request(phrase, ready.Callback());
      ASSERT_TRUE(ready.Wait());
      unsigned char key[32];
      uint32_t kcv = 0;
      ASSERT_EQ(deriver.Take(key, &kcv), Result::kReady);
      bool same = true;
      for (int i = 0; i < 32; ++i) same = same && (key[i] ^ MaskedKey::kMask) == masked.bytes[i];
      keylib::Wipe(key, sizeof key);
      EXPECT_TRUE(same);
      if (cancel) {
        deriver.Cancel();
        EXPECT_EQ(WhereInMemory(masked), "");
      }
    }
    EXPECT_EQ(WhereInMemory(masked), "");
  }
}

}  // namespace

