// Key material: the documented pass phrase vector, key words in hex and the key check value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "block_io.h"
#include "engine.h"
#include "keylib_test_util.h"
#include "keys.h"

namespace {

// The vector of the README: pass phrase, key words, key check value.
const char kPassphrase[] = "correct horse battery staple";
const char* const kWords[8] = {"1981A28B", "0BF29905", "D348FD26", "F924A58A",
                                   "68FB3FFD", "42DD8309", "66E0A046", "A4E65897"};
const char kKcv[] = "591A7CB4";

std::string Words(const unsigned char key[32]) {
  std::string out;
  char w[9];
  for (size_t i = 0; i < 8; ++i) {
    keylib::FormatKeyWord(keylib::KeyWord(key, i), w);
    out += (i ? " " : "") + std::string(w);
  }
  return out;
}

std::string Kcv(const unsigned char key[32]) {
  char text[9];
  keylib::FormatKeyCheckValue(keylib::KeyCheckValue(key), text);
  return text;
}

}  // namespace

TEST(Keys, PassphraseGivesTheDocumentedKeyAndCheckValue) {
  unsigned char key[32];
  ASSERT_TRUE(keylib::DeriveKey(kPassphrase, std::strlen(kPassphrase), key));
  std::string expected;
  for (int i = 0; i < 8; ++i) expected += (i ? " " : "") + std::string(kWords[i]);
  EXPECT_EQ(Words(key), expected);
  EXPECT_EQ(Kcv(key), kKcv);

  // The README states the same vector, and files depend on it.
  const char* src = std::getenv("TARNVEL_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const std::string readme = keylib_test::ReadFile(std::string(src) + "/platform/keylib/README.md");
  EXPECT_NE(readme.find(kPassphrase), std::string::npos);
  EXPECT_NE(readme.find(expected), std::string::npos);
  EXPECT_NE(readme.find(kKcv), std::string::npos);
}

TEST(Keys, DerivationDependsOnEveryByteOfThePassphrase) {
  unsigned char a[32], b[32], c[32];
  ASSERT_TRUE(keylib::DeriveKey("abc", 3, a));
  ASSERT_TRUE(keylib::DeriveKey("abd", 3, b));
  ASSERT_TRUE(keylib::DeriveKey("abc\0", 4, c));  // the length counts, not a terminator
  EXPECT_NE(Words(a), Words(b));
  EXPECT_NE(Words(a), Words(c));
}

TEST(Keys, KeyWordsAreLittleEndianWordsOfTheKey) {
  unsigned char key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(keylib::KeyWord(key, 0), 0x03020100u);
  EXPECT_EQ(keylib::KeyWord(key, 7), 0x1F1E1D1Cu);
  unsigned char back[32] = {};
  for (size_t i = 0; i < 8; ++i) keylib::SetKeyWord(back, i, keylib::KeyWord(key, i));
  EXPECT_EQ(std::memcmp(key, back, 32), 0);
  char text[9];
  keylib::FormatKeyWord(0x00ABCDEFu, text);
  EXPECT_STREQ(text, "00ABCDEF");
}

TEST(Keys, ParsesHexKeyWords) {
  const struct {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"00000000", true, 0},          {"FFFFFFFF", true, 0xFFFFFFFFu}, {"deadBEEF", true, 0xDEADBEEFu},
      {"1f", true, 0x1F},             {" 12345678 ", true, 0x12345678u}, {"\t0\t", true, 0},
      {"", false, 0},                 {"   ", false, 0},               {"123456789", false, 0},
      {"0x12", false, 0},             {"12 34", false, 0},             {"G0000000", false, 0},
      {"-1", false, 0},               {"+1", false, 0},                {"\xC3\xA9", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t word = 0xA5A5A5A5u;
    EXPECT_EQ(keylib::ParseKeyWord(c.text, &word), c.ok);
    EXPECT_EQ(word, c.ok ? c.value : 0xA5A5A5A5u);
  }
}

TEST(Keys, CheckValueIsTheFirstFourBytesOfTheAllOnesBlockEncrypted) {
  // Computed here with one block of the cipher directly, not through its chunk transform.
  gost89::init();
  std::mt19937 rng(17);
  for (int round = 0; round < 20; ++round) {
    unsigned char key[32];
    for (auto& b : key) b = static_cast<unsigned char>(rng());
    if (round == 0) std::memset(key, 0, sizeof key);
    unsigned char block[8];
    gost89::store_block(block, gost89::table_engine.block(gost89::encryption_keys(key), ~uint64_t(0)));
    char expected[9];
    std::snprintf(expected, sizeof expected, "%02X%02X%02X%02X", block[0], block[1], block[2], block[3]);
    EXPECT_EQ(Kcv(key), expected);
  }
}

// Stored key sets carry their check value: it must never change for a key.
TEST(Keys, CheckValuesOfFixedKeysStayTheSame) {
  const struct {
    const char* key_hex;
    const char* kcv;
  } cases[] = {
      {"0000000000000000000000000000000000000000000000000000000000000000", "6C2DAF00"},
      {"ccddeeff8899aabb4455667700112233f3f2f1f0f7f6f5f4fbfaf9f8fffefdfc", "2D1E2F2D"},
  };
  for (const auto& c : cases) {
    unsigned char key[32];
    for (int i = 0; i < 32; ++i)
      key[i] = static_cast<unsigned char>(std::stoi(std::string(c.key_hex + 2 * i, 2), nullptr, 16));
    EXPECT_EQ(Kcv(key), c.kcv) << c.key_hex;
  }
}

TEST(Keys, RandomKeysDiffer) {
  // Alike before, so a call that writes nothing leaves them equal.
  unsigned char a[32], b[32];
  const unsigned char before[32] = {};
  std::memcpy(a, before, 32);
  std::memcpy(b, before, 32);
  keylib::RandomKey(a);
  keylib::RandomKey(b);
  EXPECT_NE(std::memcmp(a, before, 32), 0);
  EXPECT_NE(std::memcmp(b, before, 32), 0);
  EXPECT_NE(std::memcmp(a, b, 32), 0);
}
