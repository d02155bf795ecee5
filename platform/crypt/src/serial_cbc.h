// The CBC encryption loop of the table implementations, around their own 32 rounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "block_io.h"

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

}  // namespace gost89
