// The record modes for sealed files on one core: MGM on every engine and GF(2^64) multiplier
// against counter mode with a serial OMAC chain (CTR-ACPKM with OMAC without its rekeying:
// an upper bound for it) and against the plain chunk cipher, all in one run. Records of
// 64 KiB; each figure is the median of BENCH_ROUNDS rounds (default 9) of BENCH_MIB MiB
// (default 64), cases taking turns round by round.
#include <gost89_multi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine.h"
#include "mgm.h"

namespace {

constexpr size_t kRecord = 65536;

size_t env(const char* name, size_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? size_t(std::strtoull(v, nullptr, 10)) : fallback;
}

struct Case {
  std::string name;
  std::function<void(unsigned char*, size_t)> run;  // one pass over the buffer
  std::vector<double> rates;
};

}  // namespace

int main() {
  gost89::init();
  const size_t bytes = env("BENCH_MIB", 64) << 20, rounds = env("BENCH_ROUNDS", 9);
  std::vector<unsigned char> data(bytes, 0x5A);
  unsigned char key[32];
  for (unsigned i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(i * 29 + 3);
  gost89::RoundKeys rk;
  gost89::mgm_round_keys(key, rk);

  std::vector<Case> cases;
  const gost89::Choice& c = gost89::choice();
  cases.push_back({"plain chunks (multi-chunk encrypt)", [&](unsigned char* p, size_t n) {
                     gost89_chunk chunks[GOST89_MAX_CHUNKS];
                     for (size_t at = 0; at < n;) {
                       unsigned k = 0;
                       for (; k < GOST89_MAX_CHUNKS && at < n; ++k, at += 4096) chunks[k] = {p + at, p + at, 4096};
                       gost89::encrypt_chunks(*c.multi_encrypt, chunks, k, key);
                     }
                   }});
  for (const gost89::Engine* e : gost89::all_engines()) {
    if (!e->supported() || !e->constant_time) continue;
    for (const gost89::GfMultiplier* m : gost89::all_gf_multipliers()) {
      if (!m->supported()) continue;
      cases.push_back({std::string("MGM ") + e->name + " + " + m->name, [e, m, &rk](unsigned char* p, size_t n) {
                         for (size_t at = 0; at < n; at += kRecord)
                           gost89::mgm_crypt(*e, *m, rk, true, at, nullptr, 0, p + at, kRecord, p + at);
                       }});
    }
    // Counter mode through the batch call, then OMAC as the CBC chain it is.
    cases.push_back({std::string("CTR + serial OMAC ") + e->name + " / " + c.encrypt->name,
                     [e, &rk, &c](unsigned char* p, size_t n) {
                       uint64_t ctr[64], ks[64];
                       for (size_t at = 0; at < n; at += kRecord) {
                         for (size_t b = 0; b < kRecord / 8; b += 64) {
                           for (unsigned k = 0; k < 64; ++k) ctr[k] = (at << 20) + b + k;
                           for (unsigned k = 0; k < 64; k += e->batch_width)
                             e->batch(rk, ctr + k, ks + k, std::min(64u, e->batch_width));
                           uint64_t* w = reinterpret_cast<uint64_t*>(p + at + 8 * b);
                           for (unsigned k = 0; k < 64; ++k) w[k] ^= ks[k];
                         }
                         static thread_local std::vector<unsigned char> mac(kRecord);
                         c.encrypt->cbc_encrypt(rk, p + at, mac.data(), kRecord / 8, 0);
                       }
                     }});
  }

  for (size_t r = 0; r < rounds; ++r)
    for (Case& k : cases) {
      auto t0 = std::chrono::steady_clock::now();
      k.run(data.data(), bytes);
      std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
      k.rates.push_back(double(bytes) / s.count() / 1e6);
    }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double plain = median(cases[0].rates);
  std::printf("%-44s %10s %8s\n", "record mode (one core, 64 KiB records)", "MB/s", "x plain");
  for (Case& k : cases) std::printf("%-44s %10.0f %8.2f\n", k.name.c_str(), median(k.rates), median(k.rates) / plain);
  return 0;
}
