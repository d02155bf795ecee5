// Picks the implementation of each path once, from the processor's features.
#include <pthread.h>

#include "engine.h"

namespace gost89 {
namespace {

const Engine* const engines[] = {&table_engine,  &table_bmi_engine, &table_asm_engine,
                                 &ssse3_engine,  &avx2_engine,      &avx512_engine,
                                 &avx512vl_engine};

// The AVX-512 kernel exists in a 512-bit form and a 256-bit one (AVX-512VL: the same nine
// instructions a round on half the blocks, twice the independent chains per block count, and
// no 512-bit frequency or double-pumping penalty where a core has one). Measured side by side
// on an AMD EPYC with AVX-512 (bench/crypt/run.sh, pinned, medians of three runs), the 256-bit
// form reaches 0.55-0.67x of the 512-bit one in decryption, 0.50-0.60x in multi-chunk
// decryption and 0.78-0.85x in multi-chunk encryption: that core runs 512-bit vectors at full
// width, so the 512-bit form is the one taken.
const Engine& avx512_form = avx512_engine;

// Serial CBC encryption is latency-bound. The shuffle S-box lengthens every round's
// dependency chain (about 15 cycles against 9.5 for the tables on Zen 3), far beyond the
// 10% we accept for constant time, so the tables keep this one path; every parallel path
// uses the shuffle (or the permutation, with AVX-512). The AVX-512 engine's serial round is
// the 128-bit shuffle one, so it does not change this.
constexpr bool kShuffleForSerialEncrypt = false;

Choice chosen;
pthread_once_t choice_once = PTHREAD_ONCE_INIT;

const Engine* best_constant_time() {
  for (const Engine* e : {&avx512_form, &avx2_engine, &ssse3_engine})
    if (e->supported()) return e;
  return &table_engine;
}

const Engine* fastest_table() {
  for (const Engine* e : {&table_asm_engine, &table_bmi_engine})
    if (e->supported()) return e;
  return &table_engine;
}

void choose() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // a caller's static initialiser may come before the C runtime's
#endif
  init_tables();
  const Engine* shuffle = best_constant_time();
  chosen.encrypt = kShuffleForSerialEncrypt ? shuffle : fastest_table();
  chosen.decrypt = shuffle;
  chosen.multi_encrypt = shuffle;
  chosen.multi_decrypt = shuffle;
}

}  // namespace

std::span<const Engine* const> all_engines() { return engines; }

void init() { pthread_once(&choice_once, choose); }

const Choice& choice() {
  init();
  return chosen;
}

}  // namespace gost89
