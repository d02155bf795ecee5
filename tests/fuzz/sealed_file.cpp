// The sealed format's header and record reader. An input that begins with the magic is a whole
// file under the fuzz key (all zeros): whatever it holds, the reader returns a status, stops at
// the first record that does not verify and hands out nothing of it. Otherwise the first byte
// picks: even, the rest is plaintext sealed and opened again (it must come back, and a changed
// byte chosen by the input must fail at its own record); odd, the rest follows a valid header
// as records.
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include <sealed.h>

namespace {

const unsigned char kKey[32] = {};

using sealed::Status;

struct Opened {
  Status status = Status::kOk;
  uint64_t failed = 0;
  std::string plain;
};

Opened OpenRecords(const sealed::FileKeys& keys, const unsigned char* data, size_t size) {
  Opened r;
  sealed::RecordCipher cipher(keys);
  std::string out(keys.plain_record(), '\0');
  size_t at = 0;
  for (uint64_t i = 0;; ++i) {
    const size_t n = std::min(keys.sealed_record(), size - at);
    const bool last = at + n == size;
    std::memset(out.data(), 0x5A, out.size());
    r.status = cipher.open(i, last, data + at, n, reinterpret_cast<unsigned char*>(out.data()));
    if (r.status != Status::kOk) {
      r.failed = i;
      // Nothing of a record that did not verify is left in the output.
      for (size_t k = 0; k + sealed::kTagBytes < n && k < out.size(); ++k) FUZZ_CHECK(out[k] == 0 || out[k] == 0x5A);
      FUZZ_CHECK(r.status == Status::kDamaged || r.status == Status::kEndsEarly || r.status == Status::kTrailingData ||
                 r.status == Status::kEndsInRecord);
      return r;
    }
    r.plain.append(out.data(), n - sealed::kTagBytes);
    at += n;
    if (last) return r;
  }
}

std::string Seal(const sealed::Layout& layout, const unsigned char* plain, size_t size, sealed::FileKeys** keys_out,
                 std::unique_ptr<sealed::FileKeys>& keys) {
  std::string file(sealed::kHeaderBytes, '\0');
  FUZZ_CHECK(sealed::FileKeys::Create(kKey, layout, reinterpret_cast<unsigned char*>(file.data()), &keys) == Status::kOk);
  *keys_out = keys.get();
  sealed::RecordCipher cipher(*keys);
  const size_t record = keys->plain_record();
  for (uint64_t i = 0, at = 0;; ++i, at += record) {
    const size_t n = std::min(record, size - at);
    const bool last = at + n == size;
    std::string out(n + sealed::kTagBytes, '\0');
    FUZZ_CHECK(cipher.seal(i, last, plain + at, n, reinterpret_cast<unsigned char*>(out.data())) == Status::kOk);
    file += out;
    if (last) return file;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (sealed::HasMagic(data, size)) {
    std::unique_ptr<sealed::FileKeys> keys;
    const Status s = sealed::FileKeys::Open(kKey, data, size, &keys);
    if (s != Status::kOk) {
      FUZZ_CHECK(!keys);
      FUZZ_CHECK(s == Status::kShortHeader || s == Status::kUnsupported || s == Status::kWrongKey);
      return 0;
    }
    OpenRecords(*keys, data + sealed::kHeaderBytes, size - sealed::kHeaderBytes);
    return 0;
  }
  if (size < 1) return 0;
  // Small records and sections, so that short inputs cross both.
  const sealed::Layout layout{12u + data[0] % 3u / 2u, (data[0] >> 2) % 3u};
  std::unique_ptr<sealed::FileKeys> owner;
  sealed::FileKeys* keys = nullptr;
  if (data[0] % 2 == 1) {
    const std::string empty = Seal(layout, data, 0, &keys, owner);
    OpenRecords(*keys, data + 1, size - 1);
    return 0;
  }
  const std::string file = Seal(layout, data + 1, size - 1, &keys, owner);
  FUZZ_CHECK(file.size() == sealed::SealedSize(layout, size - 1));
  std::unique_ptr<sealed::FileKeys> reopened;
  FUZZ_CHECK(sealed::FileKeys::Open(kKey, reinterpret_cast<const unsigned char*>(file.data()), file.size(), &reopened) ==
             Status::kOk);
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data()) + sealed::kHeaderBytes;
  const size_t records_bytes = file.size() - sealed::kHeaderBytes;
  Opened back = OpenRecords(*reopened, bytes, records_bytes);
  FUZZ_CHECK(back.status == Status::kOk);
  FUZZ_CHECK(back.plain == std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  // One changed bit, where the input says: that record, and none before it, fails.
  uint64_t where = 0;
  for (size_t i = 0; i < size; ++i) where = where * 131 + data[i];
  std::string damaged(reinterpret_cast<const char*>(bytes), records_bytes);
  const size_t at = where % records_bytes;
  damaged[at] ^= char(1u << (where >> 32) % 8);
  Opened bad = OpenRecords(*reopened, reinterpret_cast<const unsigned char*>(damaged.data()), damaged.size());
  FUZZ_CHECK(bad.status == Status::kDamaged);
  FUZZ_CHECK(bad.failed == at / reopened->sealed_record());
  return 0;
}
