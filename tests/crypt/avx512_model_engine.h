// The AVX-512 engines' kernel run on a scalar model of its instructions.
#pragma once

#include "engine.h"

namespace crypt_test {

extern const gost89::Engine avx512_model_engine;    // the 512-bit form
extern const gost89::Engine avx512vl_model_engine;  // the 256-bit form

// Their serial functions are those of ssse3_engine.
inline bool is_model(const gost89::Engine* e) {
  return e == &avx512_model_engine || e == &avx512vl_model_engine;
}

}  // namespace crypt_test
