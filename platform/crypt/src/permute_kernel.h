// The AVX-512 implementation: byte permutations as S-boxes, a rotate instruction for the
// rotation. Written over exactly these intrinsics and nothing else, so that a scalar model of
// them can run the same source on processors without AVX-512 (the tests do):
//   512-bit: _mm512_loadu_si512 _mm512_storeu_si512 _mm512_set1_epi32 _mm512_add_epi32
//            _mm512_srli_epi32 _mm512_rol_epi32 _mm512_ternarylogic_epi32
//            _mm512_permutexvar_epi8 _mm512_permutex2var_epi32
//            and for the lanes of CBC encryption _mm512_setzero_si512
//            _mm512_maskz_loadu_epi64 _mm512_mask_storeu_epi64 _mm512_unpacklo_epi64
//            _mm512_unpackhi_epi64 _mm512_permutex2var_epi64 _mm512_shuffle_i64x2
//   256-bit: the _mm256_ forms of the same, with _mm256_permutex2var_epi8 for the lookup.
// The including file provides them (and <cstdint>, <cstring>) before including this one,
// inside its anonymous namespace.
//
// Every 32-bit lane holds one half of a block. Byte j of a half passes through S-box 2j (low
// nibble) and 2j+1 (high nibble). One 64-entry byte permutation, indexed by j in bits 4-5 and
// a nibble in bits 0-3, holds the four boxes of one kind, so a round is two lookups for all
// four byte positions: index building, two lookups, two rotations and one three-way xor,
// nine instructions for 16 (or 8) halves. Neither a memory address nor a branch depends on the
// key or the data.
//
// The alternatives counted: byte-wide S-boxes (two 4-bit boxes folded into 256 entries) need a
// table per byte position, so in this layout 8 vpermi2b and selects on the top bit and the
// position per vector; byte-sliced (a register per byte position, as the AVX2 decryption does)
// they take 2 vpermi2b and a select per register, but the addition then needs carries across
// registers and the rotation shifts across bytes: about 45 instructions for 64 halves against 36
// here. GFNI's affine byte maps cannot express the S-boxes, and in this layout there is no byte
// shift left for it to do.
#pragma once

#include "padded_batch.h"
#include "sbox.h"

struct PermuteTables {
  alignas(64) uint8_t low[64];       // low[16j + n] = S[2j][n]
  alignas(64) uint8_t high[64];      // high[16j + n] = S[2j+1][n] << 4
  alignas(64) uint8_t position[64];  // j << 4 in byte j of every lane
  alignas(64) uint8_t nibble[64];    // 0x0f
  // The 32-bit element indices that split 16 blocks into low and high halves and join them.
  alignas(64) uint32_t split512[2][16];
  alignas(64) uint32_t join512[2][16];
  alignas(32) uint32_t split256[2][8];
  alignas(32) uint32_t join256[2][8];
  // The middle step of an 8 x 8 transposition of 64-bit elements: 128-bit pairs interleaved.
  alignas(64) uint64_t pairs512[2][8];
};

constexpr PermuteTables make_permute_tables() {
  PermuteTables t{};
  for (int j = 0; j < 4; ++j)
    for (int n = 0; n < 16; ++n) {
      t.low[16 * j + n] = gost89::kSboxZ[2 * j][n];
      t.high[16 * j + n] = uint8_t(gost89::kSboxZ[2 * j + 1][n] << 4);
    }
  for (int i = 0; i < 64; ++i) {
    t.position[i] = uint8_t((i % 4) << 4);
    t.nibble[i] = 0x0f;
  }
  // Two vectors of blocks hold the halves alternately: low words at even elements. The second
  // vector's elements are numbered after the first's.
  for (int i = 0; i < 16; ++i) {
    t.split512[0][i] = uint32_t(2 * i);
    t.split512[1][i] = uint32_t(2 * i + 1);
    t.join512[0][i] = uint32_t(i / 2 + (i % 2) * 16);
    t.join512[1][i] = uint32_t(8 + i / 2 + (i % 2) * 16);
  }
  for (int i = 0; i < 8; ++i) {
    t.split256[0][i] = uint32_t(2 * i);
    t.split256[1][i] = uint32_t(2 * i + 1);
    t.join256[0][i] = uint32_t(i / 2 + (i % 2) * 8);
    t.join256[1][i] = uint32_t(4 + i / 2 + (i % 2) * 8);
  }
  const uint64_t pairs[2][8] = {{0, 1, 8, 9, 4, 5, 12, 13}, {2, 3, 10, 11, 6, 7, 14, 15}};
  for (int h = 0; h < 2; ++h)
    for (int i = 0; i < 8; ++i) t.pairs512[h][i] = pairs[h][i];
  return t;
}

