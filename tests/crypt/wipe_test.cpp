// After a chunk call, nothing of its round keys is left on the stack below its caller: not
// the schedule, not a vector register's spilled copy of a key word or of a key byte.
#include <gost89.h>
#include <gost89_multi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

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

enum class Op { kEncrypt, kDecrypt, kEncryptChunks, kDecryptChunks };

struct Call {
  const char* name;
  Op op;
  std::vector<uint32_t> lengths;  // one chunk each, in place in the buffer
};

const Call kCalls[] = {
    {"encrypt 4096", Op::kEncrypt, {4096}},
    {"encrypt 9", Op::kEncrypt, {9}},
    {"encrypt 5", Op::kEncrypt, {5}},
    {"decrypt 4096", Op::kDecrypt, {4096}},
    {"decrypt 8", Op::kDecrypt, {8}},
    {"decrypt 3", Op::kDecrypt, {3}},
    {"multi encrypt", Op::kEncryptChunks, {4096, 4096, 1000, 5, 4096, 4096, 4096, 4096, 8, 4096, 4096, 17}},
    {"multi decrypt", Op::kDecryptChunks, {4096, 4096, 1000, 5, 4096, 17}},
};

void run(const gost89::Engine& e, const Call& c, const unsigned char* key, Bytes& buf) {
  std::vector<gost89_chunk> chunks;
  size_t at = 0;
  for (uint32_t n : c.lengths) {
    chunks.push_back({&buf[at], &buf[at], n});
    at += n;
  }
  switch (c.op) {
    case Op::kEncrypt:
      return gost89::encrypt_chunk(e, chunks[0].in, chunks[0].len, chunks[0].out, key);
    case Op::kDecrypt:
      return gost89::decrypt_chunk(e, chunks[0].in, chunks[0].len, chunks[0].out, key);
    case Op::kEncryptChunks:
      return gost89::encrypt_chunks(e, chunks.data(), unsigned(chunks.size()), key);
    case Op::kDecryptChunks:
      return gost89::decrypt_chunks(e, chunks.data(), unsigned(chunks.size()), key);
  }
}

// xmm0-15 as the call left them, with their upper halves where the processor has AVX (the
// assembler needs no flag for those; they run only where present). zmm16-31 are not read.
#define GOST89_STORE16(insn, reg)                                                               \
  insn " %%" reg "0, 0*64(%0)\n\t" insn " %%" reg "1, 1*64(%0)\n\t" insn " %%" reg "2, 2*64(%0)\n\t"    \
  insn " %%" reg "3, 3*64(%0)\n\t" insn " %%" reg "4, 4*64(%0)\n\t" insn " %%" reg "5, 5*64(%0)\n\t"  \
  insn " %%" reg "6, 6*64(%0)\n\t" insn " %%" reg "7, 7*64(%0)\n\t" insn " %%" reg "8, 8*64(%0)\n\t"  \
  insn " %%" reg "9, 9*64(%0)\n\t" insn " %%" reg "10, 10*64(%0)\n\t" insn " %%" reg "11, 11*64(%0)\n\t" \
  insn " %%" reg "12, 12*64(%0)\n\t" insn " %%" reg "13, 13*64(%0)\n\t"                                \
  insn " %%" reg "14, 14*64(%0)\n\t" insn " %%" reg "15, 15*64(%0)\n\t"

[[gnu::noinline]] Bytes vector_registers() {
  Bytes regs(16 * 64);
  if (__builtin_cpu_supports("avx"))
    asm volatile(GOST89_STORE16("vmovdqu", "ymm") : : "r"(regs.data()) : "memory");
  else
    asm volatile(GOST89_STORE16("movdqu", "xmm") : : "r"(regs.data()) : "memory");
  return regs;
}

class Wipe : public testing::TestWithParam<const gost89::Engine*> {};

TEST_P(Wipe, NoRoundKeyLeftInTheVectorRegisters) {
  const Bytes key = probe_key();
  Bytes buf(16 * 4096, 0x5c);
  for (const Call& c : kCalls) {
    run(*GetParam(), c, key.data(), buf);
    const Bytes regs = vector_registers();
    EXPECT_EQ(find_key(regs, key), "") << c.name;
  }
}

TEST_P(Wipe, NoRoundKeyLeftOnTheStack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer moves and pads frames: this check runs in the plain builds";
#endif
  const Bytes key = probe_key();
  Bytes buf(16 * 4096, 0x5c);
  for (const Call& c : kCalls) {
    clear_stack();
    run(*GetParam(), c, key.data(), buf);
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
  Bytes buf(GOST89_MAX_CHUNKS * 4096, 0xa3);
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
