// The serial entry points of the shuffle implementations, on one 128-bit lane; included after
// the 128-bit vector operations and the shuffle kernel, inside the file's anonymous namespace.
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
