// The engine entry points shared by the instruction-set files; included after the vector
// operations, inside the file's anonymous namespace. The file defines Wide, kPairs (vector
// pairs for 16 blocks), batch32 and the engine object.
#pragma once

#include <cstring>

// The serial path always runs on one 128-bit lane.
inline uint64_t block(const gost89::RoundKeys& rk, uint64_t v) {
  const Sbox<X> s;
  X keys[32];
  for (int i = 0; i < 32; ++i) keys[i] = set1(X{}, rk.k[i]);
  return serial_block(s, keys, v);
}

inline uint64_t cbc_encrypt(const gost89::RoundKeys& rk, const unsigned char* in,
                            unsigned char* out, size_t blocks, uint64_t chain) {
  const Sbox<X> s;
  X keys[32];
  for (int i = 0; i < 32; ++i) keys[i] = set1(X{}, rk.k[i]);
  for (size_t i = 0; i < blocks; ++i) {
    uint64_t p;
    std::memcpy(&p, in + 8 * i, 8);
    chain = serial_block(s, keys, p ^ chain);
    std::memcpy(out + 8 * i, &chain, 8);
  }
  return chain;
}

// Up to 16 blocks in kPairs vector pairs; more go to the file's batch32. Unused lanes run on
// zeros: the cost does not depend on how many are live.
inline void batch(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out, unsigned count) {
  const unsigned width = count <= 16 ? 16 : gost89::kMaxBatch;
  uint64_t pin[gost89::kMaxBatch] = {}, pout[gost89::kMaxBatch];
  const uint64_t* src = in;
  uint64_t* dst = out;
  if (count != width) {
    std::memcpy(pin, in, count * sizeof(uint64_t));
    src = pin;
    dst = pout;
  }
  if (width == 16) {
    const Sbox<Wide> s;
    Wide keys[32];
    for (int i = 0; i < 32; ++i) keys[i] = set1(Wide{}, rk.k[i]);
    batch_n<Wide, kPairs, 16>(s, keys, src, dst);
  } else {
    batch32(rk, src, dst);
  }
  if (dst != out) std::memcpy(out, pout, count * sizeof(uint64_t));
}
