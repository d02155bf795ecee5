// Byte-shuffle implementation on AVX2: 16 blocks as two pairs of 256-bit vectors, eight
// lanes each. Built with -mavx2; chosen only when the processor and system support AVX2.
#include "engine.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "sbox.h"

namespace {
#include "shuffle_sse.h"

using Y = __m256i;

inline Y set1(Y, uint32_t v) { return _mm256_set1_epi32(int(v)); }
inline Y broadcast16(Y, const uint8_t* p) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}
inline Y add(Y a, Y b) { return _mm256_add_epi32(a, b); }
inline Y andv(Y a, Y b) { return _mm256_and_si256(a, b); }
inline Y orv(Y a, Y b) { return _mm256_or_si256(a, b); }
inline Y xorv(Y a, Y b) { return _mm256_xor_si256(a, b); }
inline Y lookup(Y table, Y index) { return _mm256_shuffle_epi8(table, index); }
// As for the 128-bit type: two byte blends, then a 16-bit blend.
inline Y merge_positions(Y y0, Y y1, Y y2, Y y3, const Y* position) {
  Y low = _mm256_blendv_epi8(y0, y1, position[1]);
  Y high = _mm256_blendv_epi8(y2, y3, position[3]);
  return _mm256_blend_epi16(low, high, 0xaa);
}
template <int N>
inline Y shr(Y a) { return _mm256_srli_epi32(a, N); }
template <int N>
inline Y shl(Y a) { return _mm256_slli_epi32(a, N); }

// Four blocks per vector; a pair is eight. Lanes end up permuted within each 128-bit half,
// and store2 undoes exactly that permutation.
struct PairY {
  Y v0, v1;
};
inline PairY load2(Y, const uint64_t* p) {
  return {_mm256_loadu_si256(reinterpret_cast<const Y*>(p)),
          _mm256_loadu_si256(reinterpret_cast<const Y*>(p + 4))};
}
inline void split(PairY p, Y& a, Y& b) {
  __m256 f0 = _mm256_castsi256_ps(p.v0), f1 = _mm256_castsi256_ps(p.v1);
  a = _mm256_castps_si256(_mm256_shuffle_ps(f0, f1, _MM_SHUFFLE(2, 0, 2, 0)));
  b = _mm256_castps_si256(_mm256_shuffle_ps(f0, f1, _MM_SHUFFLE(3, 1, 3, 1)));
}
inline void store2(uint64_t* p, Y low, Y high) {
  _mm256_storeu_si256(reinterpret_cast<Y*>(p), _mm256_unpacklo_epi32(low, high));
  _mm256_storeu_si256(reinterpret_cast<Y*>(p + 4), _mm256_unpackhi_epi32(low, high));
}

#include "shuffle_kernel.h"
#include "sliced_avx2.h"
using Wide = Y;
constexpr int kPairs = 2;
inline void batch32(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out) {
  sliced_batch32(rk, in, out);
}
#include "shuffle_common.h"
bool supported() { return __builtin_cpu_supports("avx2"); }

// All sixteen registers, whole: the kernels hold round keys in any of them.
void clear_registers() {
  asm volatile("vzeroall" : : : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
               "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}
}  // namespace

const gost89::Engine gost89::avx2_engine = {"avx2", true, supported, block, cbc_encrypt,
                                            batch, kBatchWidth, clear_registers, nullptr};
#else
static bool never() { return false; }
const gost89::Engine gost89::avx2_engine = {"avx2", true, never, nullptr, nullptr, nullptr, 0, nullptr, nullptr};
#endif
