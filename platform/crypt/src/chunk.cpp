// The chunk transform: CBC with ciphertext stealing (CS3), IV = E_K(0); chunks shorter than a
// block are XORed with E_K(IV). Every chunk is independent of every other.
#include <gost89_multi.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "block_io.h"
#include "engine.h"

namespace gost89 {

void encryption_keys(const void* key, RoundKeys& rk) {
  const auto* bytes = static_cast<const unsigned char*>(key);
  for (int i = 0; i < 8; ++i)
    rk.k[i] = rk.k[8 + i] = rk.k[16 + i] = rk.k[31 - i] = load_word(bytes + 4 * i);
}

// The same network with the rounds in reverse order.
void decryption_keys(const void* key, RoundKeys& rk) {
  encryption_keys(key, rk);
  std::reverse(std::begin(rk.k), std::end(rk.k));
}

void wipe_memory(void* p, size_t n) {
  std::memset(p, 0, n);
  asm volatile("" : : "r"(p) : "memory");  // the zeros count as read
}

// Overwrites `bytes` of the stack below the caller: where the frames of the calls it made
// before were, and with them any copy of the round keys they spilled.
void wipe_stack(size_t bytes) asm("gost89_wipe_stack");

#if defined(__x86_64__)
// Zeroes the `bytes` below its own return address. In assembly because a compiled frame
// leaves its own padding unwritten.
asm(R"(
  .text
  .p2align 4
  .type gost89_wipe_stack, @function
gost89_wipe_stack:
  mov %rsp, %rdx
  sub %rdi, %rsp
  mov %rdi, %rcx
  mov %rsp, %rdi
  xor %eax, %eax
  rep stosb
  mov %rdx, %rsp
  ret
  .size gost89_wipe_stack, .-gost89_wipe_stack
)");
#else
[[gnu::noinline]] void wipe_stack(size_t bytes) { wipe_memory(__builtin_alloca(bytes), bytes); }
#endif

namespace {

// How deep below a chunk call its implementation's frames reach, with a margin; unoptimised
// builds keep every temporary on the stack. The wipe test fails if this is too small.
#ifdef __OPTIMIZE__
constexpr size_t kStackWipeBytes = 8192;
#else
constexpr size_t kStackWipeBytes = 65536;
#endif

// xmm0-15, which the key schedule's own loops may use as well as the 128-bit kernels.
inline void clear_sse_registers() {
#if defined(__x86_64__)
#define GOST89_ZERO(n) "pxor %%xmm" #n ", %%xmm" #n "\n\t"
  asm volatile(GOST89_ZERO(0) GOST89_ZERO(1) GOST89_ZERO(2) GOST89_ZERO(3) GOST89_ZERO(4)
               GOST89_ZERO(5) GOST89_ZERO(6) GOST89_ZERO(7) GOST89_ZERO(8) GOST89_ZERO(9)
               GOST89_ZERO(10) GOST89_ZERO(11) GOST89_ZERO(12) GOST89_ZERO(13) GOST89_ZERO(14)
               GOST89_ZERO(15)
               :
               : : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                 "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#undef GOST89_ZERO
#endif
}

// Declared first in a chunk call, so it runs last: the stack below the call and the vector
// registers (the implementation's wider ones first). Inlined even unoptimised, so wipe_stack
// starts at the call's own depth.
class WipeOnReturn {
 public:
  explicit WipeOnReturn(const Engine& e) : e_(e) {}
  WipeOnReturn(const WipeOnReturn&) = delete;
  WipeOnReturn& operator=(const WipeOnReturn&) = delete;
  [[gnu::always_inline]] ~WipeOnReturn() {
    wipe_stack(kStackWipeBytes);
    if (e_.clear_registers) e_.clear_registers();
    clear_sse_registers();
  }

 private:
  const Engine& e_;
};

// The first n (< 8) bytes of a block, zero-padded; and the reverse.
uint64_t load_partial(const unsigned char* p, size_t n) {
  unsigned char b[8] = {};
  std::copy_n(p, n, b);
  return load_block(b);
}

void store_partial(unsigned char* p, uint64_t v, size_t n) {
  unsigned char b[8];
  store_block(b, v);
  std::copy_n(b, n, p);
}

void xor_short(const Engine& e, const RoundKeys& ek, uint64_t iv, const unsigned char* in,
               size_t n, unsigned char* out) {
  store_partial(out, load_partial(in, n) ^ e.block(ek, iv), n);
}

// Mask of the bytes a tail of d (1..8) bytes occupies in its block.
uint64_t tail_mask(size_t d) { return d == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * d)) - 1; }

}  // namespace

void encrypt_chunk(const Engine& e, const void* in_, size_t n, void* out_, const void* key) {
  if (n == 0) return;
  WipeOnReturn wipe(e);
  const auto* in = static_cast<const unsigned char*>(in_);
  auto* out = static_cast<unsigned char*>(out_);
  WipedRoundKeys ek;
  encryption_keys(key, ek);
  const uint64_t iv = e.block(ek, 0);
  if (n < 8) return xor_short(e, ek, iv, in, n, out);
  if (n == 8) return store_block(out, e.block(ek, load_block(in) ^ iv));

  const size_t m = (n + 7) / 8, d = n - 8 * (m - 1);
  const uint64_t last = load_partial(in + 8 * (m - 1), d);
  const uint64_t next_to_last = load_block(in + 8 * (m - 2));
  const uint64_t chain = e.cbc_encrypt(ek, in, out, m - 2, iv);
  const uint64_t stolen = e.block(ek, next_to_last ^ chain);
  store_block(out + 8 * (m - 2), e.block(ek, last ^ stolen));
  store_partial(out + 8 * (m - 1), stolen, d);
}

