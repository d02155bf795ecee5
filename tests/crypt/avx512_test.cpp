// The AVX-512 engines: when they may run, which path takes them, and the scalar model of their
// instructions against the processor itself where it has AVX-512. Vectors, the libgcrypt
// differential, lanes and round trips run them (real or modelled) with every other engine.
#include <gtest/gtest.h>

#include "cpu_features.h"
#include "test_util.h"

using namespace crypt_test;

namespace {

constexpr uint32_t kOsxsave = 1u << 27;
constexpr uint32_t kF = 1u << 16, kBw = 1u << 30, kVl = 1u << 31, kVbmi = 1u << 1;
constexpr uint64_t kAllState = 0xe7;  // x87, SSE, AVX, opmask, ZMM_Hi256, Hi16_ZMM

TEST(Avx512, UsableOnlyWithEveryFeatureAndTheSystemsState) {
  const struct {
    const char* what;
    uint32_t leaf1_ecx, leaf7_ebx, leaf7_ecx;
    uint64_t xcr0;
    bool usable;
  } cases[] = {
      {"everything", kOsxsave, kF | kBw | kVl, kVbmi, kAllState, true},
      {"no OSXSAVE", 0, kF | kBw | kVl, kVbmi, kAllState, false},
      {"no F", kOsxsave, kBw | kVl, kVbmi, kAllState, false},
      {"no BW", kOsxsave, kF | kVl, kVbmi, kAllState, false},
      {"no VL", kOsxsave, kF | kBw, kVbmi, kAllState, false},
      {"no VBMI", kOsxsave, kF | kBw | kVl, 0, kAllState, false},
      {"system saves AVX only", kOsxsave, kF | kBw | kVl, kVbmi, 0x07, false},
      {"no opmask state", kOsxsave, kF | kBw | kVl, kVbmi, kAllState & ~0x20ull, false},
      {"no upper ZMM state", kOsxsave, kF | kBw | kVl, kVbmi, kAllState & ~0x40ull, false},
      {"no ZMM16-31 state", kOsxsave, kF | kBw | kVl, kVbmi, kAllState & ~0x80ull, false},
      {"no SSE state", kOsxsave, kF | kBw | kVl, kVbmi, kAllState & ~0x02ull, false},
  };
  for (const auto& c : cases) {
    gost89::CpuId id;
    id.leaf1_ecx = c.leaf1_ecx;
    id.leaf7_ebx = c.leaf7_ebx;
    id.leaf7_ecx = c.leaf7_ecx;
    id.xcr0 = c.xcr0;
    EXPECT_EQ(gost89::avx512_vbmi_usable(id), c.usable) << c.what;
  }
}

// Parallel paths take the 512-bit form where it may run; serial encryption keeps the tables.
TEST(Avx512, DispatchTakesItWhereItMayRun) {
  const gost89::Choice& c = gost89::choice();
  EXPECT_FALSE(c.encrypt->constant_time) << c.encrypt->name;
  if (gost89::avx512_engine.supported()) {
    EXPECT_EQ(c.decrypt, &gost89::avx512_engine);
    EXPECT_EQ(c.multi_encrypt, &gost89::avx512_engine);
    EXPECT_EQ(c.multi_decrypt, &gost89::avx512_engine);
  } else {
    for (const gost89::Engine* e : {c.decrypt, c.multi_encrypt, c.multi_decrypt}) {
      EXPECT_NE(std::string(e->name).rfind("avx512", 0), 0u) << e->name;
      if (gost89::avx2_engine.supported()) {
        EXPECT_EQ(e, &gost89::avx2_engine);
      }
    }
  }
}

// The model is what shows the kernel right where the processor lacks AVX-512: here the two
// must agree on every width and lane, with inputs that exercise every index bit.
TEST(Avx512, ModelAgreesWithTheProcessor) {
  if (!gost89::avx512_engine.supported())
    GTEST_SKIP() << "this processor (or system) has no AVX-512 F/BW/VL/VBMI: the real avx512 "
                    "engines do not run here; the kernel runs on the scalar model only";
  std::mt19937 rng(512);
  const struct {
    const gost89::Engine* real;
    const gost89::Engine* model;
  } pairs[] = {{&gost89::avx512_engine, &avx512_model_engine},
               {&gost89::avx512vl_engine, &avx512vl_model_engine}};
  for (const auto& p : pairs) {
    for (unsigned width = 1; width <= gost89::kMaxBatch; ++width) {
      const Bytes key = random_bytes(rng, 32);
      const gost89::RoundKeys rk = gost89::encryption_keys(key.data());
      uint64_t in[gost89::kMaxBatch], real[gost89::kMaxBatch], model[gost89::kMaxBatch];
      for (auto& v : in) v = uint64_t(rng()) << 32 | rng();
      p.real->batch(rk, in, real, width);
      p.model->batch(rk, in, model, width);
      for (unsigned i = 0; i < width; ++i)
        ASSERT_EQ(real[i], model[i]) << p.real->name << " width " << width << " lane " << i;
    }
  }
}

}  // namespace
