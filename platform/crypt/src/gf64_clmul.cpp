// GF(2^64) products with PCLMULQDQ, two blocks a register. Built with -mpclmul -msse4.1.
#include "mgm.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "cpu_features.h"

namespace gost89 {
namespace {

constexpr uint32_t kPclmulqdq = 1u << 1;  // CPUID.1:ECX
constexpr uint32_t kNeeded = kPclmulqdq | 1u << 9 | 1u << 19;  // and SSSE3, SSE4.1

bool supported() {
  const CpuId id = read_cpuid();
  return (id.leaf1_ecx & kNeeded) == kNeeded;
}

void accumulate(const uint64_t* h, const unsigned char* data, size_t blocks, Gf128& acc) {
  const __m128i swap = _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
  __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 2 <= blocks; i += 2) {
    const __m128i hv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
    const __m128i dv = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 8 * i)), swap);
    lo = _mm_xor_si128(lo, _mm_clmulepi64_si128(hv, dv, 0x00));
    hi = _mm_xor_si128(hi, _mm_clmulepi64_si128(hv, dv, 0x11));
  }
  if (i < blocks) {
    const __m128i hv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(h + i));
    const __m128i dv = _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + 8 * i)), swap);
    lo = _mm_xor_si128(lo, _mm_clmulepi64_si128(hv, dv, 0x00));
  }
  const __m128i both = _mm_xor_si128(lo, hi);
  acc.lo ^= uint64_t(_mm_cvtsi128_si64(both));
  acc.hi ^= uint64_t(_mm_extract_epi64(both, 1));
}

}  // namespace

const GfMultiplier gf_clmul = {"clmul", supported, accumulate};

}  // namespace gost89
#else
namespace gost89 {
static bool never() { return false; }
const GfMultiplier gf_clmul = {"clmul", never, nullptr};
}  // namespace gost89
#endif
