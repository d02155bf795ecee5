// 32 blocks byte-sliced on AVX2: register j holds byte j of a half for all 32 blocks, so
// each byte position meets only its own S-box pair and a round needs 12 byte shuffles for
// 32 halves (the lane layout needs 32). The key addition carries from byte to byte with
// compare masks; the rotation by 11 is a renaming of registers (8 bits) plus tables that give
// each substituted byte already shifted by 3 (its top 3 bits in a third table). No memory
// access and no branch depends on the key or the data. Included inside the AVX2 file's
// anonymous namespace.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "sbox.h"

struct SlicedNibbles {
  alignas(32) uint8_t low3[4][32];   // (S[2j][lo] << 3) & 0xff
  alignas(32) uint8_t high3[4][32];  // (S[2j+1][hi] << 7) & 0xff
  alignas(32) uint8_t high5[4][32];  // S[2j+1][hi] >> 1: the top bits of substituted byte j, >> 5
};

constexpr SlicedNibbles make_sliced_nibbles() {
  SlicedNibbles t{};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 32; ++i) {
      t.low3[j][i] = uint8_t(gost89::kSboxZ[2 * j][i % 16] << 3);
      t.high3[j][i] = uint8_t(gost89::kSboxZ[2 * j + 1][i % 16] << 7);
      t.high5[j][i] = uint8_t(gost89::kSboxZ[2 * j + 1][i % 16] >> 1);
    }
  return t;
}

inline constexpr SlicedNibbles kSlicedNibbles = make_sliced_nibbles();

struct SlicedSbox {
  __m256i low3[4], high3[4], high5[4], nibble, ones;

  SlicedSbox() {
    for (int j = 0; j < 4; ++j) {
      low3[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSlicedNibbles.low3[j]));
      high3[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSlicedNibbles.high3[j]));
      high5[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSlicedNibbles.high5[j]));
    }
    nibble = _mm256_set1_epi8(0x0f);
    ones = _mm256_set1_epi8(-1);
  }
};

// Unsigned byte compare x >= y as a mask.
inline __m256i at_least(__m256i x, __m256i y) {
  return _mm256_cmpeq_epi8(_mm256_max_epu8(x, y), x);
}

// b ^= rotl11(S(a + k)), k holding the key's four bytes. The carries are looked ahead:
// byte j generates one when its sum wraps below a, and passes one on when its sum is 0xff,
// so the last byte waits for two mask steps rather than for every byte before it.
inline void sliced_half_round(const SlicedSbox& s, const __m256i* k, const __m256i* a, __m256i* b) {
  __m256i t[4];
  for (int j = 0; j < 4; ++j) t[j] = _mm256_add_epi8(a[j], k[j]);
  const __m256i ones = s.ones;
  // no_carry[j]: no carry into byte j, as a mask.
  const __m256i no_carry1 = at_least(t[0], a[0]);
  const __m256i passes1 = _mm256_cmpeq_epi8(t[1], ones), passes2 = _mm256_cmpeq_epi8(t[2], ones);
  const __m256i no_carry2 =
      _mm256_andnot_si256(_mm256_andnot_si256(no_carry1, passes1), at_least(t[1], a[1]));
  const __m256i no_carry3 =
      _mm256_andnot_si256(_mm256_andnot_si256(no_carry2, passes2), at_least(t[2], a[2]));
  // t + carry = (t + 1) + no_carry, no_carry being 0 or -1.
  __m256i x[4];
  x[0] = t[0];
  x[1] = _mm256_add_epi8(_mm256_sub_epi8(t[1], ones), no_carry1);
  x[2] = _mm256_add_epi8(_mm256_sub_epi8(t[2], ones), no_carry2);
  x[3] = _mm256_add_epi8(_mm256_sub_epi8(t[3], ones), no_carry3);
  __m256i lo[4], hi[4];
  for (int j = 0; j < 4; ++j) {
    lo[j] = _mm256_and_si256(x[j], s.nibble);
    hi[j] = _mm256_and_si256(_mm256_srli_epi16(x[j], 4), s.nibble);
  }
  // Byte m of the rotated result: byte m-1 shifted left by 3, and the top of byte m-2.
  for (int m = 0; m < 4; ++m) {
    const int p = (m + 3) & 3, q = (m + 2) & 3;
    const __m256i shifted = _mm256_or_si256(_mm256_shuffle_epi8(s.low3[p], lo[p]),
                                            _mm256_shuffle_epi8(s.high3[p], hi[p]));
    b[m] = _mm256_xor_si256(b[m], _mm256_or_si256(shifted, _mm256_shuffle_epi8(s.high5[q], hi[q])));
  }
}

// Transposes the 16-bit words of eight registers within each 128-bit lane.
inline void transpose_words(__m256i* v) {
  __m256i t[8], u[8];
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm256_unpacklo_epi16(v[2 * i], v[2 * i + 1]);
    t[2 * i + 1] = _mm256_unpackhi_epi16(v[2 * i], v[2 * i + 1]);
  }
  for (int i = 0; i < 2; ++i) {
    u[4 * i + 0] = _mm256_unpacklo_epi32(t[4 * i + 0], t[4 * i + 2]);
    u[4 * i + 1] = _mm256_unpackhi_epi32(t[4 * i + 0], t[4 * i + 2]);
    u[4 * i + 2] = _mm256_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
    u[4 * i + 3] = _mm256_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    v[2 * i] = _mm256_unpacklo_epi64(u[i], u[i + 4]);
    v[2 * i + 1] = _mm256_unpackhi_epi64(u[i], u[i + 4]);
  }
}

// 32 blocks to their eight byte positions (0-3 the low half, 4-7 the high half) and back.
// Blocks keep one fixed order across the registers; which one does not matter.
inline void to_slices(const uint64_t* in, __m256i* r) {
  const __m256i gather = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15,
                                          0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
  for (int i = 0; i < 8; ++i)
    r[i] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * i)), gather);
  transpose_words(r);
}

inline void from_slices(__m256i* r, uint64_t* out) {
  const __m256i scatter = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15,
                                           0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
  transpose_words(r);
  for (int i = 0; i < 8; ++i)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_shuffle_epi8(r[i], scatter));
}

inline void sliced_batch32(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out) {
  const SlicedSbox s;
  __m256i keys[32][4];
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 4; ++j) keys[i][j] = _mm256_set1_epi8(char(rk.k[i] >> (8 * j)));
  __m256i r[8];
  to_slices(in, r);
  __m256i a[4] = {r[0], r[1], r[2], r[3]}, b[4] = {r[4], r[5], r[6], r[7]};
  for (int i = 0; i < 32; i += 2) {
    // Read the tables afresh each round (see rounds() in shuffle_kernel.h).
    const SlicedSbox* t = &s;
    asm("" : "+r"(t));
    sliced_half_round(*t, keys[i], a, b);
    sliced_half_round(*t, keys[i + 1], b, a);
  }
  // The halves come out swapped: the low word of a block is the last b.
  __m256i o[8] = {b[0], b[1], b[2], b[3], a[0], a[1], a[2], a[3]};
  from_slices(o, out);
}

