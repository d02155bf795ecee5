// The format's library: the RFC 7836 KDF example, files it writes opened by the independent
// reader, and every kind of damage told apart by the record it hits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "kdf.h"
#include "reference_reader.h"
#include <sealed.h>

using sealed::Status;
using sealedtest::ReferenceOpen;

namespace {

const unsigned char kKey[32] = {0x1f, 0x1e, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a,
                                0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15,
                                0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f};

// Small records, two to a section, so short files cross sections.
const sealed::Layout kSmall{12, 1};

// The same length and seed give the same bytes on each call, so two sealed copies can differ
// through the salt alone.
std::string Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = char(rng());
  return s;
}

// Create fills in the header and makes the keys, so it must come before the record loop. The file
// is that header followed by the sealed records.
std::string Seal(const std::string& plain, const sealed::Layout& layout = kSmall, const unsigned char* key = kKey) {
  std::string file(sealed::kHeaderBytes, '\0');
  std::unique_ptr<sealed::FileKeys> keys;
  EXPECT_EQ(sealed::FileKeys::Create(key, layout, reinterpret_cast<unsigned char*>(file.data()), &keys), Status::kOk);
  sealed::RecordCipher cipher(*keys);
  const size_t record = keys->plain_record();
  uint64_t index = 0;
  // The index test lets an empty plaintext through once, giving one record with only a tag. For
  // 8192 bytes the second record is marked last and the loop breaks, so no empty record follows
  // it.
  for (size_t at = 0; at < plain.size() || index == 0; at += record, ++index) {
    const size_t n = std::min(record, plain.size() - at);
    const bool last = at + n == plain.size();
    std::string out(n + sealed::kTagBytes, '\0');
    EXPECT_EQ(cipher.seal(index, last, reinterpret_cast<const unsigned char*>(plain.data()) + at, n,
                          reinterpret_cast<unsigned char*>(out.data())),
              Status::kOk);
    file += out;
    if (last) break;
  }
  return file;
}

// What a reader of the library gets: the status and the record it stopped at.
struct Opened {
  Status status;
  // Stays -1 when the header is refused or the whole file opens.
  int64_t record = -1;
  std::string plain;
};

// Stops at the first failure, with r.plain holding the records opened before it.
Opened Open(const std::string& file, const unsigned char* key = kKey) {
  Opened r{Status::kOk};
  const auto* p = reinterpret_cast<const unsigned char*>(file.data());
  std::unique_ptr<sealed::FileKeys> keys;
  r.status = sealed::FileKeys::Open(key, p, file.size(), &keys);
  if (r.status != Status::kOk) return r;
  sealed::RecordCipher cipher(*keys);
  size_t at = sealed::kHeaderBytes;
  for (uint64_t i = 0;; ++i) {
    const size_t n = std::min(keys->sealed_record(), file.size() - at);
    // Whether a record is last is judged from the file's length alone. The library compares that
    // with how the record was sealed, which is how cuts and additions show.
    const bool last = at + n == file.size();
    // Guards the unsigned subtraction: a 5-byte remainder gives an empty buffer, and the library
    // still gets the piece and chooses the status.
    std::string out(n < sealed::kTagBytes ? 0 : n - sealed::kTagBytes, '\0');
    r.status = cipher.open(i, last, p + at, n, reinterpret_cast<unsigned char*>(out.data()));
    if (r.status != Status::kOk) {
      r.record = int64_t(i);
      return r;
    }
    r.plain += out;
    at += n;
    if (last) return r;
  }
}

