// Shared helpers of the cipher tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "avx512_model_engine.h"
#include "engine.h"

namespace crypt_test {

using Bytes = std::vector<unsigned char>;

inline Bytes random_bytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (auto& c : b) c = static_cast<unsigned char>(rng());
  return b;
}

inline Bytes from_hex(const std::string& hex) {
  Bytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
  return b;
}

// The implementations this processor can run, for value-parameterised tests, and the AVX-512
// kernel on the scalar model of its instructions, which runs everywhere.
inline std::vector<const gost89::Engine*> runnable_engines() {
  gost89::init();
  std::vector<const gost89::Engine*> out;
  for (const gost89::Engine* e : gost89::all_engines())
    if (e->supported()) out.push_back(e);
#ifndef __SANITIZE_THREAD__
  // The models are plain single-threaded code: under ThreadSanitizer they would only run forty
  // times slower and show nothing the other builds do not.
  for (const gost89::Engine* e : {&avx512_model_engine, &avx512vl_model_engine})
    if (e->supported()) out.push_back(e);
#endif
  return out;
}

inline std::string engine_name(const testing::TestParamInfo<const gost89::Engine*>& info) {
  return info.param->name;
}

}  // namespace crypt_test
