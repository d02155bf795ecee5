// Internal interface of the cipher: the implementations of the block cipher and the chunk
// transform built on any of them. Linked statically into the module and into the tests;
// nothing here is exported from the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct gost89_chunk;

namespace gost89 {

// The chunk limit of the multi-chunk call: one CBC chain per lane.
inline constexpr unsigned kMaxLanes = 32;
// Widest batch of independent blocks any implementation takes at once.
inline constexpr unsigned kMaxBatch = 128;

// The 32 round keys in the order the rounds use them. Decryption is the same Feistel
// network run with the reversed order, so one kernel serves both directions.
struct RoundKeys {
  uint32_t k[32];
};

void encryption_keys(const void* key, RoundKeys& out);
void decryption_keys(const void* key, RoundKeys& out);
inline RoundKeys encryption_keys(const void* key) {
  RoundKeys rk;
  encryption_keys(key, rk);
  return rk;
}
inline RoundKeys decryption_keys(const void* key) {
  RoundKeys rk;
  decryption_keys(key, rk);
  return rk;
}

// Stores the compiler cannot drop: for key material about to go out of scope.
void wipe_memory(void* p, size_t n);

// Round keys of one chunk call, wiped when it returns.
struct WipedRoundKeys : RoundKeys {
  WipedRoundKeys() = default;
  WipedRoundKeys(const WipedRoundKeys&) = delete;
  WipedRoundKeys& operator=(const WipedRoundKeys&) = delete;
  ~WipedRoundKeys() { wipe_memory(k, sizeof k); }
};

// CBC chains run side by side, one per lane: chain i reads in[i] and writes out[i] (the same
// buffer or disjoint), and chain[i] is its previous ciphertext block. Entries from the count
// on are neither read through nor written.
struct Lanes {
  const unsigned char* in[kMaxLanes];
  unsigned char* out[kMaxLanes];
  uint64_t chain[kMaxLanes];
};

// A block is a uint64_t whose low half is the first little-endian word of the 8 bytes.
struct Engine {
  const char* name;
  bool constant_time;  // no memory access or branch depends on key or data
  bool (*supported)();
  // One block; the latency-bound path serial CBC encryption lives on.
  uint64_t (*block)(const RoundKeys&, uint64_t);
  // Serial CBC encryption of whole blocks; returns the last ciphertext block.
  uint64_t (*cbc_encrypt)(const RoundKeys&, const unsigned char* in, unsigned char* out,
                          size_t blocks, uint64_t chain);
  // Up to batch_width independent blocks at once.
  void (*batch)(const RoundKeys&, const uint64_t* in, uint64_t* out, unsigned count);
  unsigned batch_width;  // <= kMaxBatch
  // Clears the vector registers wider than xmm0-15 the implementation leaves key material
  // in (the chunk calls clear those themselves); null if none.
  void (*clear_registers)();
  // CBC encryption of `count` (<= kMaxLanes) chains over `blocks` whole blocks each, the
  // chains kept in registers from block to block. Leaves the last ciphertext block of each in
  // lanes.chain; in and out are not advanced. Null: the chunk transform steps batch() instead.
  void (*cbc_encrypt_lanes)(const RoundKeys&, Lanes& lanes, unsigned count, size_t blocks);
};

extern const Engine table_engine;
extern const Engine table_bmi_engine;
extern const Engine table_asm_engine;
extern const Engine ssse3_engine;
extern const Engine avx2_engine;
extern const Engine avx512_engine;     // 512-bit registers
extern const Engine avx512vl_engine;   // the same kernel on 256-bit registers

// Every implementation compiled in, supported by this processor or not.
std::span<const Engine* const> all_engines();

// The implementation each path uses, chosen once from the processor's features.
struct Choice {
  const Engine* encrypt;
  const Engine* decrypt;
  const Engine* multi_encrypt;
  const Engine* multi_decrypt;
};

// Builds the tables and makes the choice; idempotent and safe from any thread.
void init();
const Choice& choice();

// The merged S-box and rotation tables of the table implementation, built by init_tables()
// (which init() calls).
void init_tables();
const uint32_t (&merged_tables())[4][256];
// merged_tables()[0] twice over, so that a byte plus a key byte indexes it without masking.
const uint32_t (&merged0_repeated())[512];

// The chunk transform: length preserving, stateless, in == out allowed.
void encrypt_chunk(const Engine&, const void* in, size_t len, void* out, const void* key);
void decrypt_chunk(const Engine&, const void* in, size_t len, void* out, const void* key);
// count <= kMaxLanes, checked by the caller.
void encrypt_chunks(const Engine&, const gost89_chunk* chunks, unsigned count, const void* key);
void decrypt_chunks(const Engine&, const gost89_chunk* chunks, unsigned count, const void* key);

}  // namespace gost89
