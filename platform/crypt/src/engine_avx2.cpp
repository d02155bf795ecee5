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
// Out of line: inlined at both of padded_batch's calls, the kernel ran 7% slower.
[[gnu::noinline]] void batch32(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out) {
  sliced_batch32(rk, in, out);
}

// rows[i] element j becomes rows[j] element i, for four rows of four blocks.
inline void transpose4_blocks(Y* r) {
  const Y a0 = _mm256_unpacklo_epi64(r[0], r[1]), a1 = _mm256_unpackhi_epi64(r[0], r[1]);
  const Y a2 = _mm256_unpacklo_epi64(r[2], r[3]), a3 = _mm256_unpackhi_epi64(r[2], r[3]);
  r[0] = _mm256_permute2x128_si256(a0, a2, 0x20);
  r[1] = _mm256_permute2x128_si256(a1, a3, 0x20);
  r[2] = _mm256_permute2x128_si256(a0, a2, 0x31);
  r[3] = _mm256_permute2x128_si256(a1, a3, 0x31);
}

// CBC encryption of up to 8R chains, R vector pairs of halves kept in registers from block to
// block; the round keys are broadcast once. Chained, the lane layout runs 1.2x faster than
// the byte-sliced one (whose rounds spill registers on the dependency chain). The lanes are
// read and written in tiles of four blocks, transposed so that a step takes its blocks in a row.
template <int R>
void shuffle_cbc_lanes(const gost89::RoundKeys& rk, gost89::Lanes& lanes, unsigned count,
                       size_t blocks) {
  constexpr unsigned kLanes = 8 * R, kTile = 4;
  const Sbox<Y> s;
  Y keys[32];
  for (int i = 0; i < 32; ++i) keys[i] = set1(Y{}, rk.k[i]);
  alignas(32) uint64_t chain[kLanes] = {};
  std::memcpy(chain, lanes.chain, count * sizeof(uint64_t));
  // b holds the chains' low words, a their high words: as the rounds leave them.
  Y a[R], b[R];
  for (int r = 0; r < R; ++r) split(load2(Y{}, chain + 8 * r), b[r], a[r]);
  alignas(32) uint64_t in_tile[kTile][kLanes], out_tile[kTile][kLanes];
  for (size_t base = 0; base < blocks; base += kTile) {
    const size_t n = blocks - base < kTile ? blocks - base : kTile;
    for (unsigned g = 0; g < kLanes; g += 4) {
      Y rows[4];
      for (unsigned l = 0; l < 4; ++l) {
        const unsigned char* p = g + l < count ? lanes.in[g + l] + 8 * base : nullptr;
        if (p && n == kTile) {
          rows[l] = _mm256_loadu_si256(reinterpret_cast<const Y*>(p));
        } else {
          alignas(32) uint64_t part[kTile] = {};
          if (p) std::memcpy(part, p, 8 * n);
          rows[l] = _mm256_load_si256(reinterpret_cast<const Y*>(part));
        }
      }
      transpose4_blocks(rows);
      for (unsigned t = 0; t < kTile; ++t) _mm256_store_si256(reinterpret_cast<Y*>(&in_tile[t][g]), rows[t]);
    }
    for (size_t t = 0; t < n; ++t) {
      for (int r = 0; r < R; ++r) {
        Y low, high;
        split(load2(Y{}, &in_tile[t][8 * r]), low, high);
        const Y x = xorv(low, b[r]);
        b[r] = xorv(high, a[r]);
        a[r] = x;
      }
      rounds<Y, R>(s, keys, a, b);
      for (int r = 0; r < R; ++r) store2(&out_tile[t][8 * r], b[r], a[r]);
    }
    for (unsigned g = 0; g < kLanes && g < count; g += 4) {
      Y rows[4];
      for (unsigned t = 0; t < kTile; ++t) rows[t] = _mm256_load_si256(reinterpret_cast<const Y*>(&out_tile[t][g]));
      transpose4_blocks(rows);
      for (unsigned l = 0; l < 4 && g + l < count; ++l) {
        unsigned char* p = lanes.out[g + l] + 8 * base;
        if (n == kTile) {
          _mm256_storeu_si256(reinterpret_cast<Y*>(p), rows[l]);
        } else {
          alignas(32) uint64_t part[kTile];
          _mm256_store_si256(reinterpret_cast<Y*>(part), rows[l]);
          std::memcpy(p, part, 8 * n);
        }
      }
    }
  }
  for (int r = 0; r < R; ++r) store2(chain + 8 * r, b[r], a[r]);
  std::memcpy(lanes.chain, chain, count * sizeof(uint64_t));
}

void cbc_encrypt_lanes(const gost89::RoundKeys& rk, gost89::Lanes& lanes, unsigned count, size_t blocks) {
  static_assert(gost89::kMaxLanes == 32);
  if (count <= 8)
    shuffle_cbc_lanes<1>(rk, lanes, count, blocks);
  else if (count <= 16)
    shuffle_cbc_lanes<2>(rk, lanes, count, blocks);
  else if (count <= 24)
    shuffle_cbc_lanes<3>(rk, lanes, count, blocks);
  else
    shuffle_cbc_lanes<4>(rk, lanes, count, blocks);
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
                                            batch, kBatchWidth, clear_registers,
                                            cbc_encrypt_lanes};
#else
static bool never() { return false; }
const gost89::Engine gost89::avx2_engine = {"avx2", true, never, nullptr, nullptr, nullptr, 0, nullptr, nullptr};
#endif
