// A scalar model of the AVX-512 intrinsics the permutation kernel uses, after the instruction
// set reference: element by element, same argument order, same index bits. Compiling the
// kernel against this instead of <immintrin.h> runs its exact source where the processor has
// no AVX-512. With AVX512_MODEL_CONSTANT_TIME the byte lookups read every table entry, so
// that memcheck sees only what the kernel itself does with secret data.
#pragma once

#include <cstdint>
#include <cstring>

namespace avx512_model {

template <int Bytes>
struct alignas(Bytes) Vec {
  static constexpr int kBytes = Bytes, kWords = Bytes / 4;
  union {
    uint8_t b[Bytes];
    uint32_t d[Bytes / 4];
    uint64_t q[Bytes / 8];
  };
};
using __m512i = Vec<64>;
using __m256i = Vec<32>;
using __mmask8 = uint8_t;

template <class V>
inline V load(const void* p) {
  V r;
  std::memcpy(r.b, p, V::kBytes);
  return r;
}

template <class V, class F>
inline V each_word(F f) {
  V r;
  for (int i = 0; i < V::kWords; ++i) r.d[i] = f(i);
  return r;
}

// Per bit: imm8 bit number (a << 2 | b << 1 | c).
inline uint32_t ternary(uint32_t a, uint32_t b, uint32_t c, int imm) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (imm >> i & 1) r |= (i & 4 ? a : ~a) & (i & 2 ? b : ~b) & (i & 1 ? c : ~c);
  return r;
}

inline uint32_t rotl(uint32_t a, int n) {
  n &= 31;
  return n ? a << n | a >> (32 - n) : a;
}

// table[index], index < n: a load, or a scan of the whole table.
inline uint8_t pick(const uint8_t* table, unsigned n, unsigned index) {
#ifdef AVX512_MODEL_CONSTANT_TIME
  uint8_t r = 0;
  for (unsigned t = 0; t < n; ++t) {
    const unsigned diff = t ^ index;
    const uint8_t all = uint8_t(((diff | (0u - diff)) >> 31) - 1u);  // 0xff where t == index
    r |= table[t] & all;
  }
  return r;
#else
  (void)n;
  return table[index];
#endif
}

// 512-bit.
inline __m512i _mm512_loadu_si512(const void* p) { return load<__m512i>(p); }
inline void _mm512_storeu_si512(void* p, __m512i a) { std::memcpy(p, a.b, 64); }
inline __m512i _mm512_set1_epi32(int v) {
  return each_word<__m512i>([&](int) { return uint32_t(v); });
}
inline __m512i _mm512_add_epi32(__m512i a, __m512i b) {
  return each_word<__m512i>([&](int i) { return a.d[i] + b.d[i]; });
}
inline __m512i _mm512_srli_epi32(__m512i a, unsigned n) {
  return each_word<__m512i>([&](int i) { return n > 31 ? 0u : a.d[i] >> n; });
}
inline __m512i _mm512_rol_epi32(__m512i a, int n) {
  return each_word<__m512i>([&](int i) { return rotl(a.d[i], n); });
}
inline __m512i _mm512_ternarylogic_epi32(__m512i a, __m512i b, __m512i c, int imm) {
  return each_word<__m512i>([&](int i) { return ternary(a.d[i], b.d[i], c.d[i], imm); });
}
// VPERMB: byte i = table byte (index byte i bits 5:0).
inline __m512i _mm512_permutexvar_epi8(__m512i index, __m512i table) {
  __m512i r;
  for (int i = 0; i < 64; ++i) r.b[i] = pick(table.b, 64, index.b[i] & 63u);
  return r;
}
// VPERMI2D/VPERMT2D: element i from b if index bit 4 is set, else from a, at bits 3:0.
inline __m512i _mm512_permutex2var_epi32(__m512i a, __m512i index, __m512i b) {
  return each_word<__m512i>([&](int i) {
    const uint32_t x = index.d[i];
    return x & 16 ? b.d[x & 15] : a.d[x & 15];
  });
}
inline __m512i _mm512_setzero_si512() { return each_word<__m512i>([](int) { return 0u; }); }

