// The table implementation with a shorter round for the latency-bound serial path, built
// with -mbmi and chosen only when the processor has BMI1. Each round's dependency chain is
// about a cycle shorter: the low byte is looked up from the half before the key addition
// (the carry-free low byte of the sum indexes a table stored twice over), bit-field
// extraction takes each middle byte in one instruction, and the xors form a tree.
#include "block_io.h"
#include "serial_cbc.h"
#include "engine.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace gost89 {
namespace {

using Tables = MergedTables;

// The empty asm statements keep the compiler from turning the xor tree back into a chain.
inline uint32_t half_round(const Tables& t, const uint32_t* low, uint32_t k, uint32_t a,
                           uint32_t b) {
  const uint64_t x = uint32_t(a + k);
  // The key byte goes into the base, which is ready early; the barrier keeps the compiler
  // from folding it into the index, which would put an addition back on the chain.
  const uint32_t* base = low + (k & 0xff);
  asm("" : "+r"(base));
  uint32_t t0 = base[a & 0xff];
  uint32_t t1 = t[1][_bextr_u64(x, 8, 8)];
  uint32_t t2 = t[2][_bextr_u64(x, 16, 8)];
  uint32_t t3 = t[3][x >> 24];
  asm("" : "+r"(t0), "+r"(t1), "+r"(t2), "+r"(t3));
  uint32_t early = b ^ t0, late = t2 ^ t3;
  asm("" : "+r"(early), "+r"(late));
  early ^= t1;
  asm("" : "+r"(early));
  return early ^ late;
}

uint64_t block(const RoundKeys& rk, uint64_t v) { return table_block<half_round>(rk, v); }

uint64_t cbc_encrypt(const RoundKeys& rk, const unsigned char* in, unsigned char* out,
                     size_t blocks, uint64_t chain) {
  return table_cbc_encrypt<half_round>(rk, in, out, blocks, chain);
}

// Only the serial path uses this implementation; batches run one block after another.
void batch(const RoundKeys& rk, const uint64_t* in, uint64_t* out, unsigned count) {
  for (unsigned i = 0; i < count; ++i) out[i] = block(rk, in[i]);
}

bool supported() { return __builtin_cpu_supports("bmi"); }

}  // namespace

const Engine table_bmi_engine = {"table_bmi", false, supported, block, cbc_encrypt, batch, 32, nullptr, nullptr};

}  // namespace gost89
#else
namespace gost89 {
static bool never() { return false; }
const Engine table_bmi_engine = {"table_bmi", false, never, nullptr, nullptr, nullptr, 0, nullptr, nullptr};
}  // namespace gost89
#endif