namespace {

void decrypt_one(const Engine& e, const void* in_, size_t n, void* out_, const void* key) {
  if (n == 0) return;
  const auto* in = static_cast<const unsigned char*>(in_);
  auto* out = static_cast<unsigned char*>(out_);
  WipedRoundKeys ek;
  encryption_keys(key, ek);
  const uint64_t iv = e.block(ek, 0);
  if (n < 8) return xor_short(e, ek, iv, in, n, out);
  WipedRoundKeys dk;
  decryption_keys(key, dk);
  if (n == 8) {
    uint64_t c = load_block(in), p;
    e.batch(dk, &c, &p, 1);
    return store_block(out, p ^ iv);
  }

  // Work list: the swapped last full block Y first, so that D(Y), which completes the
  // stolen block C[m-2], is ready when C[m-2] comes up at the end; C[0..m-3] in between.
  const size_t m = (n + 7) / 8, d = n - 8 * (m - 1);
  const uint64_t mask = tail_mask(d);
  const uint64_t tail = load_partial(in + 8 * (m - 1), d);
  uint64_t z = 0, prev = iv;
  uint64_t c[kMaxBatch], p[kMaxBatch];
  for (size_t next = 0; next < m;) {
    size_t count = std::min<size_t>(e.batch_width, m - next);
    if (next == 0 && count == m) --count;  // C[m-2] needs D(Y) from this batch
    for (size_t t = 0; t < count; ++t) {
      size_t j = next + t;
      c[t] = j == 0 ? load_block(in + 8 * (m - 2))
             : j < m - 1 ? load_block(in + 8 * (j - 1))
                         : (tail & mask) | (z & ~mask);
    }
    e.batch(dk, c, p, unsigned(count));
    for (size_t t = 0; t < count; ++t) {
      size_t j = next + t;
      if (j == 0) {
        z = p[t];
        continue;
      }
      store_block(out + 8 * (j - 1), p[t] ^ prev);
      prev = c[t];
    }
    next += count;
  }
  store_partial(out + 8 * (m - 1), (z ^ tail) & mask, d);
}

}  // namespace

void decrypt_chunk(const Engine& e, const void* in, size_t n, void* out, const void* key) {
  WipeOnReturn wipe(e);
  decrypt_one(e, in, n, out, key);
}

void encrypt_chunks(const Engine& e, const gost89_chunk* chunks, unsigned count,
                    const void* key) {
  struct Lane {
    const unsigned char* in;
    unsigned char* out;
    size_t blocks, tail_len;
    uint64_t last, chain, stolen;
  };
  WipeOnReturn wipe(e);
  Lane lanes[kMaxLanes];
  unsigned used = 0;
  size_t steps = 0;
  WipedRoundKeys ek;
  encryption_keys(key, ek);
  const uint64_t iv = e.block(ek, 0);
  for (unsigned i = 0; i < count; ++i) {
    const gost89_chunk& ch = chunks[i];
    const auto* in = static_cast<const unsigned char*>(ch.in);
    auto* out = static_cast<unsigned char*>(ch.out);
    if (ch.len == 0) continue;
    if (ch.len < 8) {
      xor_short(e, ek, iv, in, ch.len, out);
      continue;
    }
    Lane& l = lanes[used++];
    l.in = in;
    l.out = out;
    l.blocks = (ch.len + 7) / 8;
    l.tail_len = ch.len - 8 * (l.blocks - 1);
    l.last = load_partial(in + 8 * (l.blocks - 1), l.tail_len);
    l.chain = iv;
    steps = std::max(steps, l.blocks);
  }

  // Step s advances every chain that has a block s; the batch runs one chain per lane.
  uint64_t x[kMaxLanes], y[kMaxLanes];
  unsigned who[kMaxLanes];
  for (size_t s = 0; s < steps; ++s) {
    unsigned live = 0;
    for (unsigned i = 0; i < used; ++i) {
      const Lane& l = lanes[i];
      if (s >= l.blocks) continue;
      uint64_t plain = s + 1 < l.blocks || l.blocks == 1 ? load_block(l.in + 8 * s) : l.last;
      x[live] = plain ^ l.chain;
      who[live++] = i;
    }
    e.batch(ek, x, y, live);
    for (unsigned t = 0; t < live; ++t) {
      Lane& l = lanes[who[t]];
      l.chain = y[t];
      if (l.blocks == 1 || s + 2 < l.blocks) {
        store_block(l.out + 8 * s, y[t]);
      } else if (s + 2 == l.blocks) {
        l.stolen = y[t];
      } else {
        store_block(l.out + 8 * (s - 1), y[t]);
        store_partial(l.out + 8 * s, l.stolen, l.tail_len);
      }
    }
  }
}

void decrypt_chunks(const Engine& e, const gost89_chunk* chunks, unsigned count,
                    const void* key) {
  // Decryption is parallel within a chunk already.
  WipeOnReturn wipe(e);
  for (unsigned i = 0; i < count; ++i) decrypt_one(e, chunks[i].in, chunks[i].len, chunks[i].out, key);
}

}  // namespace gost89
