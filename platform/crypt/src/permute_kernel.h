// The AVX-512 implementation: byte permutations as S-boxes, a rotate instruction for the
// rotation. Written over exactly these intrinsics and nothing else, so that a scalar model of
// them can run the same source on processors without AVX-512 (the tests do):
//   512-bit: _mm512_loadu_si512 _mm512_storeu_si512 _mm512_set1_epi32 _mm512_add_epi32
//            _mm512_srli_epi32 _mm512_rol_epi32 _mm512_ternarylogic_epi32
//            _mm512_permutexvar_epi8 _mm512_permutex2var_epi32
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
  static void split(const uint64_t* in, V& low, V& high) {
    const V v0 = load(in), v1 = load(in + 8);
    low = _mm512_permutex2var_epi32(v0, load(kPermuteTables.split512[0]), v1);
    high = _mm512_permutex2var_epi32(v0, load(kPermuteTables.split512[1]), v1);
  }
  static void join(uint64_t* out, V low, V high) {
    _mm512_storeu_si512(out, _mm512_permutex2var_epi32(low, load(kPermuteTables.join512[0]), high));
    _mm512_storeu_si512(out + 8, _mm512_permutex2var_epi32(low, load(kPermuteTables.join512[1]), high));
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
  static void split(const uint64_t* in, V& low, V& high) {
    const V v0 = load(in), v1 = load(in + 4);
    low = _mm256_permutex2var_epi32(v0, load(kPermuteTables.split256[0]), v1);
    high = _mm256_permutex2var_epi32(v0, load(kPermuteTables.split256[1]), v1);
  }
  static void join(uint64_t* out, V low, V high) {
    _mm256_storeu_si256(reinterpret_cast<V*>(out),
                        _mm256_permutex2var_epi32(low, load(kPermuteTables.join256[0]), high));
    _mm256_storeu_si256(reinterpret_cast<V*>(out + 4),
                        _mm256_permutex2var_epi32(low, load(kPermuteTables.join256[1]), high));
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

// R vectors of blocks' halves through all 32 rounds, interleaved. The round keys are read
// from rk in every round (a broadcast operand), never copied.
template <class O, int R>
inline void permute_batch(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out) {
  using V = typename O::V;
  const PermuteSbox<O> s;
  V a[R], b[R];
  for (int r = 0; r < R; ++r) O::split(in + O::kHalves * r, a[r], b[r]);
  for (int i = 0; i < 32; i += 2) {
    for (int r = 0; r < R; ++r) b[r] = s.half_round(rk.k[i], a[r], b[r]);
    for (int r = 0; r < R; ++r) a[r] = s.half_round(rk.k[i + 1], b[r], a[r]);
  }
  // The halves come out swapped: the low word of a block is the last b.
  for (int r = 0; r < R; ++r) O::join(out + O::kHalves * r, b[r], a[r]);
}

// Up to 64 blocks: 16, 32 or 64 of them.
constexpr unsigned kPermuteBatchWidth = 64;

template <class O>
inline void permute_batch_any(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out,
                              unsigned count) {
  const unsigned width = count <= 16 ? 16 : count <= 32 ? 32 : 64;
  padded_batch<kPermuteBatchWidth>(in, out, count, width, [&](const uint64_t* src, uint64_t* dst) {
    constexpr int kPer = O::kHalves;  // blocks per vector
    if (width == 16)
      permute_batch<O, 16 / kPer>(rk, src, dst);
    else if (width == 32)
      permute_batch<O, 32 / kPer>(rk, src, dst);
    else
      permute_batch<O, 64 / kPer>(rk, src, dst);
  });
}