inline constexpr PermuteTables kPermuteTables = make_permute_tables();

// Truth tables of _mm*_ternarylogic_epi32 over its operands a, b, c.
constexpr int kTernA = 0xf0, kTernB = 0xcc, kTernC = 0xaa;
constexpr int kAndOr = (kTernA & kTernB) | kTernC;  // (a & b) | c
constexpr int kXor3 = kTernA ^ kTernB ^ kTernC;

// 16 halves per vector.
struct Zmm {
  using V = __m512i;
  static constexpr int kHalves = 16;
  struct Table {
    V v;
  };
  static V load(const void* p) { return _mm512_loadu_si512(p); }
  static Table table(const uint8_t* p) { return {load(p)}; }
  static V lookup(const Table& t, V index) { return _mm512_permutexvar_epi8(index, t.v); }
  static V set1(uint32_t k) { return _mm512_set1_epi32(int(k)); }
  static V add(V a, V b) { return _mm512_add_epi32(a, b); }
  static V shr4(V a) { return _mm512_srli_epi32(a, 4); }
  static V rotl11(V a) { return _mm512_rol_epi32(a, 11); }
  template <int F>
  static V tern(V a, V b, V c) { return _mm512_ternarylogic_epi32(a, b, c, F); }
  static void split(V v0, V v1, V& low, V& high) {
    low = _mm512_permutex2var_epi32(v0, load(kPermuteTables.split512[0]), v1);
    high = _mm512_permutex2var_epi32(v0, load(kPermuteTables.split512[1]), v1);
  }
  static void join(V low, V high, V& v0, V& v1) {
    v0 = _mm512_permutex2var_epi32(low, load(kPermuteTables.join512[0]), high);
    v1 = _mm512_permutex2var_epi32(low, load(kPermuteTables.join512[1]), high);
  }
  static void store(void* p, V v) { _mm512_storeu_si512(p, v); }
  // Rows of kBlocks blocks: the first blocks selected by `mask` are read or written, no others.
  static constexpr int kBlocks = 8;
  static V zero() { return _mm512_setzero_si512(); }
  static V load_blocks(const void* p, uint8_t mask) { return _mm512_maskz_loadu_epi64(mask, p); }
  static void store_blocks(void* p, uint8_t mask, V v) { _mm512_mask_storeu_epi64(p, mask, v); }
  // rows[i] element j becomes rows[j] element i.
  static void transpose(V* r) {
    V a[8], b[8];
    for (int i = 0; i < 8; i += 2) {
      a[i] = _mm512_unpacklo_epi64(r[i], r[i + 1]);
      a[i + 1] = _mm512_unpackhi_epi64(r[i], r[i + 1]);
    }
    const V low = load(kPermuteTables.pairs512[0]), high = load(kPermuteTables.pairs512[1]);
    for (int h = 0; h < 8; h += 4)
      for (int j = 0; j < 2; ++j) {
        b[h + j] = _mm512_permutex2var_epi64(a[h + j], low, a[h + 2 + j]);
        b[h + 2 + j] = _mm512_permutex2var_epi64(a[h + j], high, a[h + 2 + j]);
      }
    for (int j = 0; j < 4; ++j) {
      r[j] = _mm512_shuffle_i64x2(b[j], b[4 + j], 0x44);
      r[j + 4] = _mm512_shuffle_i64x2(b[j], b[4 + j], 0xee);
    }
  }
};

