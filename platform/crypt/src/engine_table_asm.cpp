// The table implementation with a hand-written round for the latency-bound serial path:
// x86-64 with BMI1 only, built with -mbmi.
//
// The round is table_bmi's (the low byte looked up from the half before the key addition in
// the low table stored twice over, the xors as a tree) with byte 1 taken by a move from the
// second-lowest byte register (ah-style) instead of a bit-field extraction: one simple
// instruction less on the chain, which is worth about a cycle per round on the processors
// this was measured on (AMD Zen 3). Such a register exists only for the four legacy
// registers, so the sum and byte 1's index are bound to them.
#include "block_io.h"
#include "serial_cbc.h"
#include "engine.h"

#if defined(__x86_64__)

namespace gost89 {
namespace {

#define GOST89_INLINE inline __attribute__((always_inline))

// b ^ F(a + k). high points at merged_tables()[2]; [1] and [3] sit 1 KiB before and after.
GOST89_INLINE uint32_t half_round(const uint32_t* high, const uint32_t* low, const uint32_t& k,
                                  uint32_t a, uint32_t b) {
  // The key byte goes into the base, which is ready early; the barrier keeps the compiler
  // from folding it into the index.
  const uint32_t* base = low + (k & 0xff);
  asm("" : "+r"(base));
  uint64_t x, t0, t1, t2;
  asm("mov %[k], %k[x]\n\t"
      "add %k[a], %k[x]\n\t"
      "movzbl %b[a], %k[t0]\n\t"
      "movzbl %h[x], %k[t1]\n\t"
      "bextr %[c16], %[x], %[t2]\n\t"
      "shr $24, %k[x]\n\t"
      "mov (%[base],%[t0],4), %k[t0]\n\t"
      "mov -0x400(%[high],%[t1],4), %k[t1]\n\t"
      "mov (%[high],%[t2],4), %k[t2]\n\t"
      "mov 0x400(%[high],%[x],4), %k[x]\n\t"
      "xor %k[t0], %k[b]\n\t"
      "xor %k[x], %k[t2]\n\t"
      "xor %k[t1], %k[b]\n\t"
      "xor %k[t2], %k[b]"
      : [b] "+r"(b), [x] "=&Q"(x), [t0] "=&r"(t0), [t1] "=&Q"(t1), [t2] "=&r"(t2)
      : [a] "r"(a), [k] "m"(k), [base] "r"(base), [high] "r"(high),
        [c16] "r"(uint64_t(0x810))
      : "cc");
  return b;
}

// Leaves the block's high word in a (the last written) and the low word in b.
GOST89_INLINE void rounds(const RoundKeys& rk, uint32_t& a, uint32_t& b) {
  const uint32_t* high = merged_tables()[2];
  const uint32_t* low = merged0_repeated();
  for (int i = 0; i < 32; i += 2) {
    b = half_round(high, low, rk.k[i], a, b);
    a = half_round(high, low, rk.k[i + 1], b, a);
  }
}

uint64_t block(const RoundKeys& rk, uint64_t v) {
  uint32_t a = uint32_t(v), b = uint32_t(v >> 32);
  rounds(rk, a, b);
  return uint64_t(a) << 32 | b;
}

uint64_t cbc_encrypt(const RoundKeys& rk, const unsigned char* in, unsigned char* out,
                     size_t blocks, uint64_t chain) {
  return serial_cbc_encrypt(in, out, blocks, chain,
                            [&](uint32_t& a, uint32_t& b) { rounds(rk, a, b); });
}

// Only the serial path uses this implementation; batches run one block after another.
void batch(const RoundKeys& rk, const uint64_t* in, uint64_t* out, unsigned count) {
  for (unsigned i = 0; i < count; ++i) out[i] = block(rk, in[i]);
}

bool supported() { return __builtin_cpu_supports("bmi"); }

}  // namespace

const Engine table_asm_engine = {"table_asm", false, supported, block, cbc_encrypt, batch, 32, nullptr, nullptr};

}  // namespace gost89
#else
namespace gost89 {
static bool never() { return false; }
const Engine table_asm_engine = {"table_asm", false, never, nullptr, nullptr, nullptr, 0, nullptr, nullptr};
}  // namespace gost89
#endif
