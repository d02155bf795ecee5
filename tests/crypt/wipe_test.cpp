// After a chunk call, nothing of its round keys is left on the stack below its caller: not
// the schedule, not a vector register's spilled copy of a key word or of a key byte.
#include <gost89.h>
#include <gost89_multi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "test_util.h"

using namespace crypt_test;

namespace {

// Deeper than any call's frames go, unoptimised builds included.
constexpr size_t kProbeBytes = 256 * 1024;

[[gnu::noinline]] void clear_stack() {
  unsigned char area[kProbeBytes];
  std::memset(area, 0, sizeof area);
  asm volatile("" : : "r"(area) : "memory");
}

// The stack below this frame, where the frames of the call before it were.
[[gnu::noinline]] Bytes stack_below() {
  const volatile unsigned char* top = static_cast<unsigned char*>(__builtin_frame_address(0));
  Bytes copy(kProbeBytes);
  for (size_t i = 0; i < kProbeBytes; ++i) copy[i] = top[-ptrdiff_t(kProbeBytes) + ptrdiff_t(i)];
  return copy;
}

// Where a key word, or a key byte repeated 16 times (a byte broadcast), occurs.
std::string find_key(const Bytes& stack, const Bytes& key) {
  for (size_t at = 0; at + 16 <= stack.size(); ++at) {
    for (size_t w = 0; w < 32; w += 4)
      if (std::memcmp(&stack[at], &key[w], 4) == 0)
        return "key word " + std::to_string(w / 4) + " at " + std::to_string(stack.size() - at) +
               " bytes below the caller";
    if (std::find(key.begin(), key.end(), stack[at]) != key.end() &&
        std::all_of(&stack[at], &stack[at] + 16, [&](unsigned char c) { return c == stack[at]; }))
      return "a key byte broadcast at " + std::to_string(stack.size() - at) + " bytes below the caller";
  }
  return "";
}

// Distinct bytes, none of them one the kernels broadcast as a constant (0x00, 0x0f, 0xff).
Bytes probe_key() {
  Bytes key(32);
  for (size_t i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(i * 37 + 11);
  return key;
}

struct Call {
  const char* name;
  std::function<void(const gost89::Engine&, const unsigned char* key, Bytes& buf)> run;
};

std::vector<gost89_chunk> chunks_of(Bytes& buf, std::initializer_list<uint32_t> lengths) {
  std::vector<gost89_chunk> chunks;
  size_t at = 0;
  for (uint32_t n : lengths) {
    chunks.push_back({buf.data() + at, buf.data() + at, n});
    at += n;
  }
  return chunks;
}

const Call kCalls[] = {
    {"encrypt 4096", [](auto& e, auto key, Bytes& b) { gost89::encrypt_chunk(e, b.data(), 4096, b.data(), key); }},
    {"encrypt 9", [](auto& e, auto key, Bytes& b) { gost89::encrypt_chunk(e, b.data(), 9, b.data(), key); }},
    {"encrypt 5", [](auto& e, auto key, Bytes& b) { gost89::encrypt_chunk(e, b.data(), 5, b.data(), key); }},
    {"decrypt 4096", [](auto& e, auto key, Bytes& b) { gost89::decrypt_chunk(e, b.data(), 4096, b.data(), key); }},
    {"decrypt 8", [](auto& e, auto key, Bytes& b) { gost89::decrypt_chunk(e, b.data(), 8, b.data(), key); }},
    {"decrypt 3", [](auto& e, auto key, Bytes& b) { gost89::decrypt_chunk(e, b.data(), 3, b.data(), key); }},
    {"multi encrypt",
     [](auto& e, auto key, Bytes& b) {
       auto c = chunks_of(b, {4096, 4096, 1000, 5, 4096, 4096, 4096, 4096, 8, 4096, 4096, 4096, 4096, 4096, 4096, 17});
       gost89::encrypt_chunks(e, c.data(), unsigned(c.size()), key);
     }},
    {"multi decrypt",
     [](auto& e, auto key, Bytes& b) {
       auto c = chunks_of(b, {4096, 4096, 1000, 5, 4096, 17});
       gost89::decrypt_chunks(e, c.data(), unsigned(c.size()), key);
     }},
};

class Wipe : public testing::TestWithParam<const gost89::Engine*> {};

TEST_P(Wipe, NoRoundKeyLeftOnTheStack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer moves and pads frames: this check runs in the plain builds";
#endif
  const Bytes key = probe_key();
  Bytes buf(16 * 4096, 0x5c);
  for (const Call& c : kCalls) {
    clear_stack();
    c.run(*GetParam(), key.data(), buf);
    const Bytes stack = stack_below();
    EXPECT_EQ(find_key(stack, key), "") << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, Wipe, testing::ValuesIn(runnable_engines()), engine_name);

// The module's calls, on the default paths.
TEST(Wipe, ExportedCallsLeaveNoRoundKey) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer moves and pads frames: this check runs in the plain builds";
#endif
  kboxinit();
  const Bytes key = probe_key();
  Bytes buf(16 * 4096, 0xa3);
  uint32_t len;
  gost89_chunk chunks[GOST89_MAX_CHUNKS];
  for (unsigned i = 0; i < GOST89_MAX_CHUNKS; ++i) chunks[i] = {&buf[4096 * i], &buf[4096 * i], 4096};
  const struct {
    const char* name;
    std::function<void()> run;
  } calls[] = {
      {"gostEncryptStr", [&] { gostEncryptStr(buf.data(), 4096, buf.data(), &len, key.data()); }},
      {"gostDecryptStr", [&] { gostDecryptStr(buf.data(), 4096, buf.data(), key.data()); }},
      {"gostEncryptChunks", [&] { gostEncryptChunks(chunks, GOST89_MAX_CHUNKS, key.data()); }},
      {"gostDecryptChunks", [&] { gostDecryptChunks(chunks, GOST89_MAX_CHUNKS, key.data()); }},
  };
  for (const auto& c : calls) {
    c.run();  // first the dynamic linker's lazy binding, which saves every register deep down
    clear_stack();
    c.run();
    const Bytes stack = stack_below();
    EXPECT_EQ(find_key(stack, key), "") << c.name;
  }
}

}  // namespace
