// Several threads initialise the module and encrypt different files with different keys at
// once through the exported calls; each must get what a lone thread gets.
#include <gost89.h>
#include <gost89_multi.h>
#include <gtest/gtest.h>

#include <thread>

#include "test_util.h"

using namespace crypt_test;

namespace {

struct File {
  Bytes key, plain, cipher;
};

// Each 4096-byte piece is a separate call under the same key; the last may be shorter, and an
// empty file makes no call.
Bytes encrypt_file(const File& f) {
  Bytes out(f.plain.size());
  for (size_t pos = 0; pos < f.plain.size(); pos += 4096) {
    uint32_t n = uint32_t(std::min<size_t>(4096, f.plain.size() - pos)), len = 0;
    gostEncryptStr(f.plain.data() + pos, n, out.data() + pos, &len, f.key.data());
  }
  return out;
}

// Has to cut at the same 4096-byte steps as encrypt_file, because a chunk decrypts only as the
// unit it was encrypted in.
Bytes decrypt_file(const File& f, const Bytes& cipher) {
  Bytes out(cipher.size());
  for (size_t pos = 0; pos < cipher.size(); pos += 4096) {
    uint32_t n = uint32_t(std::min<size_t>(4096, cipher.size() - pos));
    gostDecryptStr(cipher.data() + pos, n, out.data() + pos, f.key.data());
  }
  return out;
}

TEST(Threads, ConcurrentFilesWithDifferentKeys) {
  constexpr int kThreads = 8;
  std::mt19937 rng(8);
  std::vector<File> files(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    files[i].key = random_bytes(rng, 32);
    // File 0 is exactly 24 chunks; file 7 ends in a 25th chunk of 7 * 37 = 259 bytes.
    files[i].plain = random_bytes(rng, 4096 * 24 + 37 * i);
  }
  // Sized before the threads start, so each writes only its own element and nothing reallocates.
  std::vector<Bytes> cipher(kThreads), back(kThreads), multi(kThreads);
  {
    // The jthreads join at the end of this scope, before the checks read their results.
    std::vector<std::jthread> workers;
    for (int i = 0; i < kThreads; ++i)
      workers.emplace_back([&, i] {
        kboxinit();  // first use races on purpose
        cipher[i] = encrypt_file(files[i]);
        back[i] = decrypt_file(files[i], cipher[i]);
        multi[i] = files[i].plain;
        gost89_chunk chunks[GOST89_MAX_CHUNKS];
        unsigned count = 0;
        // Encrypts in place; whatever lies past the chunk limit stays plaintext.
        for (size_t pos = 0; pos < multi[i].size() && count < GOST89_MAX_CHUNKS; pos += 4096) {
          uint32_t n = uint32_t(std::min<size_t>(4096, multi[i].size() - pos));
          chunks[count++] = {multi[i].data() + pos, multi[i].data() + pos, n};
        }
        gostEncryptChunks(chunks, count, files[i].key.data());
      });
  }
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(back[i], files[i].plain) << i;
    // Recomputed after the join, this is the lone-thread result.
    EXPECT_EQ(cipher[i], encrypt_file(files[i])) << i;
    EXPECT_TRUE(std::equal(multi[i].begin(), multi[i].begin() + 16 * 4096, cipher[i].begin())) << i;
  }
}

}  // namespace
