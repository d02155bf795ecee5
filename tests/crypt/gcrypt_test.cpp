// Differential test against libgcrypt's GOST 28147: S-box by OID, CBC with its ciphertext
// stealing flag and IV = E_K(0) for chunks of 8 bytes and more; for shorter chunks (which
// libgcrypt refuses) the XOR with E_K(E_K(0)), computed with libgcrypt's ECB.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include "test_util.h"

using namespace crypt_test;

namespace {

const char* const kSboxOid = "1.2.643.7.1.2.5.1.1";

class Gcrypt {
 public:
  Gcrypt(int mode, unsigned flags, const unsigned char* key) {
    EXPECT_EQ(gcry_cipher_open(&h_, GCRY_CIPHER_GOST28147, mode, flags), 0u);
    // Before setkey: a later reset would silently go back to the default S-box.
    EXPECT_EQ(gcry_cipher_ctl(h_, GCRYCTL_SET_SBOX, const_cast<char*>(kSboxOid), 0), 0u);
    EXPECT_EQ(gcry_cipher_setkey(h_, key, 32), 0u);
  }
  ~Gcrypt() { gcry_cipher_close(h_); }
  gcry_cipher_hd_t get() const { return h_; }

 private:
  gcry_cipher_hd_t h_ = nullptr;
};

// The reference chunk transform.
Bytes reference_encrypt(const Bytes& key, const Bytes& plain) {
  Gcrypt ecb(GCRY_CIPHER_MODE_ECB, 0, key.data());
  unsigned char iv[8] = {}, pad[8];
  gcry_cipher_encrypt(ecb.get(), iv, 8, nullptr, 0);
  Bytes out(plain.size());
  if (plain.size() < 8) {
    gcry_cipher_encrypt(ecb.get(), pad, 8, iv, 8);
    for (size_t i = 0; i < plain.size(); ++i) out[i] = plain[i] ^ pad[i];
    return out;
  }
  Gcrypt cbc(GCRY_CIPHER_MODE_CBC, GCRY_CIPHER_CBC_CTS, key.data());
  EXPECT_EQ(gcry_cipher_setiv(cbc.get(), iv, 8), 0u);
  EXPECT_EQ(gcry_cipher_encrypt(cbc.get(), out.data(), out.size(), plain.data(), plain.size()), 0u);
  return out;
}

class VersusGcrypt : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gcry_check_version(nullptr));
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  }
};

TEST_F(VersusGcrypt, EveryLengthEveryEngineThreeKeys) {
  const auto engines = runnable_engines();
  std::mt19937 rng(20150619);
  std::vector<Bytes> keys = {Bytes(32, 0), random_bytes(rng, 32), random_bytes(rng, 32),
                             from_hex("ccddeeff8899aabb4455667700112233f3f2f1f0f7f6f5f4fbfaf9f8fffefdfc")};
  const Bytes data = random_bytes(rng, 4096);
  Bytes out(4112), back(4112);
  for (const Bytes& key : keys) {
    for (size_t n = 1; n <= 4096; ++n) {
      const Bytes plain(data.begin(), data.begin() + n);
      const Bytes expect = reference_encrypt(key, plain);
      for (const gost89::Engine* e : engines) {
        // Encryption runs only an engine's serial functions: the models' are ssse3's.
        if (!is_model(e)) {
          gost89::encrypt_chunk(*e, plain.data(), n, out.data(), key.data());
          ASSERT_TRUE(std::equal(expect.begin(), expect.end(), out.begin()))
              << e->name << " encrypt, length " << n;
        }
        gost89::decrypt_chunk(*e, expect.data(), n, back.data(), key.data());
        ASSERT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()))
            << e->name << " decrypt, length " << n;
      }
    }
  }
}

}  // namespace
