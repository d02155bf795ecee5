// Byte-shuffle implementation on SSSE3: 16 blocks as four vector pairs. Built with -mssse3;
// chosen only when the processor has SSSE3.
#include "engine.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "sbox.h"

namespace {
#include "shuffle_sse.h"
#include "shuffle_kernel.h"
using Wide = X;
constexpr int kPairs = 4;

// Eight pairs would not fit the sixteen registers: 32 blocks as twice 16.
inline void batch32(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out) {
  const Sbox<X> s;
  X keys[32];
  for (int i = 0; i < 32; ++i) keys[i] = set1(X{}, rk.k[i]);
  batch_n<X, kPairs, 16>(s, keys, in, out);
  batch_n<X, kPairs, 16>(s, keys, in + 16, out + 16);
}

#include "shuffle_common.h"
bool supported() { return __builtin_cpu_supports("ssse3"); }

}  // namespace

const gost89::Engine gost89::ssse3_engine = {"ssse3", true, supported, block, cbc_encrypt,
                                             batch, kBatchWidth, nullptr, nullptr};
#else
static bool never() { return false; }
const gost89::Engine gost89::ssse3_engine = {"ssse3", true, never, nullptr, nullptr, nullptr, 0, nullptr, nullptr};
#endif
