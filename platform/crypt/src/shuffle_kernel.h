// The byte-shuffle implementation, written once over a vector type and included by each
// instruction-set file inside its own anonymous namespace (so nothing compiled for one
// instruction set can be picked by the linker for another). The including file provides, for
// each vector type V it uses: set1(uint32_t), broadcast16(const uint8_t*), add, andv, orv,
// xorv, shr<N>, shl<N>, lookup(table, index) and the lane transposition pair.
//
// Every 32-bit lane holds one half of a block. S-boxes 2j and 2j+1 substitute the low and
// high nibble of byte j; a byte shuffle applies one 16-entry table to every byte, so each
// byte position gets its own lookups and a mask keeps that position's bytes. No memory
// access and no branch depends on the key or the data.
#pragma once

#include "sbox.h"

struct Nibbles {
  alignas(16) uint8_t low[4][16];   // S-box 2j, result in the low nibble
  alignas(16) uint8_t high[4][16];  // S-box 2j+1, result in the high nibble
};

constexpr Nibbles make_nibbles() {
  Nibbles t{};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 16; ++i) {
      t.low[j][i] = gost89::kSboxZ[2 * j][i];
      t.high[j][i] = uint8_t(gost89::kSboxZ[2 * j + 1][i] << 4);
    }
  return t;
}

inline constexpr Nibbles kNibbles = make_nibbles();

template <class V>
struct Sbox {
  V low[4], high[4], position[4], nibble;

  Sbox() {
    for (int j = 0; j < 4; ++j) {
      low[j] = broadcast16(V{}, kNibbles.low[j]);
      high[j] = broadcast16(V{}, kNibbles.high[j]);
      position[j] = set1(V{}, 0xffu << (8 * j));
    }
    nibble = set1(V{}, 0x0f0f0f0fu);
  }

  // The round function without the key addition: substitution, then rotation by 11.
  V f(V x) const {
    V lo = andv(x, nibble), hi = andv(shr<4>(x), nibble);
    V y0 = orv(lookup(low[0], lo), lookup(high[0], hi));
    V y1 = orv(lookup(low[1], lo), lookup(high[1], hi));
    V y2 = orv(lookup(low[2], lo), lookup(high[2], hi));
    V y3 = orv(lookup(low[3], lo), lookup(high[3], hi));
    V y = merge_positions(y0, y1, y2, y3, position);
    return orv(shl<11>(y), shr<21>(y));
  }
};

// R vector pairs of halves through all 32 rounds, interleaved for throughput. The tables
// are read from memory in every round (loads are cheap and off the dependency chain), so
// the compiler keeps the halves in registers instead of spilling them.
template <class V, int R>
inline void rounds(const Sbox<V>& s, const V* keys, V* a, V* b) {
  for (int i = 0; i < 32; i += 2) {
    const Sbox<V>* t = &s;
    if constexpr (R > 1) asm("" : "+r"(t));
    for (int r = 0; r < R; ++r) b[r] = xorv(b[r], t->f(add(a[r], keys[i])));
    for (int r = 0; r < R; ++r) a[r] = xorv(a[r], t->f(add(b[r], keys[i + 1])));
  }
}

// One block in lane 0 of the narrow vector type W: the serial path.
template <class W>
inline uint64_t serial_block(const Sbox<W>& s, const W* keys, uint64_t v) {
  W a = set_low(W{}, uint32_t(v)), b = set_low(W{}, uint32_t(v >> 32));
  rounds<W, 1>(s, keys, &a, &b);
  return uint64_t(get_low(a)) << 32 | get_low(b);
}

// N blocks in R vector pairs of V; each vector pair carries N / R blocks.
template <class V, int R, int N>
inline void batch_n(const Sbox<V>& s, const V* keys, const uint64_t* in, uint64_t* out) {
  constexpr int kPerPair = N / R;
  V a[R], b[R];
  for (int r = 0; r < R; ++r) split(load2(V{}, in + kPerPair * r), a[r], b[r]);
  rounds<V, R>(s, keys, a, b);
  // The halves come out swapped: the low word of a block is the last b.
  for (int r = 0; r < R; ++r) store2(out + kPerPair * r, b[r], a[r]);
}
