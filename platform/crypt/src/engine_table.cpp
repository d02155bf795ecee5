// Portable implementation: four merged 256-entry tables, S-box pairs and rotation pre-applied.
// Fastest serial path, but its loads are indexed by key-dependent data.
#include "block_io.h"
#include "serial_cbc.h"
#include "engine.h"

namespace gost89 {
namespace {

using Tables = MergedTables;

inline uint32_t f(const Tables& t, uint32_t x) {
  return (t[0][x & 0xff] ^ t[1][(x >> 8) & 0xff]) ^ (t[2][(x >> 16) & 0xff] ^ t[3][x >> 24]);
}

// The latency-bound form for one block. The low byte of a + k carries nothing in, so it is
// looked up from a alone in the low table stored twice over, based at the key byte. The
// empty asm statements keep the base out of the index and the xors a tree (the compiler
// would make a chain of them), with b joined to the first lookup to arrive.
inline uint32_t half_round(const Tables& t, const uint32_t* low, uint32_t k, uint32_t a,
                           uint32_t b) {
  const uint32_t x = a + k;
  const uint32_t* base = low + (k & 0xff);
  asm("" : "+r"(base));
  uint32_t t0 = base[a & 0xff], t1 = t[1][(x >> 8) & 0xff];
  uint32_t t2 = t[2][(x >> 16) & 0xff], t3 = t[3][x >> 24];
  asm("" : "+r"(t0), "+r"(t1), "+r"(t2), "+r"(t3));
  uint32_t early = (b ^ t0) ^ t3, late = t1 ^ t2;
  asm("" : "+r"(early), "+r"(late));
  return early ^ late;
}

uint64_t block(const RoundKeys& rk, uint64_t v) { return table_block<half_round>(rk, v); }

uint64_t cbc_encrypt(const RoundKeys& rk, const unsigned char* in, unsigned char* out,
                     size_t blocks, uint64_t chain) {
  return table_cbc_encrypt<half_round>(rk, in, out, blocks, chain);
}

// Four blocks per pass keep the load ports busy while each chain waits on its own loads.
void batch(const RoundKeys& rk, const uint64_t* in, uint64_t* out, unsigned count) {
  const Tables& t = merged_tables();
  unsigned i = 0;
  for (; i + 4 <= count; i += 4) {
    uint32_t a[4], b[4];
    for (int j = 0; j < 4; ++j) a[j] = uint32_t(in[i + j]), b[j] = uint32_t(in[i + j] >> 32);
    for (int r = 0; r < 32; r += 2) {
      for (int j = 0; j < 4; ++j) b[j] ^= f(t, a[j] + rk.k[r]);
      for (int j = 0; j < 4; ++j) a[j] ^= f(t, b[j] + rk.k[r + 1]);
    }
    for (int j = 0; j < 4; ++j) out[i + j] = uint64_t(a[j]) << 32 | b[j];
  }
  for (; i < count; ++i) out[i] = block(rk, in[i]);
}

bool always() { return true; }

}  // namespace

const Engine table_engine = {"table", false, always, block, cbc_encrypt, batch, 32, nullptr, nullptr};

}  // namespace gost89
