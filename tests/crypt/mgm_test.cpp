// MGM over every engine and every GF(2^64) multiplier: the RFC 9058 Magma example, and a
// reference built from libgcrypt's GOST 28147 (param-Z) block cipher and a bit-by-bit
// multiplication in GF(2^64), over lengths around every block and step boundary.
#include <gcrypt.h>
#include <gost89_mgm.h>
#include <gtest/gtest.h>

#include "mgm.h"
#include "test_util.h"

using namespace crypt_test;

namespace {

// One MGM case. For sealing, run() and reference_seal() read only the key, nonce and associated
// data from it and take the text separately, so the random cases leave the last three fields
// empty.
struct Vector {
  Bytes key, nonce, ad, plain, cipher, tag;
};

// RFC 9058, appendix A.2 (Magma).
Vector rfc9058_magma() {
  // The 41 bytes of associated data and 67 bytes of plaintext both end in a partial block, of 1
  // and 3 bytes, so the example also covers padding.
  return {from_hex("ffeeddccbbaa99887766554433221100f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"),
          from_hex("12def06b3c130a59"),
          from_hex("0101010101010101020202020202020203030303030303030404040404040404"
                   "0505050505050505ea"),
          from_hex("ffeeddccbbaa998811223344556677008899aabbcceeff0a0011223344556677"
                   "99aabbcceeff0a001122334455667788aabbcceeff0a00112233445566778899"
                   "aabbcc"),
          from_hex("c795066c5f9ea03b85113342459185ae1f2e00d6bf2b785d940470b8bb9c8e7d"
                   "9a5dd3731f7ddc70ec27cb0ace6fa57670f65c646abb75d547aa37c3bcb5c34e"
                   "03bb9c"),
          from_hex("a7928069aa10fd10")};
}

struct Combination {
  const gost89::Engine* engine;
  const gost89::GfMultiplier* gf;
};

std::vector<Combination> combinations() {
  std::vector<Combination> out;
  for (const gost89::Engine* e : runnable_engines())
    for (const gost89::GfMultiplier* m : gost89::all_gf_multipliers())
      if (m->supported()) out.push_back({e, m});
  return out;
}

// Takes plaintext when sealing and ciphertext when opening. The tag is handed back in both
// directions and not judged here, so each caller must compare it.
Bytes run(const Combination& c, bool seal, const Vector& v, const Bytes& in, uint64_t* tag) {
  gost89::RoundKeys rk;
  gost89::mgm_round_keys(v.key.data(), rk);
  Bytes out(in.size());
  *tag = gost89::mgm_crypt(*c.engine, *c.gf, rk, seal, gost89::load_be64(v.nonce.data()), v.ad.data(),
                           v.ad.size(), in.data(), in.size(), out.data());
  return out;
}

Bytes be_bytes(uint64_t v) {
  Bytes b(8);
  gost89::store_be64(b.data(), v);
  return b;
}

// Magma with the RFC's byte order through libgcrypt's little-endian GOST 28147.
class GcryptMagma {
 public:
  explicit GcryptMagma(const Bytes& key) {
    unsigned char words[32];
    // Reverses the bytes inside each 32-bit word and keeps the words in order: out of bytes 0 to 3
    // come 3, 2, 1, 0, and i = 5 reads key[6].
    for (unsigned i = 0; i < 32; ++i) words[i] = key[(i & ~3u) | (3 - (i & 3))];
    EXPECT_EQ(gcry_cipher_open(&h_, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, 0), 0u);
    EXPECT_EQ(gcry_cipher_ctl(h_, GCRYCTL_SET_SBOX, const_cast<char*>("1.2.643.7.1.2.5.1.1"), 0), 0u);
    EXPECT_EQ(gcry_cipher_setkey(h_, words, 32), 0u);
  }
  ~GcryptMagma() { gcry_cipher_close(h_); }
  uint64_t encrypt(uint64_t block) const {
    uint64_t le = block;  // the RFC's big-endian block is the little-endian load of its reversal
    unsigned char b[8];
    // The copy uses the host's byte order, so the class relies on a little-endian processor.
    __builtin_memcpy(b, &le, 8);
    gcry_cipher_encrypt(h_, b, 8, nullptr, 0);
    __builtin_memcpy(&le, b, 8);
    return le;
  }

