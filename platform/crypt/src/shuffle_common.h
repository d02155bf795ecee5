// The engine entry points shared by the instruction-set files; included after the vector
// operations, inside the file's anonymous namespace. The file defines Wide, kPairs (vector
// pairs for 16 blocks), batch32 and the engine object.
#pragma once

#include <cstring>

#include "padded_batch.h"
#include "shuffle_serial.h"

// Up to 16 blocks in kPairs vector pairs; up to kBatchWidth go to the file's batch32.
constexpr unsigned kBatchWidth = 32;

inline void batch(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out, unsigned count) {
  const unsigned width = count <= 16 ? 16 : kBatchWidth;
  padded_batch<kBatchWidth>(in, out, count, width, [&](const uint64_t* src, uint64_t* dst) {
    if (width == 16) {
      const Sbox<Wide> s;
      Wide keys[32];
      for (int i = 0; i < 32; ++i) keys[i] = set1(Wide{}, rk.k[i]);
      batch_n<Wide, kPairs, 16>(s, keys, src, dst);
    } else {
      batch32(rk, src, dst);
    }
  });
}
