#include "mgm.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "cpu_features.h"

namespace gost89 {
namespace {

// The low 64 bits of a carry-less product with ordinary multiplications: each operand split
// into four sets of bits four apart, so that the sums of a product's columns stay below 16
// and never carry into the next bit of the same set (the technique of BearSSL's ctmul64).
uint64_t bmul64(uint64_t x, uint64_t y) {
  constexpr uint64_t m0 = 0x1111111111111111, m1 = m0 << 1, m2 = m0 << 2, m3 = m0 << 3;
  const uint64_t x0 = x & m0, x1 = x & m1, x2 = x & m2, x3 = x & m3;
  const uint64_t y0 = y & m0, y1 = y & m1, y2 = y & m2, y3 = y & m3;
  uint64_t z0 = (x0 * y0) ^ (x1 * y3) ^ (x2 * y2) ^ (x3 * y1);
  uint64_t z1 = (x0 * y1) ^ (x1 * y0) ^ (x2 * y3) ^ (x3 * y2);
  uint64_t z2 = (x0 * y2) ^ (x1 * y1) ^ (x2 * y0) ^ (x3 * y3);
  uint64_t z3 = (x0 * y3) ^ (x1 * y2) ^ (x2 * y1) ^ (x3 * y0);
  return (z0 & m0) | (z1 & m1) | (z2 & m2) | (z3 & m3);
}

uint64_t reverse_bits(uint64_t v) {
  v = ((v >> 1) & 0x5555555555555555) | ((v & 0x5555555555555555) << 1);
  v = ((v >> 2) & 0x3333333333333333) | ((v & 0x3333333333333333) << 2);
  v = ((v >> 4) & 0x0F0F0F0F0F0F0F0F) | ((v & 0x0F0F0F0F0F0F0F0F) << 4);
  return __builtin_bswap64(v);
}

void accumulate_portable(const uint64_t* h, const unsigned char* data, size_t blocks, Gf128& acc) {
  for (size_t i = 0; i < blocks; ++i) {
    Gf128 p = gf_multiply(h[i], load_be64(data + 8 * i));
    acc.lo ^= p.lo;
    acc.hi ^= p.hi;
  }
}

bool always() { return true; }

const GfMultiplier* const multipliers[] = {&gf_portable, &gf_clmul, &gf_vpclmul};
const GfMultiplier* chosen = &gf_portable;
pthread_once_t chosen_once = PTHREAD_ONCE_INIT;

void choose() {
  for (const GfMultiplier* m : {&gf_vpclmul, &gf_clmul})
    if (m->supported()) {
      chosen = m;
      return;
    }
}

// Blocks per step: half the counters of one step are Y_i, half Z_i, one engine batch for both
// where the engine is wide enough.
constexpr size_t kStep = kMaxBatch / 2;

void run_batch(const Engine& e, const RoundKeys& rk, const uint64_t* in, uint64_t* out, size_t n) {
  for (size_t at = 0; at < n; at += e.batch_width)
    e.batch(rk, in + at, out + at, unsigned(std::min<size_t>(e.batch_width, n - at)));
}

}  // namespace

const GfMultiplier gf_portable = {"portable", always, accumulate_portable};

std::span<const GfMultiplier* const> all_gf_multipliers() { return multipliers; }

const GfMultiplier& gf_choice() {
  pthread_once(&chosen_once, choose);
  return *chosen;
}

Gf128 gf_multiply(uint64_t a, uint64_t b) {
  // The high half from the bit-reversed operands: rev(a)*rev(b) holds the product's top bits.
  return {bmul64(a, b), reverse_bits(bmul64(reverse_bits(a), reverse_bits(b))) >> 1};
}

uint64_t gf_reduce(Gf128 v) {
  // x^64 = x^4 + x^3 + x + 1: fold the high half in twice (the first fold spills 4 bits).
  const uint64_t spill = (v.hi >> 63) ^ (v.hi >> 61) ^ (v.hi >> 60);
  const uint64_t folded = v.hi ^ (v.hi << 1) ^ (v.hi << 3) ^ (v.hi << 4);
  return v.lo ^ folded ^ spill ^ (spill << 1) ^ (spill << 3) ^ (spill << 4);
}

void mgm_round_keys(const void* key, RoundKeys& out) {
  // The engines read eight little-endian words; the RFC writes each word big-endian.
  unsigned char words[32];
  const unsigned char* k = static_cast<const unsigned char*>(key);
  for (unsigned i = 0; i < 32; ++i) words[i] = k[(i & ~3u) | (3 - (i & 3))];
  encryption_keys(words, out);
  wipe_memory(words, sizeof words);
}

uint64_t mgm_crypt(const Engine& e, const GfMultiplier& gf, const RoundKeys& rk, bool seal, uint64_t nonce,
                   const unsigned char* ad, size_t ad_len, const unsigned char* in, size_t len,
                   unsigned char* out) {
  constexpr uint64_t kTop = uint64_t(1) << 63;
  uint64_t start[2] = {nonce & ~kTop, nonce | kTop};
  uint64_t first[2];
  e.batch(rk, start, first, 2);
  uint64_t y = first[0], z = first[1];

  uint64_t counters[2 * kStep], blocks[2 * kStep];
  unsigned char tail[8];
  Gf128 sum;
  // H_i for n blocks into blocks[kStep..], and Z on by n.
  auto next_h = [&](size_t n) {
    for (size_t k = 0; k < n; ++k) counters[k] = z + (uint64_t(k) << 32);
    z += uint64_t(n) << 32;
    run_batch(e, rk, counters, blocks + kStep, n);
  };
  auto add_padded = [&](const unsigned char* p, size_t n, const uint64_t* h) {
    std::memset(tail, 0, 8);
    std::memcpy(tail, p, n);
    gf.accumulate(h, tail, 1, sum);
  };

  for (size_t at = 0; at < ad_len; at += kStep * 8) {
    const size_t bytes = std::min(ad_len - at, kStep * 8), whole = bytes / 8;
    next_h((bytes + 7) / 8);
    gf.accumulate(blocks + kStep, ad + at, whole, sum);
    if (bytes % 8) add_padded(ad + at + 8 * whole, bytes % 8, blocks + kStep + whole);
  }

  for (size_t at = 0; at < len; at += kStep * 8) {
    const size_t bytes = std::min(len - at, kStep * 8), whole = bytes / 8, n = (bytes + 7) / 8;
    // Y_i and Z_i side by side: one batch for both where the engine takes 2 * kStep.
    for (size_t k = 0; k < n; ++k) {
      counters[k] = (y & 0xFFFFFFFF00000000) | uint32_t(uint32_t(y) + uint32_t(k));
      counters[kStep + k] = z + (uint64_t(k) << 32);
    }
    y = (y & 0xFFFFFFFF00000000) | uint32_t(uint32_t(y) + uint32_t(n));
    z += uint64_t(n) << 32;
    if (n == kStep) {
      run_batch(e, rk, counters, blocks, 2 * kStep);
    } else {
      run_batch(e, rk, counters, blocks, n);
      run_batch(e, rk, counters + kStep, blocks + kStep, n);
    }
    const uint64_t* h = blocks + kStep;
    const unsigned char* src = in + at;
    unsigned char* dst = out + at;
    if (!seal) {
      gf.accumulate(h, src, whole, sum);
      if (bytes % 8) add_padded(src + 8 * whole, bytes % 8, h + whole);
    }
    for (size_t k = 0; k < whole; ++k) {
      uint64_t v;
      std::memcpy(&v, src + 8 * k, 8);
      v ^= __builtin_bswap64(blocks[k]);
      std::memcpy(dst + 8 * k, &v, 8);
    }
    if (bytes % 8) {
      store_be64(tail, blocks[whole]);
      for (size_t k = 0; k < bytes % 8; ++k) dst[8 * whole + k] = src[8 * whole + k] ^ tail[k];
    }
    if (seal) {
      gf.accumulate(h, dst, whole, sum);
      if (bytes % 8) add_padded(dst + 8 * whole, bytes % 8, h + whole);
    }
  }

  next_h(1);
  store_be64(tail, (uint64_t(ad_len * 8) << 32) | uint64_t(uint32_t(len * 8)));
  gf.accumulate(blocks + kStep, tail, 1, sum);
  uint64_t total = gf_reduce(sum), tag;
  e.batch(rk, &total, &tag, 1);

  wipe_memory(counters, sizeof counters);
  wipe_memory(blocks, sizeof blocks);
  wipe_memory(tail, sizeof tail);
  wipe_memory(&sum, sizeof sum);
  wipe_memory(&total, sizeof total);
  wipe_memory(first, sizeof first);
  return tag;
}

}  // namespace gost89