// The first elements selected by k; the others are zero, or not written. Unselected elements
// touch no memory.
template <class V>
inline V masked_load64(unsigned k, const void* p) {
  V r;
  for (int i = 0; i < V::kBytes / 8; ++i) {
    r.q[i] = 0;
    if (k >> i & 1) std::memcpy(&r.q[i], static_cast<const char*>(p) + 8 * i, 8);
  }
  return r;
}
template <class V>
inline void masked_store64(void* p, unsigned k, V a) {
  for (int i = 0; i < V::kBytes / 8; ++i)
    if (k >> i & 1) std::memcpy(static_cast<char*>(p) + 8 * i, &a.q[i], 8);
}
// Within each 128-bit lane: the low (or high) element of a, then that of b.
template <class V>
inline V unpack64(V a, V b, int high) {
  V r;
  for (int i = 0; i < V::kBytes / 8; i += 2) {
    r.q[i] = a.q[i + high];
    r.q[i + 1] = b.q[i + high];
  }
  return r;
}
inline __m512i _mm512_maskz_loadu_epi64(__mmask8 k, const void* p) { return masked_load64<__m512i>(k, p); }
inline void _mm512_mask_storeu_epi64(void* p, __mmask8 k, __m512i a) { masked_store64(p, k, a); }
inline __m512i _mm512_unpacklo_epi64(__m512i a, __m512i b) { return unpack64(a, b, 0); }
inline __m512i _mm512_unpackhi_epi64(__m512i a, __m512i b) { return unpack64(a, b, 1); }
// Element i from b if index bit 3 is set, else from a, at bits 2:0.
inline __m512i _mm512_permutex2var_epi64(__m512i a, __m512i index, __m512i b) {
  __m512i r;
  for (int i = 0; i < 8; ++i) r.q[i] = index.q[i] & 8 ? b.q[index.q[i] & 7] : a.q[index.q[i] & 7];
  return r;
}
// 128-bit lanes 0 and 1 from a, 2 and 3 from b, each chosen by two bits of imm.
inline __m512i _mm512_shuffle_i64x2(__m512i a, __m512i b, int imm) {
  __m512i r;
  for (int i = 0; i < 4; ++i) {
    const __m512i& src = i < 2 ? a : b;
    const int lane = imm >> (2 * i) & 3;
    r.q[2 * i] = src.q[2 * lane];
    r.q[2 * i + 1] = src.q[2 * lane + 1];
  }
  return r;
}

// 256-bit (AVX-512VL).
inline __m256i _mm256_loadu_si256(const __m256i* p) { return load<__m256i>(p); }
inline void _mm256_storeu_si256(__m256i* p, __m256i a) { std::memcpy(p, a.b, 32); }
inline __m256i _mm256_set1_epi32(int v) {
  return each_word<__m256i>([&](int) { return uint32_t(v); });
}
inline __m256i _mm256_add_epi32(__m256i a, __m256i b) {
  return each_word<__m256i>([&](int i) { return a.d[i] + b.d[i]; });
}
inline __m256i _mm256_srli_epi32(__m256i a, unsigned n) {
  return each_word<__m256i>([&](int i) { return n > 31 ? 0u : a.d[i] >> n; });
}
inline __m256i _mm256_rol_epi32(__m256i a, int n) {
  return each_word<__m256i>([&](int i) { return rotl(a.d[i], n); });
}
inline __m256i _mm256_ternarylogic_epi32(__m256i a, __m256i b, __m256i c, int imm) {
  return each_word<__m256i>([&](int i) { return ternary(a.d[i], b.d[i], c.d[i], imm); });
}
// VPERMI2B/VPERMT2B: byte i from b if index bit 5 is set, else from a, at bits 4:0.
inline __m256i _mm256_permutex2var_epi8(__m256i a, __m256i index, __m256i b) {
  uint8_t both[64];
  std::memcpy(both, a.b, 32);
  std::memcpy(both + 32, b.b, 32);
  __m256i r;
  for (int i = 0; i < 32; ++i) r.b[i] = pick(both, 64, index.b[i] & 63u);
  return r;
}
// Element i from b if index bit 3 is set, else from a, at bits 2:0.
inline __m256i _mm256_permutex2var_epi32(__m256i a, __m256i index, __m256i b) {
  return each_word<__m256i>([&](int i) {
    const uint32_t x = index.d[i];
    return x & 8 ? b.d[x & 7] : a.d[x & 7];
  });
}

inline __m256i _mm256_setzero_si256() { return each_word<__m256i>([](int) { return 0u; }); }
inline __m256i _mm256_maskz_loadu_epi64(__mmask8 k, const void* p) { return masked_load64<__m256i>(k, p); }
inline void _mm256_mask_storeu_epi64(void* p, __mmask8 k, __m256i a) { masked_store64(p, k & 15u, a); }
inline __m256i _mm256_unpacklo_epi64(__m256i a, __m256i b) { return unpack64(a, b, 0); }
inline __m256i _mm256_unpackhi_epi64(__m256i a, __m256i b) { return unpack64(a, b, 1); }
// The low 128-bit lane from a, the high one from b, each chosen by one bit of imm.
inline __m256i _mm256_shuffle_i64x2(__m256i a, __m256i b, int imm) {
  __m256i r;
  const int low = imm & 1, high = imm >> 1 & 1;
  r.q[0] = a.q[2 * low];
  r.q[1] = a.q[2 * low + 1];
  r.q[2] = b.q[2 * high];
  r.q[3] = b.q[2 * high + 1];
  return r;
}

}  // namespace avx512_model