// 8 halves per vector; the 64-entry lookup spans two registers.
struct Ymm {
  using V = __m256i;
  static constexpr int kHalves = 8;
  struct Table {
    V v0, v1;
  };
  static V load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
  static Table table(const uint8_t* p) { return {load(p), load(p + 32)}; }
  static V lookup(const Table& t, V index) { return _mm256_permutex2var_epi8(t.v0, index, t.v1); }
  static V set1(uint32_t k) { return _mm256_set1_epi32(int(k)); }
  static V add(V a, V b) { return _mm256_add_epi32(a, b); }
  static V shr4(V a) { return _mm256_srli_epi32(a, 4); }
  static V rotl11(V a) { return _mm256_rol_epi32(a, 11); }
  template <int F>
  static V tern(V a, V b, V c) { return _mm256_ternarylogic_epi32(a, b, c, F); }
  static void split(V v0, V v1, V& low, V& high) {
    low = _mm256_permutex2var_epi32(v0, load(kPermuteTables.split256[0]), v1);
    high = _mm256_permutex2var_epi32(v0, load(kPermuteTables.split256[1]), v1);
  }
  static void join(V low, V high, V& v0, V& v1) {
    v0 = _mm256_permutex2var_epi32(low, load(kPermuteTables.join256[0]), high);
    v1 = _mm256_permutex2var_epi32(low, load(kPermuteTables.join256[1]), high);
  }
  static void store(void* p, V v) { _mm256_storeu_si256(static_cast<V*>(p), v); }
  static constexpr int kBlocks = 4;
  static V zero() { return _mm256_setzero_si256(); }
  static V load_blocks(const void* p, uint8_t mask) { return _mm256_maskz_loadu_epi64(mask, p); }
  static void store_blocks(void* p, uint8_t mask, V v) { _mm256_mask_storeu_epi64(p, mask, v); }
  static void transpose(V* r) {
    const V a0 = _mm256_unpacklo_epi64(r[0], r[1]), a1 = _mm256_unpackhi_epi64(r[0], r[1]);
    const V a2 = _mm256_unpacklo_epi64(r[2], r[3]), a3 = _mm256_unpackhi_epi64(r[2], r[3]);
    r[0] = _mm256_shuffle_i64x2(a0, a2, 0);
    r[1] = _mm256_shuffle_i64x2(a1, a3, 0);
    r[2] = _mm256_shuffle_i64x2(a0, a2, 3);
    r[3] = _mm256_shuffle_i64x2(a1, a3, 3);
  }
};

template <class O>
struct PermuteSbox {
  using V = typename O::V;
  typename O::Table low = O::table(kPermuteTables.low), high = O::table(kPermuteTables.high);
  V position = O::load(kPermuteTables.position), nibble = O::load(kPermuteTables.nibble);

  // b ^ rotl11(S(a + k)). The rotation distributes over the two lookups' disjoint nibbles.
  V half_round(uint32_t k, V a, V b) const {
    const V x = O::add(a, O::set1(k));
    const V low_index = O::template tern<kAndOr>(x, nibble, position);
    const V high_index = O::template tern<kAndOr>(O::shr4(x), nibble, position);
    return O::template tern<kXor3>(b, O::rotl11(O::lookup(low, low_index)),
                                   O::rotl11(O::lookup(high, high_index)));
  }
};

// R vectors of halves through all 32 rounds, interleaved. The round keys are read from rk in
// every round (a broadcast operand), never copied.
template <class O, int R>
inline void permute_rounds(const PermuteSbox<O>& s, const gost89::RoundKeys& rk,
                           typename O::V* a, typename O::V* b) {
  for (int i = 0; i < 32; i += 2) {
    for (int r = 0; r < R; ++r) b[r] = s.half_round(rk.k[i], a[r], b[r]);
    for (int r = 0; r < R; ++r) a[r] = s.half_round(rk.k[i + 1], b[r], a[r]);
  }
}

// R vectors of blocks' halves through all 32 rounds.
template <class O, int R>
inline void permute_batch(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out) {
  using V = typename O::V;
  const PermuteSbox<O> s;
  V a[R], b[R];
  for (int r = 0; r < R; ++r) {
    const uint64_t* p = in + O::kHalves * r;
    O::split(O::load(p), O::load(p + O::kHalves / 2), a[r], b[r]);
  }
  permute_rounds<O, R>(s, rk, a, b);
  // The halves come out swapped: the low word of a block is the last b.
  for (int r = 0; r < R; ++r) {
    V v0, v1;
    O::join(b[r], a[r], v0, v1);
    O::store(out + O::kHalves * r, v0);
    O::store(out + O::kHalves * r + O::kHalves / 2, v1);
  }
}

// Up to 128 blocks: 16, 32, 64 or 128 of them. Sixteen chains are too few to fill the
// processor for the latency of a round; 128 blocks (eight 512-bit vectors) measured best.
// The 256-bit form takes 128 as twice 64, having half the registers' width.
constexpr unsigned kPermuteBatchWidth = 128;

template <class O>
inline void permute_batch_any(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out,
                              unsigned count) {
  const unsigned width = count <= 16 ? 16 : count <= 32 ? 32 : count <= 64 ? 64 : 128;
  padded_batch<kPermuteBatchWidth>(in, out, count, width, [&](const uint64_t* src, uint64_t* dst) {
    constexpr int kPer = O::kHalves;  // blocks per vector
    if (width == 16) {
      permute_batch<O, 16 / kPer>(rk, src, dst);
    } else if (width == 32) {
      permute_batch<O, 32 / kPer>(rk, src, dst);
    } else if (width == 64) {
      permute_batch<O, 64 / kPer>(rk, src, dst);
    } else if constexpr (kPer == 16) {
      permute_batch<O, 128 / kPer>(rk, src, dst);
    } else {
      permute_batch<O, 64 / kPer>(rk, src, dst);
      permute_batch<O, 64 / kPer>(rk, src + 64, dst + 64);
    }
  });
}

