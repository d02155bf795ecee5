// Picks the implementation of each path once, from the processor's features.
#include <pthread.h>

#include "engine.h"

namespace gost89 {
namespace {

const Engine* const engines[] = {&table_engine, &ssse3_engine, &avx2_engine};

// Serial CBC encryption is latency-bound; the shuffle S-box lengthens every round's dependency
// chain far beyond the 10% we accept for constant time, so the tables keep this one path.
constexpr bool kShuffleForSerialEncrypt = false;

Choice chosen;
pthread_once_t choice_once = PTHREAD_ONCE_INIT;

const Engine* best_constant_time() {
  for (const Engine* e : {&avx2_engine, &ssse3_engine})
    if (e->supported()) return e;
  return &table_engine;
}

void choose() {
  init_tables();
  const Engine* shuffle = best_constant_time();
  chosen.encrypt = kShuffleForSerialEncrypt ? shuffle : &table_engine;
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
