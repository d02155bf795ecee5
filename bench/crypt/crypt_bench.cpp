// Throughput of the cipher on 4096-byte calls: every implementation, the module's calls and
// the multi-chunk call, against the peer libraries built in, all measured in one run.
// Cases take turns round by round, so a busy neighbour slows every case alike; each figure
// is the median of its rounds. Environment: BENCH_MIB (data per case, default 256),
// BENCH_ROUNDS (default 8).
#include <dlfcn.h>
#include <gost89.h>
#include <gost89_multi.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine.h"

#ifdef BENCH_WITH_GCRYPT
#include <gcrypt.h>
#endif
#ifdef BENCH_WITH_OPENSSL
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/engine.h>
#include <openssl/evp.h>
#endif
#ifdef BENCH_WITH_CRYPTOPP
#include <crypto++/gost.h>
#include <crypto++/modes.h>
#endif

namespace {

unsigned long long timestamp() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return 0;
#endif
}

constexpr size_t kChunk = 4096;
constexpr size_t kChunks = gost89::kMaxLanes;
constexpr size_t kBuffer = kChunk * kChunks;

using Bytes = std::vector<unsigned char>;

// The module is loaded with RTLD_LOCAL: OpenSSL's GOST engine has an internal function
// named kboxinit too, and a global definition would capture the engine's calls.
struct Module {
  decltype(&::kboxinit) kboxinit = nullptr;
  decltype(&::gostEncryptStr) gostEncryptStr = nullptr;
  decltype(&::gostDecryptStr) gostDecryptStr = nullptr;
  decltype(&::gostEncryptChunks) gostEncryptChunks = nullptr;
  decltype(&::gostDecryptChunks) gostDecryptChunks = nullptr;

  bool load(const char* path) {
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    kboxinit = reinterpret_cast<decltype(kboxinit)>(dlsym(h, "kboxinit"));
    gostEncryptStr = reinterpret_cast<decltype(gostEncryptStr)>(dlsym(h, "gostEncryptStr"));
    gostDecryptStr = reinterpret_cast<decltype(gostDecryptStr)>(dlsym(h, "gostDecryptStr"));
    gostEncryptChunks = reinterpret_cast<decltype(gostEncryptChunks)>(dlsym(h, "gostEncryptChunks"));
    gostDecryptChunks = reinterpret_cast<decltype(gostDecryptChunks)>(dlsym(h, "gostDecryptChunks"));
    return kboxinit && gostEncryptStr && gostDecryptStr && gostEncryptChunks && gostDecryptChunks;
  }
};
Module module;

// Processes `bytes` bytes (a multiple of kBuffer) from in to out in 4096-byte calls.
using Body = std::function<void(const unsigned char* in, unsigned char* out, size_t bytes)>;

enum class Kind { kOwn, kPeer };
enum class Dir { kEncrypt, kDecrypt };

struct Case {
  std::string name;
  Kind kind;
  Dir dir;
  Body body;
  std::vector<double> mbps = {}, cycles_per_byte = {}, tsc_per_byte = {};
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// User-space cycle counter of this thread, when the kernel exposes one.
class CycleCounter {
 public:
  CycleCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_CPU_CYCLES;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~CycleCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool available() const { return fd_ >= 0; }
  void start() {
    if (fd_ < 0) return;
    ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
  }
  long long stop() {
    if (fd_ < 0) return 0;
    ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    long long v = 0;
    if (read(fd_, &v, sizeof v) != sizeof v) return 0;
    return v;
  }

