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
constexpr size_t kStackWipeBytes = 12288;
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

// The schedules and the IV of one key, made once per call.
struct CallKeys {
  WipedRoundKeys ek, dk;
  uint64_t iv;
  CallKeys(const Engine& e, const void* key) {
    encryption_keys(key, ek);
    decryption_keys(key, dk);
    iv = e.block(ek, 0);
  }
};

void decrypt_one(const Engine& e, const CallKeys& keys, const void* in_, size_t n, void* out_) {
  if (n == 0) return;
  const auto* in = static_cast<const unsigned char*>(in_);
  auto* out = static_cast<unsigned char*>(out_);
  const uint64_t iv = keys.iv;
  if (n < 8) return xor_short(e, keys.ek, iv, in, n, out);
  if (n == 8) {
    uint64_t c = load_block(in), p;
    e.batch(keys.dk, &c, &p, 1);
    return store_block(out, p ^ iv);
  }

  // Work list: the swapped last full block Y first, so that D(Y), which completes the
  // stolen block C[m-2], is ready when C[m-2] comes up at the end; C[0..m-3] in between.
  // Entry j >= 1 is ciphertext block j-1 and gives output block j-1; `before` is the block
  // before a batch's first entry (its chain value).
  const size_t m = (n + 7) / 8, d = n - 8 * (m - 1);
  const uint64_t mask = tail_mask(d);
  const uint64_t tail = load_partial(in + 8 * (m - 1), d);
  uint64_t z = 0, before = iv;
  alignas(64) uint64_t c[kMaxBatch], p[kMaxBatch];
  for (size_t next = 0; next < m;) {
    size_t count = std::min<size_t>(e.batch_width, m - next);
    if (next == 0 && count == m) --count;  // C[m-2] needs D(Y) from this batch
    // Entries [first, last) are ciphertext blocks as stored; the one at m-1 is rebuilt.
    const size_t first = std::max<size_t>(next, 1), last = std::min(next + count, m - 1);
    if (next == 0) c[0] = load_block(in + 8 * (m - 2));
    if (last > first) std::memcpy(&c[first - next], in + 8 * (first - 1), 8 * (last - first));
    if (next + count == m) c[count - 1] = (tail & mask) | (z & ~mask);
    e.batch(keys.dk, c, p, unsigned(count));
    if (next == 0) {
      z = p[0];
      c[0] = iv;  // the chain value of entry 1
    } else {
      store_block(out + 8 * (next - 1), p[0] ^ before);
    }
    for (size_t t = 1; t < count; ++t) store_block(out + 8 * (next + t - 1), p[t] ^ c[t - 1]);
    before = c[count - 1];
    next += count;
  }
  store_partial(out + 8 * (m - 1), (z ^ tail) & mask, d);
}

// Encrypts `count` lanes over `blocks` steps through batch(): for engines without a lane kernel.
void step_lanes(const Engine& e, const RoundKeys& ek, Lanes& lanes, unsigned count,
                size_t blocks) {
  uint64_t x[kMaxLanes];
  for (size_t s = 0; s < blocks; ++s) {
    for (unsigned i = 0; i < count; ++i) x[i] = load_block(lanes.in[i] + 8 * s) ^ lanes.chain[i];
    e.batch(ek, x, lanes.chain, count);
    for (unsigned i = 0; i < count; ++i) store_block(lanes.out[i] + 8 * s, lanes.chain[i]);
  }
}

}  // namespace

void decrypt_chunk(const Engine& e, const void* in, size_t n, void* out, const void* key) {
  if (n == 0) return;
  WipeOnReturn wipe(e);
  const CallKeys keys(e, key);
  decrypt_one(e, keys, in, n, out);
}

// Every chunk of m blocks is CBC over its first m-1 blocks, then one more block for the
// stolen tail. The first part runs all chains in lanes side by side, the longest first; the
// last blocks go in one batch.
void encrypt_chunks(const Engine& e, const gost89_chunk* chunks, unsigned count,
                    const void* key) {
  struct Chain {
    unsigned char* out;
    size_t blocks, tail_len;
    uint64_t last;
  };
  WipeOnReturn wipe(e);
  WipedRoundKeys ek;
  encryption_keys(key, ek);
  const uint64_t iv = e.block(ek, 0);
  Chain chains[kMaxLanes];
  Lanes lanes{};
  unsigned used = 0;
  for (unsigned i = 0; i < count; ++i) {
    const gost89_chunk& ch = chunks[i];
    const auto* in = static_cast<const unsigned char*>(ch.in);
    auto* out = static_cast<unsigned char*>(ch.out);
    if (ch.len == 0) continue;
    if (ch.len < 8) {
      xor_short(e, ek, iv, in, ch.len, out);
      continue;
    }
    const size_t blocks = (ch.len + 7) / 8, tail_len = ch.len - 8 * (blocks - 1);
    // Insertion by length, longest first: the lanes that run longest stay at the front.
    unsigned at = used++;
    for (; at > 0 && chains[at - 1].blocks < blocks; --at) {
      chains[at] = chains[at - 1];
      lanes.in[at] = lanes.in[at - 1];
      lanes.out[at] = lanes.out[at - 1];
    }
    chains[at] = {out, blocks, tail_len, load_partial(in + 8 * (blocks - 1), tail_len)};
    lanes.in[at] = in;
    lanes.out[at] = out;
  }
  for (unsigned i = 0; i < used; ++i) lanes.chain[i] = iv;

  // Blocks 0..m-2 of every chain, in runs during which the same lanes are live.
  size_t done = 0;
  for (unsigned live = used; live > 0;) {
    const size_t until = chains[live - 1].blocks - 1;
    if (until > done) {
      const size_t steps = until - done;
      if (e.cbc_encrypt_lanes)
        e.cbc_encrypt_lanes(ek, lanes, live, steps);
      else
        step_lanes(e, ek, lanes, live, steps);
      for (unsigned i = 0; i < live; ++i) {
        lanes.in[i] += 8 * steps;
        lanes.out[i] += 8 * steps;
      }
      done = until;
    }
    while (live > 0 && chains[live - 1].blocks - 1 == done) --live;
  }

  // The last block of each: C[m-1] = E(P[m-1] padded ^ C[m-2]) goes where C[m-2] was, and
  // C[m-2] is cut to the tail.
  uint64_t x[kMaxLanes], y[kMaxLanes];
  for (unsigned i = 0; i < used; ++i) x[i] = chains[i].last ^ lanes.chain[i];
  e.batch(ek, x, y, used);
  for (unsigned i = 0; i < used; ++i) {
    const Chain& c = chains[i];
    if (c.blocks == 1) {
      store_block(c.out, y[i]);
    } else {
      store_block(c.out + 8 * (c.blocks - 2), y[i]);
      store_partial(c.out + 8 * (c.blocks - 1), lanes.chain[i], c.tail_len);
    }
  }
}

void decrypt_chunks(const Engine& e, const gost89_chunk* chunks, unsigned count,
                    const void* key) {
  // Decryption is parallel within a chunk already; the keys and the IV serve every chunk.
  WipeOnReturn wipe(e);
  const CallKeys keys(e, key);
  for (unsigned i = 0; i < count; ++i) decrypt_one(e, keys, chunks[i].in, chunks[i].len, chunks[i].out);
}

}  // namespace gost89
