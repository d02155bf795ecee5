// The AVX-512 kernel compiled against the scalar model of its instructions: the engines the
// tests run on every processor, beside the real ones where the processor has AVX-512.
#include "avx512_model_engine.h"

#include <cstdint>
#include <cstring>

#include "avx512_model.h"
#include "sbox.h"

namespace {
using namespace avx512_model;
#include "permute_kernel.h"

// The serial path is the 128-bit shuffle one, as in the real engine.
uint64_t block(const gost89::RoundKeys& rk, uint64_t v) { return gost89::ssse3_engine.block(rk, v); }

uint64_t cbc_encrypt(const gost89::RoundKeys& rk, const unsigned char* in, unsigned char* out,
                     size_t blocks, uint64_t chain) {
  return gost89::ssse3_engine.cbc_encrypt(rk, in, out, blocks, chain);
}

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

bool supported() { return gost89::ssse3_engine.supported(); }

}  // namespace

namespace crypt_test {

const gost89::Engine avx512_model_engine = {"avx512_model", true, supported, block, cbc_encrypt,
                                            batch512, kPermuteBatchWidth, nullptr, lanes512};
const gost89::Engine avx512vl_model_engine = {"avx512vl_model", true, supported, block, cbc_encrypt,
                                              batch256, kPermuteBatchWidth, nullptr, lanes256};

}  // namespace crypt_test