 private:
  int fd_ = -1;
};

size_t env_size(const char* name, size_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

void own_cases(std::vector<Case>& cases, const unsigned char* key) {
  for (const gost89::Engine* e : gost89::all_engines()) {
    if (!e->supported()) continue;
    const std::string n = e->name;
    cases.push_back({n + " encrypt", Kind::kOwn, Dir::kEncrypt,
                     [e, key](const unsigned char* in, unsigned char* out, size_t bytes) {
                       for (size_t p = 0; p < bytes; p += kChunk)
                         gost89::encrypt_chunk(*e, in + p % kBuffer, kChunk, out + p % kBuffer, key);
                     }});
    cases.push_back({n + " decrypt", Kind::kOwn, Dir::kDecrypt,
                     [e, key](const unsigned char* in, unsigned char* out, size_t bytes) {
                       for (size_t p = 0; p < bytes; p += kChunk)
                         gost89::decrypt_chunk(*e, in + p % kBuffer, kChunk, out + p % kBuffer, key);
                     }});
    auto multi = [e, key](bool enc) {
      return [e, key, enc](const unsigned char* in, unsigned char* out, size_t bytes) {
        gost89_chunk chunks[kChunks];
        for (size_t i = 0; i < kChunks; ++i) chunks[i] = {in + i * kChunk, out + i * kChunk, kChunk};
        for (size_t p = 0; p < bytes; p += kBuffer)
          enc ? gost89::encrypt_chunks(*e, chunks, kChunks, key)
              : gost89::decrypt_chunks(*e, chunks, kChunks, key);
      };
    };
    cases.push_back({n + " multi encrypt", Kind::kOwn, Dir::kEncrypt, multi(true)});
    cases.push_back({n + " multi decrypt", Kind::kOwn, Dir::kDecrypt, multi(false)});
    if (e->cbc_encrypt_lanes) {
      // The same engine with its lanes stepped through batch() one block at a time: the form
      // its lane kernel replaced.
      static std::deque<gost89::Engine> stepped;
      stepped.push_back(*e);
      stepped.back().cbc_encrypt_lanes = nullptr;
      const gost89::Engine* st = &stepped.back();
      cases.push_back({n + " multi encrypt stepped", Kind::kOwn, Dir::kEncrypt,
                       [st, key](const unsigned char* in, unsigned char* out, size_t bytes) {
                         gost89_chunk chunks[kChunks];
                         for (size_t i = 0; i < kChunks; ++i) chunks[i] = {in + i * kChunk, out + i * kChunk, kChunk};
                         for (size_t p = 0; p < bytes; p += kBuffer) gost89::encrypt_chunks(*st, chunks, kChunks, key);
                       }});
    }
    // One block per call: independent blocks (the processor may overlap neighbours), and
    // each block fed the previous result, the latency limit serial CBC lives under.
    cases.push_back({n + " ECB 1-block", Kind::kOwn, Dir::kEncrypt,
                     [e, key](const unsigned char* in, unsigned char* out, size_t bytes) {
                       const gost89::RoundKeys ek = gost89::encryption_keys(key);
                       for (size_t p = 0; p < bytes; p += 8) {
                         uint64_t v;
                         std::memcpy(&v, in + p % kBuffer, 8);
                         v = e->block(ek, v);
                         std::memcpy(out + p % kBuffer, &v, 8);
                       }
                     }});
    cases.push_back({n + " 1-block latency", Kind::kOwn, Dir::kEncrypt,
                     [e, key](const unsigned char*, unsigned char* out, size_t bytes) {
                       const gost89::RoundKeys ek = gost89::encryption_keys(key);
                       uint64_t v = 0;
                       for (size_t p = 0; p < bytes; p += 8) v = e->block(ek, v);
                       std::memcpy(out, &v, 8);
                     }});
  }
  cases.push_back({"gostEncryptStr", Kind::kOwn, Dir::kEncrypt,
                   [key](const unsigned char* in, unsigned char* out, size_t bytes) {
                     uint32_t len;
                     for (size_t p = 0; p < bytes; p += kChunk)
                       module.gostEncryptStr(in + p % kBuffer, kChunk, out + p % kBuffer, &len, key);
                   }});
  cases.push_back({"gostDecryptStr", Kind::kOwn, Dir::kDecrypt,
                   [key](const unsigned char* in, unsigned char* out, size_t bytes) {
                     for (size_t p = 0; p < bytes; p += kChunk)
                       module.gostDecryptStr(in + p % kBuffer, kChunk, out + p % kBuffer, key);
                   }});
  auto exported_multi = [key](bool enc) {
    return [key, enc](const unsigned char* in, unsigned char* out, size_t bytes) {
      gost89_chunk chunks[kChunks];
      for (size_t i = 0; i < kChunks; ++i) chunks[i] = {in + i * kChunk, out + i * kChunk, kChunk};
      for (size_t p = 0; p < bytes; p += kBuffer)
        enc ? module.gostEncryptChunks(chunks, kChunks, key)
            : module.gostDecryptChunks(chunks, kChunks, key);
    };
  };
  cases.push_back({"gostEncryptChunks", Kind::kOwn, Dir::kEncrypt, exported_multi(true)});
  cases.push_back({"gostDecryptChunks", Kind::kOwn, Dir::kDecrypt, exported_multi(false)});
}

// The library's IV for a key: the encryption of the zero block.
Bytes own_iv(const unsigned char* key) {
  const gost89::RoundKeys ek = gost89::encryption_keys(key);
  uint64_t v = gost89::table_engine.block(ek, 0);
  Bytes iv(8);
  std::memcpy(iv.data(), &v, 8);
  return iv;
}

#ifdef BENCH_WITH_GCRYPT
void gcrypt_cases(std::vector<Case>& cases, const unsigned char* key, const Bytes& sample,
                  const Bytes& own_cipher) {
  if (!gcry_check_version(nullptr)) return;
  gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  static gcry_cipher_hd_t h[2];
  for (auto& hd : h) {
    if (gcry_cipher_open(&hd, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_CBC, GCRY_CIPHER_CBC_CTS) ||
        gcry_cipher_ctl(hd, GCRYCTL_SET_SBOX, const_cast<char*>("1.2.643.7.1.2.5.1.1"), 0) ||
        gcry_cipher_setkey(hd, key, 32)) {
      std::printf("libgcrypt: GOST 28147 unavailable, skipped\n");
      return;
    }
  }
  static Bytes iv;
  iv = own_iv(key);
  Bytes check(kChunk);
  gcry_cipher_setiv(h[0], iv.data(), 8);
  gcry_cipher_encrypt(h[0], check.data(), kChunk, sample.data(), kChunk);
  std::printf("libgcrypt CBC-CTS output %s ours\n", check == own_cipher ? "equals" : "DIFFERS FROM");
  cases.push_back({"libgcrypt encrypt", Kind::kPeer, Dir::kEncrypt,
                   [](const unsigned char* in, unsigned char* out, size_t bytes) {
                     for (size_t p = 0; p < bytes; p += kChunk) {
                       gcry_cipher_setiv(h[0], iv.data(), 8);
                       gcry_cipher_encrypt(h[0], out + p % kBuffer, kChunk, in + p % kBuffer, kChunk);
                     }
                   }});
  cases.push_back({"libgcrypt decrypt", Kind::kPeer, Dir::kDecrypt,
                   [](const unsigned char* in, unsigned char* out, size_t bytes) {
                     for (size_t p = 0; p < bytes; p += kChunk) {
                       gcry_cipher_setiv(h[1], iv.data(), 8);
                       gcry_cipher_decrypt(h[1], out + p % kBuffer, kChunk, in + p % kBuffer, kChunk);
                     }
                   }});
}
#endif

#ifdef BENCH_WITH_OPENSSL
void openssl_cases(std::vector<Case>& cases, const unsigned char* key, const Bytes& sample,
                   const Bytes& own_cipher) {
  ENGINE* engine = ENGINE_by_id("gost");
  // param-Z explicitly: older engines default to the CryptoPro A set.
  if (engine) ENGINE_ctrl_cmd_string(engine, "CRYPT_PARAMS", "id-tc26-gost-28147-param-Z", 0);
  if (!engine || !ENGINE_init(engine)) {
    std::printf("OpenSSL GOST engine not found, skipped\n");
    return;
  }
  const EVP_CIPHER* cipher = ENGINE_get_cipher(engine, OBJ_sn2nid("gost89-cbc"));
  if (!cipher) {
    std::printf("OpenSSL GOST engine has no gost89-cbc, skipped\n");
    return;
  }
  static Bytes iv;
  iv = own_iv(key);
  static EVP_CIPHER_CTX* ctx[2];
  for (int enc = 0; enc < 2; ++enc) {
    ctx[enc] = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx[enc], cipher, engine, key, iv.data(), enc);
    EVP_CIPHER_CTX_set_padding(ctx[enc], 0);
  }
  // Plain CBC on whole blocks: ours is the same with the last two blocks swapped.
  Bytes check(kChunk);
  int len = 0;
  EVP_CipherInit_ex(ctx[1], nullptr, nullptr, nullptr, iv.data(), 1);
  EVP_CipherUpdate(ctx[1], check.data(), &len, sample.data(), int(kChunk));
  std::swap_ranges(check.end() - 16, check.end() - 8, check.end() - 8);
  std::printf("OpenSSL gost89-cbc output, last two blocks swapped, %s ours\n",
              check == own_cipher ? "equals" : "DIFFERS FROM");
  auto body = [](int enc) {
    return [enc](const unsigned char* in, unsigned char* out, size_t bytes) {
      int n = 0;
      for (size_t p = 0; p < bytes; p += kChunk) {
        EVP_CipherInit_ex(ctx[enc], nullptr, nullptr, nullptr, iv.data(), enc);
        EVP_CipherUpdate(ctx[enc], out + p % kBuffer, &n, in + p % kBuffer, int(kChunk));
      }
    };
  };
  cases.push_back({"OpenSSL gost89-cbc encrypt", Kind::kPeer, Dir::kEncrypt, body(1)});
  cases.push_back({"OpenSSL gost89-cbc decrypt", Kind::kPeer, Dir::kDecrypt, body(0)});
}
#endif

#ifdef BENCH_WITH_CRYPTOPP
// Crypto++ has its own fixed S-box: speed only.
void cryptopp_cases(std::vector<Case>& cases, const unsigned char* key) {
  static CryptoPP::CBC_Mode<CryptoPP::GOST>::Encryption enc;
  static CryptoPP::CBC_Mode<CryptoPP::GOST>::Decryption dec;
  static Bytes iv;
  iv = own_iv(key);
  enc.SetKeyWithIV(key, 32, iv.data(), 8);
  dec.SetKeyWithIV(key, 32, iv.data(), 8);
  cases.push_back({"Crypto++ GOST CBC encrypt", Kind::kPeer, Dir::kEncrypt,
                   [](const unsigned char* in, unsigned char* out, size_t bytes) {
                     for (size_t p = 0; p < bytes; p += kChunk) {
                       enc.Resynchronize(iv.data(), 8);
                       enc.ProcessData(out + p % kBuffer, in + p % kBuffer, kChunk);
                     }
                   }});
  cases.push_back({"Crypto++ GOST CBC decrypt", Kind::kPeer, Dir::kDecrypt,
                   [](const unsigned char* in, unsigned char* out, size_t bytes) {
                     for (size_t p = 0; p < bytes; p += kChunk) {
                       dec.Resynchronize(iv.data(), 8);
                       dec.ProcessData(out + p % kBuffer, in + p % kBuffer, kChunk);
                     }
                   }});
}
#endif

const Case* find(const std::vector<Case>& cases, const std::string& name) {
  for (const Case& c : cases)
    if (c.name == name) return &c;
  return nullptr;
}

double fastest_peer(const std::vector<Case>& cases, Dir dir) {
  double best = 0;
  for (const Case& c : cases)
    if (c.kind == Kind::kPeer && c.dir == dir) best = std::max(best, median(c.mbps));
  return best;
}

void goal(const char* what, double ratio, double target) {
  std::printf("  %-58s %6.2fx  (goal %.2fx)  %s\n", what, ratio, target,
              ratio >= target ? "met" : "MISSED");
}

}  // namespace

