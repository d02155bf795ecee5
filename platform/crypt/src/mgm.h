// MGM (RFC 9058) over any of the engines: the two counter sequences through the engine's
// batch call, the GF(2^64) sums through the widest carry-less multiply the processor has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine.h"

namespace gost89 {

// An unreduced carry-less product or sum of them: 127 bits.
struct Gf128 {
  uint64_t lo = 0, hi = 0;
};

// acc += h[i] * block i of data (big-endian 8-byte blocks), unreduced, for i < blocks.
using GfAccumulate = void (*)(const uint64_t* h, const unsigned char* data, size_t blocks, Gf128& acc);

struct GfMultiplier {
  const char* name;
  bool (*supported)();
  GfAccumulate accumulate;
};

extern const GfMultiplier gf_portable;  // integer multiplies with holes: constant time anywhere
extern const GfMultiplier gf_clmul;     // PCLMULQDQ
extern const GfMultiplier gf_vpclmul;   // VPCLMULQDQ on 512-bit registers

std::span<const GfMultiplier* const> all_gf_multipliers();
// The widest one supported, chosen once.
const GfMultiplier& gf_choice();

// The product's remainder modulo x^64 + x^4 + x^3 + x + 1.
uint64_t gf_reduce(Gf128 v);
// The carry-less product of two 64-bit polynomials, in constant time.
Gf128 gf_multiply(uint64_t a, uint64_t b);

// A block as RFC 9058 numbers it: the big-endian value of its 8 bytes.
inline uint64_t load_be64(const unsigned char* p) {
  uint64_t v;
  __builtin_memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}
inline void store_be64(unsigned char* p, uint64_t v) {
  v = __builtin_bswap64(v);
  __builtin_memcpy(p, &v, 8);
}

// The engine's round keys of a key in the RFC's byte order.
void mgm_round_keys(const void* key, RoundKeys& out);

// Encrypts (seal) or decrypts in to out and returns the full 64-bit tag value (big-endian
// as bytes) computed over ad and the ciphertext. in == out allowed.
uint64_t mgm_crypt(const Engine&, const GfMultiplier&, const RoundKeys&, bool seal, uint64_t nonce,
                   const unsigned char* ad, size_t ad_len, const unsigned char* in, size_t len,
                   unsigned char* out);

}  // namespace gost89
