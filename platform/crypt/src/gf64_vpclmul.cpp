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
  const __m512i swap = _mm512_set_epi64(0x08090a0b0c0d0e0f, 0x0001020304050607, 0x08090a0b0c0d0e0f, 0x0001020304050607,
                                        0x08090a0b0c0d0e0f, 0x0001020304050607, 0x08090a0b0c0d0e0f, 0x0001020304050607);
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
  alignas(64) uint64_t lanes[8];
  _mm512_store_si512(lanes, all);
  acc.lo ^= lanes[0] ^ lanes[2] ^ lanes[4] ^ lanes[6];
  acc.hi ^= lanes[1] ^ lanes[3] ^ lanes[5] ^ lanes[7];
  wipe_memory(lanes, sizeof lanes);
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
