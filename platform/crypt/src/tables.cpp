// The tables the table implementation derives from the S-box set.
#include "engine.h"
#include "sbox.h"

#include <bit>
#include <pthread.h>

namespace gost89 {

namespace {

// Written once under pthread_once (the C library's, so the module needs no C++ runtime),
// read-only ever after.
alignas(64) uint32_t merged[4][256];
pthread_once_t tables_once = PTHREAD_ONCE_INIT;

// Byte j of the input passes through S-boxes 2j (low nibble) and 2j+1 (high nibble); the
// rotation by 11 is applied in the table so a round is four loads and xors.
void build_tables() {
  for (unsigned j = 0; j < 4; ++j)
    for (unsigned b = 0; b < 256; ++b) {
      uint32_t s = uint32_t(kSboxZ[2 * j][b & 15]) | uint32_t(kSboxZ[2 * j + 1][b >> 4]) << 4;
      merged[j][b] = std::rotl(s << (8 * j), 11);
    }
}

}  // namespace

void init_tables() { pthread_once(&tables_once, build_tables); }

const uint32_t (&merged_tables())[4][256] { return merged; }

}  // namespace gost89