// CBC encryption of R * kHalves chains at once, their halves in registers from block to block.
// The blocks go through in tiles of kBlocks steps: each lane's next kBlocks blocks are read
// whole and transposed, so that a step takes one row of the tile; the ciphertext goes back
// the same way. (Gathering a block of every lane at each step ran at half the speed.)
template <class O, int R>
inline void permute_cbc_lanes(const gost89::RoundKeys& rk, gost89::Lanes& lanes, unsigned count,
                              size_t blocks) {
  using V = typename O::V;
  constexpr int kB = O::kBlocks, kGroups = 2 * R, kLanes = kGroups * kB;
  const PermuteSbox<O> s;
  // a holds the chains' high words, b their low words: as the rounds leave them.
  V a[R], b[R];
  for (int r = 0; r < R; ++r)
    O::split(O::load(&lanes.chain[2 * r * kB]), O::load(&lanes.chain[(2 * r + 1) * kB]), b[r], a[r]);
  alignas(64) uint64_t in_tile[kB][kLanes], out_tile[kB][kLanes];
  for (size_t base = 0; base < blocks; base += kB) {
    const unsigned n = blocks - base < size_t(kB) ? unsigned(blocks - base) : unsigned(kB);
    const uint8_t steps = uint8_t((1u << n) - 1);
    for (int g = 0; g < kGroups; ++g) {
      V rows[kB];
      for (int l = 0; l < kB; ++l) {
        const unsigned lane = unsigned(g * kB + l);
        rows[l] = lane < count ? O::load_blocks(lanes.in[lane] + 8 * base, steps) : O::zero();
      }
      O::transpose(rows);
      for (int t = 0; t < kB; ++t) O::store(&in_tile[t][g * kB], rows[t]);
    }
    for (unsigned t = 0; t < n; ++t) {
      for (int r = 0; r < R; ++r) {
        V low, high;
        O::split(O::load(&in_tile[t][2 * r * kB]), O::load(&in_tile[t][(2 * r + 1) * kB]), low, high);
        const V x = O::template tern<kTernA ^ kTernB>(low, b[r], b[r]);
        b[r] = O::template tern<kTernA ^ kTernB>(high, a[r], a[r]);
        a[r] = x;
      }
      permute_rounds<O, R>(s, rk, a, b);
      for (int r = 0; r < R; ++r) {
        V v0, v1;
        O::join(b[r], a[r], v0, v1);
        O::store(&out_tile[t][2 * r * kB], v0);
        O::store(&out_tile[t][(2 * r + 1) * kB], v1);
      }
    }
    for (int g = 0; g < kGroups; ++g) {
      V rows[kB];
      for (int t = 0; t < kB; ++t) rows[t] = O::load(&out_tile[t][g * kB]);
      O::transpose(rows);
      for (int l = 0; l < kB; ++l) {
        const unsigned lane = unsigned(g * kB + l);
        if (lane < count) O::store_blocks(lanes.out[lane] + 8 * base, steps, rows[l]);
      }
    }
  }
  // Only the live lanes' chains: the others belong to chains the caller ran further before.
  uint64_t chain[kLanes];
  for (int r = 0; r < R; ++r) {
    V v0, v1;
    O::join(b[r], a[r], v0, v1);
    O::store(&chain[2 * r * kB], v0);
    O::store(&chain[(2 * r + 1) * kB], v1);
  }
  std::memcpy(lanes.chain, chain, count * sizeof(uint64_t));
}

template <class O>
inline void permute_cbc_lanes_any(const gost89::RoundKeys& rk, gost89::Lanes& lanes,
                                  unsigned count, size_t blocks) {
  constexpr int kPer = O::kHalves;
  static_assert(gost89::kMaxLanes % kPer == 0);
  if (count <= unsigned(kPer))
    permute_cbc_lanes<O, 1>(rk, lanes, count, blocks);
  else if (count <= 2u * kPer)
    permute_cbc_lanes<O, 2>(rk, lanes, count, blocks);
  else
    permute_cbc_lanes<O, gost89::kMaxLanes / kPer>(rk, lanes, count, blocks);
}
