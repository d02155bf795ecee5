// Byte-permutation implementation on AVX-512 (F, BW, VL, VBMI): the 512-bit form and the same
// kernel on 256-bit registers. Built with those instruction sets; chosen only when the
// processor has them and the system saves the 512-bit state.
#include "engine.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "cpu_features.h"
#include "sbox.h"

namespace {
#include "shuffle_sse.h"
#include "shuffle_kernel.h"
#include "shuffle_serial.h"
#include "permute_kernel.h"

void batch512(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out, unsigned count) {
  permute_batch_any<Zmm>(rk, in, out, count);
}

void batch256(const gost89::RoundKeys& rk, const uint64_t* in, uint64_t* out, unsigned count) {
  permute_batch_any<Ymm>(rk, in, out, count);
}

void lanes512(const gost89::RoundKeys& rk, gost89::Lanes& lanes, unsigned count, size_t blocks) {
  permute_cbc_lanes_any<Zmm>(rk, lanes, count, blocks);
}

void lanes256(const gost89::RoundKeys& rk, gost89::Lanes& lanes, unsigned count, size_t blocks) {
  permute_cbc_lanes_any<Ymm>(rk, lanes, count, blocks);
}

// vzeroall clears only the first sixteen registers; the kernels use all thirty-two.
#define GOST89_ZERO(n) "vpxord %%zmm" #n ", %%zmm" #n ", %%zmm" #n "\n\t"
void clear_registers() {
  asm volatile("vzeroall\n\t" GOST89_ZERO(16) GOST89_ZERO(17) GOST89_ZERO(18) GOST89_ZERO(19)
               GOST89_ZERO(20) GOST89_ZERO(21) GOST89_ZERO(22) GOST89_ZERO(23) GOST89_ZERO(24)
               GOST89_ZERO(25) GOST89_ZERO(26) GOST89_ZERO(27) GOST89_ZERO(28) GOST89_ZERO(29)
               GOST89_ZERO(30) GOST89_ZERO(31)
               :
               : : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                 "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17",
                 "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25", "xmm26",
                 "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
}
#undef GOST89_ZERO

}  // namespace

// The serial path is the 128-bit shuffle round of the other shuffle implementations.
const gost89::Engine gost89::avx512_engine = {
    "avx512", true, avx512_vbmi_supported, block, cbc_encrypt, batch512, kPermuteBatchWidth,
    clear_registers, lanes512};
const gost89::Engine gost89::avx512vl_engine = {
    "avx512vl", true, avx512_vbmi_supported, block, cbc_encrypt, batch256, kPermuteBatchWidth,
    clear_registers, lanes256};
#else
static bool never() { return false; }
const gost89::Engine gost89::avx512_engine = {"avx512", true, never, nullptr, nullptr, nullptr, 0, nullptr, nullptr};
const gost89::Engine gost89::avx512vl_engine = {"avx512vl", true, never, nullptr, nullptr, nullptr, 0, nullptr, nullptr};
#endif
