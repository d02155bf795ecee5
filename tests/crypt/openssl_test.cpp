// The README's recipe for decrypting with OpenSSL's GOST engine, followed literally: a
// chunk of whole blocks is gost89-cbc with its last two blocks swapped; a tail is undone by
// hand around one ECB block and plain CBC; under 8 bytes, the XOR with E_K(IV). Skipped when
// the engine is not installed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/engine.h>
#include <openssl/evp.h>

#include <algorithm>

#include "test_util.h"

using namespace crypt_test;

namespace {

class OpenSslGost : public testing::Test {
 protected:
  void SetUp() override {
    engine_ = ENGINE_by_id("gost");
    if (!engine_) GTEST_SKIP() << "OpenSSL GOST engine not installed";
    ENGINE_ctrl_cmd_string(engine_, "CRYPT_PARAMS", "id-tc26-gost-28147-param-Z", 0);
    ASSERT_TRUE(ENGINE_init(engine_));
    cipher_ = ENGINE_get_cipher(engine_, OBJ_sn2nid("gost89-cbc"));
    ASSERT_NE(cipher_, nullptr);
  }
  void TearDown() override {
    if (engine_) {
      ENGINE_finish(engine_);
      ENGINE_free(engine_);
    }
  }

  // gost89-cbc without padding over whole blocks.
  Bytes cbc(const Bytes& key, const Bytes& iv, const Bytes& in, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EXPECT_TRUE(EVP_CipherInit_ex(ctx, cipher_, engine_, key.data(), iv.data(), encrypt));
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Bytes out(in.size());
    int len = 0;
    EXPECT_TRUE(EVP_CipherUpdate(ctx, out.data(), &len, in.data(), int(in.size())));
    EXPECT_EQ(size_t(len), in.size());
    EVP_CIPHER_CTX_free(ctx);
    return out;
  }

  Bytes decrypt_chunk(const Bytes& key, const Bytes& iv, Bytes c) {
    const size_t n = c.size(), m = (n + 7) / 8, d = n - 8 * (m - 1);
    if (n < 8) {
      const Bytes pad = cbc(key, Bytes(8, 0), iv, true);
      for (size_t i = 0; i < n; ++i) c[i] ^= pad[i];
      return c;
    }
    if (n == 8) return cbc(key, iv, c, false);
    if (d == 8) {
      std::swap_ranges(c.end() - 16, c.end() - 8, c.end() - 8);
      return cbc(key, iv, c, false);
    }
    const Bytes x(c.begin() + 8 * (m - 2), c.begin() + 8 * (m - 1)), tail(c.end() - d, c.end());
    const Bytes z = cbc(key, Bytes(8, 0), x, false);
    Bytes prev = tail;  // C[m-2]: the tail, then bytes d..7 of Z
    prev.insert(prev.end(), z.begin() + d, z.end());
    Bytes whole(c.begin(), c.begin() + 8 * (m - 2));
    whole.insert(whole.end(), prev.begin(), prev.end());
    Bytes plain = cbc(key, iv, whole, false);
    for (size_t i = 0; i < d; ++i) plain.push_back(z[i] ^ prev[i]);
    return plain;
  }

  ENGINE* engine_ = nullptr;
  const EVP_CIPHER* cipher_ = nullptr;
};

TEST_F(OpenSslGost, DecryptsEveryKindOfChunk) {
  gost89::init();
  std::mt19937 rng(89);
  for (int k = 0; k < 3; ++k) {
    const Bytes key = random_bytes(rng, 32);
    const Bytes iv = cbc(key, Bytes(8, 0), Bytes(8, 0), true);
    for (size_t n : {1, 7, 8, 9, 15, 16, 17, 24, 31, 100, 4093, 4095, 4096}) {
      const Bytes plain = random_bytes(rng, n);
      Bytes cipher(n);
      gost89::encrypt_chunk(gost89::table_engine, plain.data(), n, cipher.data(), key.data());
      EXPECT_EQ(decrypt_chunk(key, iv, cipher), plain) << "length " << n;
    }
  }
}

}  // namespace
