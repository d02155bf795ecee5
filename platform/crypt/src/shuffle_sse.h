// 128-bit vector operations for the shuffle kernel (SSSE3, or their VEX forms under AVX2).
// Included inside an anonymous namespace by each instruction-set file.
#pragma once

#include <immintrin.h>

#include <cstdint>

using X = __m128i;

inline X set1(X, uint32_t v) { return _mm_set1_epi32(int(v)); }
inline X set_low(X, uint32_t v) { return _mm_cvtsi32_si128(int(v)); }
inline uint32_t get_low(X v) { return uint32_t(_mm_cvtsi128_si32(v)); }
inline X broadcast16(X, const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const X*>(p)); }
inline X add(X a, X b) { return _mm_add_epi32(a, b); }
inline X andv(X a, X b) { return _mm_and_si128(a, b); }
inline X orv(X a, X b) { return _mm_or_si128(a, b); }
inline X xorv(X a, X b) { return _mm_xor_si128(a, b); }
inline X lookup(X table, X index) { return _mm_shuffle_epi8(table, index); }
template <int N>
inline X shr(X a) { return _mm_srli_epi32(a, N); }
template <int N>
inline X shl(X a) { return _mm_slli_epi32(a, N); }

// Two blocks per vector; a pair of vectors is four blocks.
struct PairX {
  X v0, v1;
};
inline PairX load2(X, const uint64_t* p) {
  return {_mm_loadu_si128(reinterpret_cast<const X*>(p)),
          _mm_loadu_si128(reinterpret_cast<const X*>(p + 2))};
}
inline void split(PairX p, X& a, X& b) {
  __m128 f0 = _mm_castsi128_ps(p.v0), f1 = _mm_castsi128_ps(p.v1);
  a = _mm_castps_si128(_mm_shuffle_ps(f0, f1, _MM_SHUFFLE(2, 0, 2, 0)));
  b = _mm_castps_si128(_mm_shuffle_ps(f0, f1, _MM_SHUFFLE(3, 1, 3, 1)));
}
inline void store2(uint64_t* p, X low, X high) {
  _mm_storeu_si128(reinterpret_cast<X*>(p), _mm_unpacklo_epi32(low, high));
  _mm_storeu_si128(reinterpret_cast<X*>(p + 2), _mm_unpackhi_epi32(low, high));
}