int main() {
  const size_t per_case = env_size("BENCH_MIB", 256) << 20;
  const size_t rounds = std::max<size_t>(1, env_size("BENCH_ROUNDS", 8));
  const size_t per_round = std::max(kBuffer, per_case / rounds / kBuffer * kBuffer);
  if (!module.load(GOST89_MODULE_PATH)) {
    std::fprintf(stderr, "cannot load %s: %s\n", GOST89_MODULE_PATH, dlerror());
    return 1;
  }
  module.kboxinit();
  gost89::init();  // the implementations linked into this program keep their own tables

  std::mt19937 rng(42);
  Bytes key(32), in(kBuffer), out(kBuffer);
  for (auto& b : key) b = static_cast<unsigned char>(rng());
  for (auto& b : in) b = static_cast<unsigned char>(rng());
  Bytes own_cipher(kChunk);
  uint32_t len;
  module.gostEncryptStr(in.data(), kChunk, own_cipher.data(), &len, key.data());

  std::vector<Case> cases;
  own_cases(cases, key.data());
#ifdef BENCH_WITH_GCRYPT
  gcrypt_cases(cases, key.data(), in, own_cipher);
#else
  std::printf("libgcrypt not built in, skipped\n");
#endif
#ifdef BENCH_WITH_OPENSSL
  openssl_cases(cases, key.data(), in, own_cipher);
#else
  std::printf("OpenSSL not built in, skipped\n");
#endif
#ifdef BENCH_WITH_CRYPTOPP
  cryptopp_cases(cases, key.data());
#else
  std::printf("Crypto++ not built in, skipped\n");
#endif

  const gost89::Choice& ch = gost89::choice();
  // The module makes the same choice as the copy linked in here: same code, same processor.
  std::printf("calls dispatch to: gostEncryptStr %s, gostDecryptStr %s, gostEncryptChunks %s, "
              "gostDecryptChunks %s\n",
              ch.encrypt->name, ch.decrypt->name, ch.multi_encrypt->name, ch.multi_decrypt->name);
  std::printf("%zu rounds of %zu MiB per case, 4096-byte calls\n", rounds, per_round >> 20);

  CycleCounter counter;
  for (size_t r = 0; r < rounds; ++r) {
    for (Case& c : cases) {
      c.body(in.data(), out.data(), kBuffer);  // warm up
      counter.start();
      const unsigned long long t0 = timestamp();
      const auto start = std::chrono::steady_clock::now();
      c.body(in.data(), out.data(), per_round);
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const unsigned long long ticks = timestamp() - t0;
      const long long cycles = counter.stop();
      c.mbps.push_back(double(per_round) / secs / 1e6);
      c.tsc_per_byte.push_back(double(ticks) / double(per_round));
      if (cycles > 0) c.cycles_per_byte.push_back(double(cycles) / double(per_round));
    }
  }

  const double peer_enc = fastest_peer(cases, Dir::kEncrypt);
  const double peer_dec = fastest_peer(cases, Dir::kDecrypt);
  std::printf("\n%-30s %10s %10s %12s\n", "case (median)", "MB/s", "vs peer", "cycles/byte");
  for (const Case& c : cases) {
    const double peer = c.dir == Dir::kEncrypt ? peer_enc : peer_dec;
    const double mbps = median(c.mbps);
    char cpb[32];
    if (!c.cycles_per_byte.empty())
      std::snprintf(cpb, sizeof cpb, "%.1f", median(c.cycles_per_byte));
    else
      std::snprintf(cpb, sizeof cpb, "%.1f tsc", median(c.tsc_per_byte));
    std::string label = c.name;
    const gost89::Engine* via = c.name == "gostEncryptStr"      ? ch.encrypt
                                : c.name == "gostDecryptStr"    ? ch.decrypt
                                : c.name == "gostEncryptChunks" ? ch.multi_encrypt
                                : c.name == "gostDecryptChunks" ? ch.multi_decrypt
                                                                : nullptr;
    if (via) label += std::string(" [") + via->name + "]";
    std::printf("%-30s %10.1f %9.2fx %12s\n", label.c_str(), mbps, peer > 0 ? mbps / peer : 0.0, cpb);
  }
  if (!counter.available())
    std::printf("(no cycle counter exposed: figures are time-stamp-counter ticks per byte)\n");
  std::printf("fastest peer: encrypt %.1f MB/s, decrypt %.1f MB/s\n", peer_enc, peer_dec);

  if (peer_enc <= 0 || peer_dec <= 0) return 0;
  auto m = [&](const std::string& name) {
    const Case* c = find(cases, name);
    return c ? median(c->mbps) : 0.0;
  };
  std::printf("\ngoals:\n");
  goal("gostEncryptStr vs fastest peer", m("gostEncryptStr") / peer_enc, 1.25);
  const std::string serial = ch.encrypt->name;
  goal(("gostEncryptStr vs own 1-block latency (" + serial + ")").c_str(),
       m("gostEncryptStr") / m(serial + " 1-block latency"), 0.90);
  goal(("gostEncryptStr vs own ECB 1-block (" + serial + ")").c_str(),
       m("gostEncryptStr") / m(serial + " ECB 1-block"), 0.90);
  const bool wide = gost89::avx512_engine.supported();
  if (!wide) std::printf("  (no AVX-512 here: the goals of the avx2 path)\n");
  goal("gostDecryptStr vs fastest peer", m("gostDecryptStr") / peer_dec, wide ? 25.0 : 8.0);
  goal("gostEncryptChunks vs fastest peer", m("gostEncryptChunks") / peer_enc, wide ? 15.0 : 6.0);
  goal("gostDecryptChunks vs fastest peer", m("gostDecryptChunks") / peer_dec, wide ? 25.0 : 8.0);
  if (gost89::avx2_engine.supported())
    goal("avx2 multi encrypt vs its lanes stepped through batch()",
         m("avx2 multi encrypt") / m("avx2 multi encrypt stepped"), 1.3);
  if (wide) {
    goal("gostDecryptStr vs own avx2 decrypt", m("gostDecryptStr") / m("avx2 decrypt"), 1.5);
    goal("gostEncryptChunks vs own avx2 multi encrypt",
         m("gostEncryptChunks") / m("avx2 multi encrypt"), 1.8);
    goal("gostDecryptChunks vs own avx2 multi decrypt",
         m("gostDecryptChunks") / m("avx2 multi decrypt"), 1.5);
    // Which AVX-512 form the dispatch should take (it takes avx512 until this says otherwise).
    std::printf("\n256-bit form vs 512-bit form (avx512vl / avx512):\n");
    for (const char* dir : {"decrypt", "multi encrypt", "multi decrypt"})
      std::printf("  %-20s %6.2fx\n", dir,
                  m(std::string("avx512vl ") + dir) / m(std::string("avx512 ") + dir));
  }
  // The constant-time rule: the shuffle path wherever it is within 10% of the tables.
  std::printf("\nshuffle path vs fastest table path (shuffle is the default where >= 0.90x):\n");
  for (const char* dir : {"encrypt", "decrypt", "multi encrypt", "multi decrypt"}) {
    double table = 0;
    for (const char* e : {"table", "table_bmi", "table_asm"})
      table = std::max(table, m(std::string(e) + " " + dir));
    for (const char* e : {"ssse3", "avx2", "avx512", "avx512vl"})
      if (m(std::string(e) + " " + dir) > 0)
        std::printf("  %-20s %-6s %6.2fx\n", dir, e, m(std::string(e) + " " + dir) / table);
  }
  return 0;
}
