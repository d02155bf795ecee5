// Portable implementation: four merged 256-entry tables, S-box pairs and rotation pre-applied.
// Fastest serial path, but its loads are indexed by key-dependent data.
#include "block_io.h"
#include "engine.h"

namespace gost89 {
namespace {

using Tables = uint32_t[4][256];

inline uint32_t f(const Tables& t, uint32_t x) {
  return (t[0][x & 0xff] ^ t[1][(x >> 8) & 0xff]) ^ (t[2][(x >> 16) & 0xff] ^ t[3][x >> 24]);
}

inline uint64_t rounds(const Tables& t, const uint32_t* k, uint64_t v) {
  uint32_t a = uint32_t(v), b = uint32_t(v >> 32);
  for (int i = 0; i < 32; i += 2) {
    b ^= f(t, a + k[i]);
    a ^= f(t, b + k[i + 1]);
  }
  return uint64_t(a) << 32 | b;
}

uint64_t block(const RoundKeys& rk, uint64_t v) { return rounds(merged_tables(), rk.k, v); }

uint64_t cbc_encrypt(const RoundKeys& rk, const unsigned char* in, unsigned char* out,
                     size_t blocks, uint64_t chain) {
  const Tables& t = merged_tables();
  for (size_t i = 0; i < blocks; ++i) {
    chain = rounds(t, rk.k, load_block(in + 8 * i) ^ chain);
    store_block(out + 8 * i, chain);
  }
  return chain;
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
  for (; i < count; ++i) out[i] = rounds(t, rk.k, in[i]);
}

bool always() { return true; }

}  // namespace

const Engine table_engine = {"table", false, always, block, cbc_encrypt, batch};

}  // namespace gost89
