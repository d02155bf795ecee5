// GF(2^64) products with VPCLMULQDQ on 512-bit registers, eight blocks a register. Built with
// AVX-512 F/BW and VPCLMULQDQ; chosen only where the system saves the 512-bit state.
#include "mgm.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "cpu_features.h"

namespace gost89 {
namespace {

constexpr uint32_t kVpclmulqdq = 1u << 10;  // CPUID.7.0:ECX

bool supported() { return avx512_vbmi_supported() && (read_cpuid().leaf7_ecx & kVpclmulqdq); }

// Each qword big-endian, within every 128-bit lane.
__m512i swapped(const unsigned char* p) {
  const __m512i swap = _mm512_broadcast_i32x4(_mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
  return _mm512_shuffle_epi8(_mm512_loadu_si512(p), swap);
}

void accumulate(const uint64_t* h, const unsigned char* data, size_t blocks, Gf128& acc) {
  __m512i a0 = _mm512_setzero_si512(), a1 = a0, a2 = a0, a3 = a0;
  size_t i = 0;
  for (; i + 16 <= blocks; i += 16) {
    const __m512i h0 = _mm512_loadu_si512(h + i), h1 = _mm512_loadu_si512(h + i + 8);
    const __m512i d0 = swapped(data + 8 * i), d1 = swapped(data + 8 * i + 64);
    a0 = _mm512_xor_si512(a0, _mm512_clmulepi64_epi128(h0, d0, 0x00));
    a1 = _mm512_xor_si512(a1, _mm512_clmulepi64_epi128(h0, d0, 0x11));
    a2 = _mm512_xor_si512(a2, _mm512_clmulepi64_epi128(h1, d1, 0x00));
    a3 = _mm512_xor_si512(a3, _mm512_clmulepi64_epi128(h1, d1, 0x11));
  }
  if (i < blocks) {
    // The rest through a zero-padded copy: a block of zeros adds nothing.
    alignas(64) uint64_t hs[16] = {};
    alignas(64) unsigned char ds[128] = {};
    __builtin_memcpy(hs, h + i, 8 * (blocks - i));
    __builtin_memcpy(ds, data + 8 * i, 8 * (blocks - i));
    const __m512i h0 = _mm512_load_si512(hs), h1 = _mm512_load_si512(hs + 8);
    const __m512i d0 = swapped(ds), d1 = swapped(ds + 64);
    a0 = _mm512_xor_si512(a0, _mm512_clmulepi64_epi128(h0, d0, 0x00));
    a1 = _mm512_xor_si512(a1, _mm512_clmulepi64_epi128(h0, d0, 0x11));
    a2 = _mm512_xor_si512(a2, _mm512_clmulepi64_epi128(h1, d1, 0x00));
    a3 = _mm512_xor_si512(a3, _mm512_clmulepi64_epi128(h1, d1, 0x11));
    wipe_memory(hs, sizeof hs);
    wipe_memory(ds, sizeof ds);
  }
  const __m512i all = _mm512_xor_si512(_mm512_xor_si512(a0, a1), _mm512_xor_si512(a2, a3));
  const __m256i half = _mm256_xor_si256(_mm512_castsi512_si256(all), _mm512_extracti64x4_epi64(all, 1));
  const __m128i lane = _mm_xor_si128(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
  acc.lo ^= uint64_t(_mm_cvtsi128_si64(lane));
  acc.hi ^= uint64_t(_mm_extract_epi64(lane, 1));
}

}  // namespace

const GfMultiplier gf_vpclmul = {"vpclmul", supported, accumulate};

}  // namespace gost89
#else
namespace gost89 {
static bool never() { return false; }
const GfMultiplier gf_vpclmul = {"vpclmul", never, nullptr};
}  // namespace gost89
#endif
