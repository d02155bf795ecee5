// The chunk transform and the exported calls: round trips, damage confinement, edge lengths,
// the multi-chunk call and the bounds of every write.
#include <gost89.h>
#include <gost89_multi.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "test_util.h"

using namespace crypt_test;

namespace {

class Chunk : public testing::TestWithParam<const gost89::Engine*> {};

// Every length with its own key: a fixed-seed sample of 4096 keys. All implementations must
// agree byte for byte with the table one.
TEST_P(Chunk, RoundTripEveryLengthAgreesWithTablePath) {
  const gost89::Engine& e = *GetParam();
  std::mt19937 rng(4112);
  Bytes out(4096), ref(4096), back(4096);
  for (size_t n = 1; n <= 4096; ++n) {
    const Bytes key = random_bytes(rng, 32), plain = random_bytes(rng, n);
    gost89::encrypt_chunk(e, plain.data(), n, out.data(), key.data());
    gost89::encrypt_chunk(gost89::table_engine, plain.data(), n, ref.data(), key.data());
    ASSERT_TRUE(std::equal(out.begin(), out.begin() + n, ref.begin())) << "length " << n;
    gost89::decrypt_chunk(e, out.data(), n, back.data(), key.data());
    ASSERT_TRUE(std::equal(plain.begin(), plain.end(), back.begin())) << "length " << n;
  }
}

TEST_P(Chunk, InPlaceMatchesSeparateBuffers) {
  const gost89::Engine& e = *GetParam();
  std::mt19937 rng(7);
  const Bytes key = random_bytes(rng, 32);
  for (size_t n : {1, 7, 8, 9, 15, 16, 17, 127, 128, 129, 136, 4095, 4096}) {
    const Bytes plain = random_bytes(rng, n);
    Bytes sep(n), inplace = plain;
    gost89::encrypt_chunk(e, plain.data(), n, sep.data(), key.data());
    gost89::encrypt_chunk(e, inplace.data(), n, inplace.data(), key.data());
    EXPECT_EQ(inplace, sep) << "encrypt, length " << n;
    gost89::decrypt_chunk(e, inplace.data(), n, inplace.data(), key.data());
    EXPECT_EQ(inplace, plain) << "decrypt, length " << n;
  }
}

// Flipping one ciphertext bit may change only the plaintext blocks CBC ties to it. For a
// ciphertext block j before the last two: plaintext block j is garbled and block j+1 differs
// in exactly the flipped bit. The last full output block is the swapped C[m-1]: it garbles
// the last block and, through the stolen bytes it completes, block m-2 when the tail is
// short. The tail holds the head of C[m-2]: block m-2 is garbled, the tail flips one bit.
enum class Expect { kSame, kFlipped, kAny };

std::vector<Expect> damage_model(size_t n, size_t bit) {
  const size_t m = (n + 7) / 8, d = n - 8 * (m - 1), j = bit / 64;
  std::vector<Expect> model(n, Expect::kSame);
  auto garble = [&](size_t block) {
    for (size_t i = 8 * block; i < std::min(n, 8 * block + 8); ++i) model[i] = Expect::kAny;
  };
  auto flip_next = [&](size_t block) { model[8 * block + (bit % 64) / 8] = Expect::kFlipped; };
  if (n < 8) {
    model[bit / 8] = Expect::kFlipped;
  } else if (m == 1) {
    garble(0);
  } else if (j + 2 < m) {
    garble(j);
    flip_next(j + 1);
  } else if (j + 2 == m) {
    garble(m - 1);
    if (d < 8) garble(m - 2);
  } else {
    garble(m - 2);
    flip_next(m - 1);
  }
  return model;
}

TEST_P(Chunk, OneBitOfDamageStaysLocal) {
  const gost89::Engine& e = *GetParam();
  std::mt19937 rng(1);
  const Bytes key = random_bytes(rng, 32);
  for (size_t n : {1, 3, 7, 8, 9, 12, 15, 16, 17, 24, 40, 45, 4095, 4096}) {
    const Bytes plain = random_bytes(rng, n);
    Bytes cipher(n), back(n);
    gost89::encrypt_chunk(e, plain.data(), n, cipher.data(), key.data());
    const size_t step = n > 64 ? 61 : 1;  // every bit of short chunks, a spread of long ones
    for (size_t bit = 0; bit < 8 * n; bit += step) {
      Bytes damaged = cipher;
      const uint8_t flip = uint8_t(1u << (bit % 8));
      damaged[bit / 8] ^= flip;
      gost89::decrypt_chunk(e, damaged.data(), n, back.data(), key.data());
      const std::vector<Expect> model = damage_model(n, bit);
      for (size_t i = 0; i < n; ++i) {
        if (model[i] == Expect::kAny) continue;
        const uint8_t expect = model[i] == Expect::kFlipped ? plain[i] ^ flip : plain[i];
        ASSERT_EQ(back[i], expect) << "length " << n << " bit " << bit << " byte " << i;
      }
      ASSERT_NE(back, plain) << "length " << n << " bit " << bit;
    }
  }
}

// Chunks of mixed lengths, 1 to the most a call takes: identical to one call per chunk, and back.
TEST_P(Chunk, MultiChunkEqualsPerChunkCalls) {
  const gost89::Engine& e = *GetParam();
  std::mt19937 rng(16);
  const size_t lengths[] = {4096, 0, 1, 7, 8, 9, 16, 23, 4096, 4095, 100, 64, 2048, 15, 4090, 24};
  for (unsigned count = 1; count <= gost89::kMaxLanes; ++count) {
    const Bytes key = random_bytes(rng, 32);
    std::vector<Bytes> plain, multi, single;
    for (unsigned i = 0; i < count; ++i) {
      size_t n = lengths[(i + count) % 16];
      plain.push_back(random_bytes(rng, n));
      multi.emplace_back(n);
      single.emplace_back(n);
      gost89::encrypt_chunk(gost89::table_engine, plain[i].data(), n, single[i].data(), key.data());
    }
    std::vector<gost89_chunk> chunks(count);
    for (unsigned i = 0; i < count; ++i)
      chunks[i] = {plain[i].data(), multi[i].data(), uint32_t(plain[i].size())};
    gost89::encrypt_chunks(e, chunks.data(), count, key.data());
    EXPECT_EQ(multi, single) << count << " chunks";
    for (unsigned i = 0; i < count; ++i) chunks[i] = {multi[i].data(), multi[i].data(), chunks[i].len};
    gost89::decrypt_chunks(e, chunks.data(), count, key.data());
    EXPECT_EQ(multi, plain) << count << " chunks";
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, Chunk, testing::ValuesIn(runnable_engines()), engine_name);

// The exported calls: output length equals input length, nothing is written past it, and a
// zero-length chunk touches nothing.
TEST(Exports, WritesExactlyTheInputLength) {
  kboxinit();
  kboxinit();
  const Bytes key(32, 0x5a);
  std::mt19937 rng(3);
  for (uint32_t n : {0u, 1u, 7u, 8u, 9u, 4095u, 4096u}) {
    const Bytes plain = random_bytes(rng, n);
    Bytes out(4112, 0xee), back(4112, 0xee);
    uint32_t out_len = 12345;
    gostEncryptStr(plain.data(), n, out.data(), &out_len, key.data());
    EXPECT_EQ(out_len, n);
    EXPECT_TRUE(std::all_of(out.begin() + n, out.end(), [](unsigned char c) { return c == 0xee; }));
    gostDecryptStr(out.data(), n, back.data(), key.data());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin())) << n;
    EXPECT_TRUE(std::all_of(back.begin() + n, back.end(), [](unsigned char c) { return c == 0xee; }));
  }
}

