// Run under valgrind memcheck: the key and the data are marked undefined, so every branch
// and every memory address that depends on them is reported. "constant-time" runs the
// shuffle implementations, the AVX-512 kernel on the constant-time model of its instructions
// (valgrind runs no AVX-512 code itself) and the module's calls whose default path is one of
// them, and must stay silent; "table" runs the table implementation, which memcheck must
// catch (the check of the check).
#include <gost89.h>
#include <gost89_multi.h>
#include <valgrind/memcheck.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "avx512_model_engine.h"
#include "engine.h"
#include "keys.h"
#include "mgm.h"
#include <gost89_mgm.h>

namespace {

constexpr size_t kLengths[] = {1, 7, 8, 9, 16, 23, 64, 4096};

struct Secret {
  unsigned char key[32];
  std::vector<unsigned char> data;

  explicit Secret(size_t n) : data(n) {
    for (size_t i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(i * 37 + 11);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>(i * 101 + 7);
    VALGRIND_MAKE_MEM_UNDEFINED(key, sizeof key);
    VALGRIND_MAKE_MEM_UNDEFINED(data.data(), n);
  }
};

void run_engine(const gost89::Engine& e) {
  std::printf("%s\n", e.name);
  for (size_t n : kLengths) {
    Secret s(n);
    std::vector<unsigned char> out(n);
    gost89::encrypt_chunk(e, s.data.data(), n, out.data(), s.key);
    gost89::decrypt_chunk(e, s.data.data(), n, out.data(), s.key);
  }
  Secret s(gost89::kMaxLanes * 100);
  std::vector<unsigned char> out(s.data.size());
  gost89_chunk chunks[gost89::kMaxLanes];
  for (unsigned i = 0; i < gost89::kMaxLanes; ++i)
    chunks[i] = {s.data.data() + 100 * i, out.data() + 100 * i, uint32_t(1 + 99 * (i % 2))};
  gost89::encrypt_chunks(e, chunks, gost89::kMaxLanes, s.key);
  gost89::decrypt_chunks(e, chunks, gost89::kMaxLanes, s.key);
}

// The module's calls, each only if its default path claims constant time.
void run_exports() {
  kboxinit();
  const gost89::Choice& c = gost89::choice();
  std::printf("module: encrypt %s, decrypt %s, multi %s/%s\n", c.encrypt->name, c.decrypt->name,
              c.multi_encrypt->name, c.multi_decrypt->name);
  for (size_t n : kLengths) {
    Secret s(n);
    std::vector<unsigned char> out(n);
    uint32_t len;
    if (c.encrypt->constant_time) gostEncryptStr(s.data.data(), uint32_t(n), out.data(), &len, s.key);
    if (c.decrypt->constant_time) gostDecryptStr(s.data.data(), uint32_t(n), out.data(), s.key);
    gost89_chunk chunk = {s.data.data(), out.data(), uint32_t(n)};
    if (c.multi_encrypt->constant_time) gostEncryptChunks(&chunk, 1, s.key);
    if (c.multi_decrypt->constant_time) gostDecryptChunks(&chunk, 1, s.key);
  }
}

// MGM: both directions, key, nonce, data and associated data secret, every multiplier.
void run_mgm(const gost89::Engine& e) {
  for (const gost89::GfMultiplier* m : gost89::all_gf_multipliers()) {
    if (!m->supported()) continue;
    std::printf("%s mgm %s\n", e.name, m->name);
    for (size_t n : {size_t(0), size_t(5), size_t(8), size_t(300), size_t(4096 + 3)}) {
      Secret s(n), ad(n % 13);
      unsigned char nonce[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      VALGRIND_MAKE_MEM_UNDEFINED(nonce, sizeof nonce);
      gost89::RoundKeys rk;
      gost89::mgm_round_keys(s.key, rk);
      std::vector<unsigned char> out(n);
      for (bool seal : {true, false}) {
        uint64_t tag = gost89::mgm_crypt(e, *m, rk, seal, gost89::load_be64(nonce), ad.data.data(), ad.data.size(),
                                         s.data.data(), n, out.data());
        VALGRIND_MAKE_MEM_DEFINED(&tag, sizeof tag);  // what a reader compares: public
      }
    }
  }
}

// The module's sealing call, on its default engine and multiplier.
void run_mgm_export() {
  std::printf("module: mgm\n");
  Secret s(1000);
  unsigned char nonce[8] = {}, tag[8];
  std::vector<unsigned char> out(s.data.size());
  gostMgmSeal(s.key, nonce, nullptr, 0, s.data.data(), s.data.size(), out.data(), tag);
}

// The key check value the key dialog shows.
void run_key_check_value() {
  std::printf("key check value\n");
  Secret s(0);
  const uint32_t kcv = keylib::KeyCheckValue(s.key);
  VALGRIND_MAKE_MEM_DEFINED(&kcv, sizeof kcv);  // shown to the user: no longer a secret
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  gost89::init();
  if (mode == "table") {
    run_engine(gost89::table_engine);
    return 0;
  }
  if (mode != "constant-time") {
    std::fprintf(stderr, "usage: %s constant-time|table\n", argv[0]);
    return 2;
  }
  for (const gost89::Engine* e : gost89::all_engines())
    if (e->constant_time && e->supported()) {
      run_engine(*e);
      run_mgm(*e);
    }
  if (!gost89::avx512_engine.supported())
    std::printf("avx512, avx512vl: not run (valgrind runs no AVX-512 code); their kernel on the model:\n");
  for (const gost89::Engine* e : {&crypt_test::avx512_model_engine, &crypt_test::avx512vl_model_engine})
    if (e->supported()) {
      run_engine(*e);
      run_mgm(*e);
    }
  run_exports();
  if (gost89::choice().multi_encrypt->constant_time) run_mgm_export();
  run_key_check_value();
  return 0;
}