TEST(SealedKeys, Rfc7836KdfExample) {
  unsigned char key[32], out[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(i);
  // The closing zero ends the string, since Kdf256 takes the label without a length; the seed is
  // passed with its size.
  const unsigned char label[] = {0x26, 0xbd, 0xb8, 0x78, 0};
  const unsigned char seed[] = {0xaf, 0x21, 0x43, 0x41, 0x45, 0x65, 0x63, 0x78};
  ASSERT_TRUE(sealed::Kdf256(key, reinterpret_cast<const char*>(label), seed, sizeof seed, out));
  const unsigned char want[32] = {0xa1, 0xaa, 0x5f, 0x7d, 0xe4, 0x02, 0xd7, 0xb3, 0xd3, 0x23, 0xf2,
                                  0x99, 0x1c, 0x8d, 0x45, 0x34, 0x01, 0x31, 0x37, 0x01, 0x0a, 0x83,
                                  0x75, 0x4f, 0xd0, 0xaf, 0x6d, 0x7c, 0xd4, 0x92, 0x2e, 0xd9};
  EXPECT_EQ(std::memcmp(out, want, 32), 0);
}

TEST(SealedFile, TheIndependentReaderOpensWhatTheLibraryWrites) {
  // The sizes sit on and around the 4096-byte record edge. The largest makes six records, which at
  // two to a section covers three sections.
  for (size_t n : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(4097), size_t(4096 * 5 + 100)}) {
    const std::string plain = Random(n, unsigned(n));
    const std::string file = Seal(plain);
    // For 4097 bytes this is 80 for the header, 4097 of data and two 8-byte tags, 4193 in all.
    EXPECT_EQ(file.size(), sealed::SealedSize(kSmall, n)) << n;
    const auto ref = ReferenceOpen(file, kKey);
    EXPECT_TRUE(ref.ok) << n << " " << ref.error;
    EXPECT_EQ(ref.plain, plain) << n;
    const Opened own = Open(file);
    EXPECT_EQ(own.status, Status::kOk) << n;
    EXPECT_EQ(own.plain, plain) << n;
  }
  // The default layout, one record and a bit.
  const std::string plain = Random(70000, 1);
  EXPECT_EQ(ReferenceOpen(Seal(plain, sealed::Layout{}), kKey).plain, plain);
  // Two files of the same bytes and key share nothing: the salt.
  EXPECT_NE(Seal(plain).substr(16), Seal(plain).substr(16));
}

TEST(SealedFile, TheHeaderProvesTheKeyAndRefusesWhatItDoesNotKnow) {
  const std::string file = Seal(Random(100, 2));
  unsigned char other[32];
  std::memcpy(other, kKey, 32);
  other[31] ^= 0x80;
  EXPECT_EQ(Open(file, other).status, Status::kWrongKey);
  for (size_t i = 0; i < sealed::kHeaderBytes; ++i) {
    std::string damaged = file;
    damaged[i] ^= 0x40;
    // The first failing check decides the status: bytes 0 to 7 are the magic and 8 to 15 the
    // version and layout. From 16 on, the salt or the MAC is hit, and that looks the same as a
    // wrong key.
    const Status want = i < 8 ? Status::kNotSealed : i < 16 ? Status::kUnsupported : Status::kWrongKey;
    EXPECT_EQ(Open(damaged).status, want) << i;
  }
  EXPECT_EQ(Open(file.substr(0, 79)).status, Status::kShortHeader);
  // A complete header with no record behind it: even an empty file needs a tag, so the failure is
  // in the records.
  EXPECT_EQ(Open(file.substr(0, 80)).status, Status::kEndsInRecord);
  EXPECT_FALSE(sealed::HasMagic(reinterpret_cast<const unsigned char*>("plain"), 5));
  // Layouts outside the bounds are never written.
  std::unique_ptr<sealed::FileKeys> keys;
  unsigned char header[sealed::kHeaderBytes];
  for (sealed::Layout l : {sealed::Layout{11, 0}, sealed::Layout{21, 0}, sealed::Layout{20, 5}})
    EXPECT_EQ(sealed::FileKeys::Create(kKey, l, header, &keys), Status::kUnsupported);
}

