// The block cipher against the published Magma examples, mapped onto this library's
// little-endian convention: each key word's bytes reversed, each block's 8 bytes reversed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "block_io.h"
#include "test_util.h"

using namespace crypt_test;

namespace {

const char* const kKey = "ccddeeff8899aabb4455667700112233f3f2f1f0f7f6f5f4fbfaf9f8fffefdfc";

// RFC 8891 block example and the ECB example of GOST R 34.13-2015, bytes reversed.
struct BlockCase {
  const char* plain;
  const char* cipher;
};
const BlockCase kBlocks[] = {
    {"1032547698badcfe", "3dcad8c2e501e94e"},
    {"590a133c6bf0de92", "a072f394043f072b"},
    {"209d18f804c754db", "486e55d315e770de"},
    {"4c02a8672efb984a", "1ebccfeae9d9d811"},
    {"417eb5179b401289", "fb7ec6960926687c"},
};

uint64_t hex_block(const char* hex) { return gost89::load_block(from_hex(hex).data()); }

class Vectors : public testing::TestWithParam<const gost89::Engine*> {};

TEST_P(Vectors, EncryptAndDecryptPublishedBlocks) {
  const gost89::Engine& e = *GetParam();
  Bytes key = from_hex(kKey);
  gost89::RoundKeys ek = gost89::encryption_keys(key.data());
  gost89::RoundKeys dk = gost89::decryption_keys(key.data());
  for (const BlockCase& c : kBlocks) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(e.block(ek, hex_block(c.plain)), hex_block(c.cipher));
    EXPECT_EQ(e.block(dk, hex_block(c.cipher)), hex_block(c.plain));
    // Every lane of the batch path at several widths, with distinct neighbours around it.
    uint64_t in[gost89::kMaxBatch], out[gost89::kMaxBatch];
    for (unsigned width : {1u, 5u, 16u, 17u, 32u, 33u, gost89::kMaxBatch}) {
      if (width > e.batch_width) continue;
      for (unsigned lane = 0; lane < width; ++lane) {
        for (unsigned i = 0; i < width; ++i) in[i] = i * 0x0101010101010101ull;
        in[lane] = hex_block(c.plain);
        e.batch(ek, in, out, width);
        EXPECT_EQ(out[lane], hex_block(c.cipher)) << "lane " << lane << " of " << width;
        for (unsigned i = 0; i < width; ++i) EXPECT_EQ(out[i], e.block(ek, in[i]));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, Vectors, testing::ValuesIn(runnable_engines()), engine_name);

// RFC 8891 section A.2: the substitution t alone, most significant nibble first there.
TEST(Tables, SubstitutionMatchesPublishedExamples) {
  gost89::init();
  const auto& t = gost89::merged_tables();
  auto subst = [&](uint32_t x) {
    return std::rotr(t[0][x & 0xff] ^ t[1][(x >> 8) & 0xff] ^ t[2][(x >> 16) & 0xff] ^ t[3][x >> 24], 11);
  };
  EXPECT_EQ(subst(0xfdb97531u), 0x2a196f34u);
  EXPECT_EQ(subst(0x2a196f34u), 0xebd9f03au);
  EXPECT_EQ(subst(0xebd9f03au), 0xb039bb3du);
  EXPECT_EQ(subst(0xb039bb3du), 0x68695433u);
}

}  // namespace
