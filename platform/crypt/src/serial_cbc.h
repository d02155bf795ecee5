// The CBC encryption loop of the table implementations, around their own 32 rounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "block_io.h"
#include "engine.h"

namespace gost89 {

// rounds(a, b) runs the 32 rounds on a block's low word a and high word b and leaves the
// result's high word in a and its low word in b. Returns the last ciphertext block.
template <class Rounds>
inline uint64_t serial_cbc_encrypt(const unsigned char* in, unsigned char* out, size_t blocks,
                                   uint64_t chain, Rounds&& rounds) {
  // The halves stay apart: packing them into one chain value would hold the next block's
  // first round, which needs only the low word, until the last round is done.
  uint32_t lo = uint32_t(chain), hi = uint32_t(chain >> 32);
  for (size_t i = 0; i < blocks; ++i) {
    uint32_t a = lo ^ load_word(in + 8 * i), b = hi ^ load_word(in + 8 * i + 4);
    rounds(a, b);
    lo = b;
    hi = a;
    asm("" : "+r"(lo), "+r"(hi));
    store_word(out + 8 * i, lo);
    store_word(out + 8 * i + 4, hi);
  }
  return uint64_t(hi) << 32 | lo;
}

// The 32 rounds of a table implementation around its own half round, on a block's low word a
// and high word b; leaves the result's high word in a (the last written) and its low word in b.
using MergedTables = uint32_t[4][256];
using HalfRound = uint32_t (*)(const MergedTables& t, const uint32_t* low, uint32_t k, uint32_t a,
                               uint32_t b);

template <HalfRound half_round>
inline void table_rounds(const MergedTables& t, const uint32_t* low, const uint32_t* k, uint32_t& a,
                         uint32_t& b) {
  for (int i = 0; i < 32; i += 2) {
    b = half_round(t, low, k[i], a, b);
    a = half_round(t, low, k[i + 1], b, a);
  }
}

template <HalfRound half_round>
inline uint64_t table_block(const RoundKeys& rk, uint64_t v) {
  uint32_t a = uint32_t(v), b = uint32_t(v >> 32);
  table_rounds<half_round>(merged_tables(), merged0_repeated(), rk.k, a, b);
  return uint64_t(a) << 32 | b;
}

template <HalfRound half_round>
inline uint64_t table_cbc_encrypt(const RoundKeys& rk, const unsigned char* in, unsigned char* out,
                                  size_t blocks, uint64_t chain) {
  const MergedTables& t = merged_tables();
  const uint32_t* low = merged0_repeated();
  return serial_cbc_encrypt(in, out, blocks, chain, [&](uint32_t& a, uint32_t& b) {
    table_rounds<half_round>(t, low, rk.k, a, b);
  });
}

}  // namespace gost89