TEST(SealedFile, EveryChangedByteFailsAtItsRecord) {
  const std::string file = Seal(Random(4096 * 3 + 50, 3));
  // One sealed record of the small layout, data and tag together.
  const size_t record = 4096 + 8;
  for (size_t i = sealed::kHeaderBytes; i < file.size(); ++i) {
    std::string damaged = file;
    // The flipped bit moves with the position, so all eight bit places get their turn.
    damaged[i] ^= char(1 << (i % 8));
    const Opened r = Open(damaged);
    ASSERT_EQ(r.status, Status::kDamaged) << i;
    // A tag counts with its own record: byte 4183 is the last of record 0, and byte 4184 the first
    // of record 1.
    ASSERT_EQ(r.record, int64_t((i - sealed::kHeaderBytes) / record)) << i;
    if (i % 97 == 0) ASSERT_FALSE(ReferenceOpen(damaged, kKey).ok) << i;  // the slow reader on a sample
  }
}

TEST(SealedFile, CutsMovesSplicesAndAppendsAreToldApart) {
  const size_t record = 4096 + 8, header = sealed::kHeaderBytes;
  const std::string file = Seal(Random(4096 * 4 + 10, 4));  // five records, the last short
  const std::string other = Seal(Random(4096 * 4 + 10, 4));  // same bytes, another salt
  const std::string whole = Seal(Random(4096 * 2, 5));         // two records, the last full
  // substr stops at the end of the file, so a short last record would come out at its real length.
  auto rec = [&](const std::string& f, int i) { return f.substr(header + i * record, record); };
  struct Case {
    const char* name;
    std::string bytes;
    Status status;
    int64_t record;
  };
  // A cut on a record boundary leaves an intact record that was not sealed as last, hence
  // kEndsEarly. The reverse is kTrailingData: a full record sealed as last with more behind it. It
  // needs the file whose last record is full. In the others that record is 18 bytes, so appended
  // bytes are read as part of it and its tag fails: with "x" it becomes 19 bytes and record 4 is
  // damaged.
  const Case cases[] = {
      {"cut after record 2", file.substr(0, header + 3 * record), Status::kEndsEarly, 2},
      {"cut after record 0", file.substr(0, header + record), Status::kEndsEarly, 0},
      {"cut inside record 1", file.substr(0, header + record + 100), Status::kDamaged, 1},
      {"cut inside the last tag", file.substr(0, file.size() - 3), Status::kDamaged, 4},
      {"cut to less than a tag", file.substr(0, header + 2 * record + 5), Status::kEndsInRecord, 2},
      {"records 1 and 2 swapped", file.substr(0, header + record) + rec(file, 2) + rec(file, 1) +
                                      file.substr(header + 3 * record), Status::kDamaged, 1},
      {"record 0 twice", file.substr(0, header + record) + file.substr(header), Status::kDamaged, 1},
      {"record 3 from another file", file.substr(0, header + 3 * record) + rec(other, 3) +
                                         file.substr(header + 4 * record), Status::kDamaged, 3},
      {"another file's header", other.substr(0, header) + file.substr(header), Status::kDamaged, 0},
      {"bytes appended", file + "x", Status::kDamaged, 4},
      {"a whole file appended", whole + whole.substr(header), Status::kTrailingData, 1},
      {"a short file appended", file + file.substr(header), Status::kDamaged, 4},
      {"an empty record appended", file + std::string(8, '\0'), Status::kDamaged, 4},
  };
  // The library must give the exact status and record; the reference reader only has to refuse the
  // file.
  for (const Case& c : cases) {
    const Opened r = Open(c.bytes);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.record, c.record) << c.name;
    EXPECT_FALSE(ReferenceOpen(c.bytes, kKey).ok) << c.name;
  }
  // The empty file: one empty record, and only then.
  const std::string empty = Seal("");
  // 80 bytes of header and one tag, 88 in all.
  EXPECT_EQ(empty.size(), header + 8);
  EXPECT_EQ(Open(empty).status, Status::kOk);
}

}  // namespace