 private:
  gcry_cipher_hd_t h_ = nullptr;
};

// Goes through b from its top bit, doubling r and adding a for each set bit. A bit shifted out at
// the top is folded back as 0x1B, since x^64 = x^4 + x^3 + x + 1 in this field. With a = 2^63 and
// b = 2, r becomes 2^63 and then 0x1B.
uint64_t slow_multiply(uint64_t a, uint64_t b) {
  uint64_t r = 0;
  for (int i = 63; i >= 0; --i) {
    r = (r << 1) ^ ((r >> 63) ? 0x1B : 0);
    if ((b >> i) & 1) r ^= a;
  }
  return r;
}

// RFC 9058 section 4, written out as the standard reads.
Bytes reference_seal(const Vector& v, const Bytes& plain, uint64_t* tag) {
  GcryptMagma magma(v.key);
  // The nonce's top bit is forced to 0 for the keystream counter y and to 1 for the multiplier
  // counter z, so the two never start from the same block.
  const uint64_t icn = gost89::load_be64(v.nonce.data()) & ~(uint64_t(1) << 63);
  uint64_t y = magma.encrypt(icn), z = magma.encrypt(icn | uint64_t(1) << 63), sum = 0;
  Bytes out(plain.size());
  // z and sum carry over from call to call, so the order of the calls matters. Each call pads its
  // own last block with zeros, which keeps associated data and ciphertext from sharing a block;
  // empty input uses up no multiplier.
  auto absorb = [&](const unsigned char* p, size_t n) {
    for (size_t at = 0; at < n; at += 8) {
      unsigned char block[8] = {};
      std::copy(p + at, p + std::min(n, at + 8), block);
      sum ^= slow_multiply(magma.encrypt(z), gost89::load_be64(block));
      // Counts in the upper half only: a carry out of bit 63 is lost and the lower half stays as
      // it was.
      z += uint64_t(1) << 32;
    }
  };
  for (size_t at = 0; at < plain.size(); at += 8) {
    const Bytes ks = be_bytes(magma.encrypt(y));
    for (size_t k = at; k < std::min(plain.size(), at + 8); ++k) out[k] = plain[k] ^ ks[k - at];
    // Counts in the lower half only: FFFFFFFF wraps to 0 without a carry into the upper half.
    y = (y & 0xFFFFFFFF00000000) | uint32_t(y + 1);
  }
  absorb(v.ad.data(), v.ad.size());
  absorb(out.data(), out.size());
  // Lengths are in bits, associated data in the upper half. For 41 and 67 bytes they are 328 and
  // 536, giving the block 0000014800000218.
  const Bytes lengths = be_bytes(uint64_t(v.ad.size() * 8) << 32 | uint64_t(plain.size() * 8));
  absorb(lengths.data(), 8);
  *tag = magma.encrypt(sum);
  return out;
}

class Mgm : public testing::TestWithParam<Combination> {
 protected:
  static void SetUpTestSuite() {
    // libgcrypt wants the version check before any other call, and secure memory settled before
    // initialization is declared finished.
    ASSERT_TRUE(gcry_check_version(nullptr));
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  }
};

TEST_P(Mgm, Rfc9058MagmaExample) {
  const Vector v = rfc9058_magma();
  uint64_t tag;
  EXPECT_EQ(run(GetParam(), true, v, v.plain, &tag), v.cipher);
  EXPECT_EQ(be_bytes(tag), v.tag);
  // Opening computes the tag over its input, the ciphertext, so it must arrive at the same tag as
  // sealing.
  EXPECT_EQ(run(GetParam(), false, v, v.cipher, &tag), v.plain);
  EXPECT_EQ(be_bytes(tag), v.tag);
}

TEST_P(Mgm, MatchesTheReferenceAtEveryBoundary) {
  std::mt19937 rng(9058);
  // Around the block, the engine step (32 blocks) and a long record.
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 80; ++n) lengths.push_back(n);
  for (size_t n : {255, 256, 257, 263, 264, 511, 512, 513, 4096, 65536 + 5}) lengths.push_back(n);
  for (size_t n : lengths) {
    // Lengths divisible by 3 go without associated data; the others take n % 29 bytes, so n = 80
    // has 22.
    Vector v{random_bytes(rng, 32), random_bytes(rng, 8), random_bytes(rng, n % 3 == 0 ? 0 : n % 29), {}, {}, {}};
    const Bytes plain = random_bytes(rng, n);
    uint64_t want_tag, tag;
    const Bytes want = reference_seal(v, plain, &want_tag);
    ASSERT_EQ(run(GetParam(), true, v, plain, &tag), want) << n;
    ASSERT_EQ(tag, want_tag) << n;
    ASSERT_EQ(run(GetParam(), false, v, want, &tag), plain) << n;
    ASSERT_EQ(tag, want_tag) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(All, Mgm, testing::ValuesIn(combinations()),
                         [](const testing::TestParamInfo<Combination>& info) {
                           // GoogleTest needs a distinct name for each combination, made of
                           // letters, digits and underscores.
                           return std::string(info.param.engine->name) + "_" + info.param.gf->name;
                         });

TEST(MgmCalls, OpenRefusesAnyChangeAndClearsItsOutput) {
  const Vector v = rfc9058_magma();
  Bytes out(v.cipher.size());
  // The unchanged example has to open first, so that the refusals below can be put down to the
  // changed byte.
  ASSERT_EQ(gostMgmOpen(v.key.data(), v.nonce.data(), v.ad.data(), v.ad.size(), v.cipher.data(), v.cipher.size(),
                        v.tag.data(), out.data()),
            GOST89_MGM_OK);
  EXPECT_EQ(out, v.plain);
  // A changed byte of the ciphertext, the associated data, the tag or the nonce; in place too.
  for (int part = 0; part < 4; ++part) {
    Vector w = v;
    Bytes& target = part == 0 ? w.cipher : part == 1 ? w.ad : part == 2 ? w.tag : w.nonce;
    // The last byte also suits the nonce: its top bit, in the first byte, is masked off in the
    // reference, so a change there would not alter the tag.
    target[target.size() - 1] ^= 0x01;
    Bytes buffer = w.cipher;
    EXPECT_EQ(gostMgmOpen(w.key.data(), w.nonce.data(), w.ad.data(), w.ad.size(), buffer.data(), buffer.size(),
                          w.tag.data(), buffer.data()),
              GOST89_MGM_E_TAG)
        << part;
    // The buffer held the ciphertext on entry, so all zeros shows that neither it nor any
    // decrypted text is left after a refusal.
    EXPECT_EQ(buffer, Bytes(buffer.size(), 0)) << part;
  }
  Bytes sealed(v.plain.size()), tag(8);
  ASSERT_EQ(gostMgmSeal(v.key.data(), v.nonce.data(), v.ad.data(), v.ad.size(), v.plain.data(), v.plain.size(),
                        sealed.data(), tag.data()),
            GOST89_MGM_OK);
  EXPECT_EQ(sealed, v.cipher);
  EXPECT_EQ(tag, v.tag);
  // A null pointer with a nonzero length is an argument error. The oversized call after it must be
  // refused on its length alone, as the buffers hold only 67 bytes.
  EXPECT_EQ(gostMgmSeal(v.key.data(), v.nonce.data(), nullptr, 1, nullptr, 0, nullptr, tag.data()), GOST89_MGM_E_ARG);
  EXPECT_EQ(gostMgmSeal(v.key.data(), v.nonce.data(), nullptr, 0, v.plain.data(), GOST89_MGM_MAX_BYTES + 1,
                        sealed.data(), tag.data()),
            GOST89_MGM_E_ARG);
}

}  // namespace