TEST(Exports, MultiChunkCallChecksItsArguments) {
  const Bytes key(32, 1), plain(64, 2);
  Bytes out(64, 0);
  gost89_chunk chunks[GOST89_MAX_CHUNKS + 1];
  for (auto& c : chunks) c = {plain.data(), out.data(), 64};
  EXPECT_EQ(gostEncryptChunks(chunks, GOST89_MAX_CHUNKS + 1, key.data()), GOST89_E_COUNT);
  EXPECT_EQ(gostDecryptChunks(chunks, GOST89_MAX_CHUNKS + 1, key.data()), GOST89_E_COUNT);
  EXPECT_EQ(gostEncryptChunks(chunks, 1, nullptr), GOST89_E_ARG);
  EXPECT_EQ(gostEncryptChunks(nullptr, 1, key.data()), GOST89_E_ARG);
  EXPECT_EQ(out, Bytes(64, 0));
  EXPECT_EQ(gostEncryptChunks(nullptr, 0, key.data()), GOST89_OK);
  EXPECT_EQ(gostEncryptChunks(chunks, 1, key.data()), GOST89_OK);
  Bytes single(64);
  uint32_t len;
  gostEncryptStr(plain.data(), 64, single.data(), &len, key.data());
  EXPECT_EQ(out, single);
}

// A chunk that shares a block-aligned prefix with another shows it: the documented leak.
TEST(Exports, EqualPrefixesGiveEqualCiphertextPrefixes) {
  const Bytes key(32, 9);
  Bytes a(64, 1), b(64, 1), ca(64), cb(64);
  b[40] = 2;
  uint32_t len;
  gostEncryptStr(a.data(), 64, ca.data(), &len, key.data());
  gostEncryptStr(b.data(), 64, cb.data(), &len, key.data());
  EXPECT_TRUE(std::equal(ca.begin(), ca.begin() + 40, cb.begin()));
  EXPECT_NE(ca, cb);
}

}  // namespace
