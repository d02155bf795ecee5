/*
 * Seals and opens files as a keyed header followed by separately authenticated records. FileKeys
 * derives a file key from the caller's key and the header's salt, and the header tag proves that
 * key before any record is touched. RecordCipher then asks FileKeys for the key of the section a
 * record lies in, keeps it until another section is needed, and binds the record's index and last
 * flag into its nonce. Key material stays in sodium's guarded memory, and failures come back as a
 * Status, except that the RecordCipher constructor throws.
 */
#include <sealed.h>

#include <gost89_mgm.h>
#include <sodium.h>

#include <cstring>
#include <new>

#include "kdf.h"

namespace sealed {
namespace {

constexpr unsigned char kMagic[kMagicBytes] = {0x89, 'T', 'N', 'V', 'S', 'E', 'A', 'L'};
constexpr unsigned char kVersion = 1;
constexpr unsigned char kKeysFromKeySet = 1;
constexpr unsigned char kMagmaMgm = 1;
// The salt fills bytes 16 to 47 and the tag bytes 48 to 79, which ends exactly at the 80 header
// bytes.
constexpr size_t kSaltOffset = 16, kSaltBytes = 32, kTagOffset = 48;
constexpr unsigned kMinRecordLog2 = 12, kMaxRecordLog2 = 20, kMaxSectionBytesLog2 = 24;

constexpr char kFileLabel[] = "tarnvel sealed v1 file";
constexpr char kHeaderLabel[] = "tarnvel sealed v1 header";
constexpr char kSectionLabel[] = "tarnvel sealed v1 section";

// The sum caps the plaintext under one section key at 2^24 bytes: records of 2^20 allow at most
// 2^4 per section, records of 2^12 allow 2^12.
bool ValidLayout(const Layout& l) {
  return l.record_log2 >= kMinRecordLog2 && l.record_log2 <= kMaxRecordLog2 &&
         l.record_log2 + l.section_log2 <= kMaxSectionBytesLog2;
}

// 32 bytes of locked memory, wiped and freed by the deleter.
struct KeyBytes {
  unsigned char* p = static_cast<unsigned char*>(sodium_malloc(32));
  ~KeyBytes() {
    if (p) sodium_free(p);
  }
  // Hands the memory to the caller, after which the destructor has nothing left to free.
  unsigned char* release() {
    unsigned char* r = p;
    p = nullptr;
    return r;
  }
};

// The file key from the key set and the salt, and the header's tag with it.
Status DeriveAndTag(const unsigned char* key, const unsigned char* header, unsigned char* file_key,
                    unsigned char* tag) {
  // The header key is derived from the file key and lives only for this call. The tag covers the
  // 48 bytes before it, so a change to any field or to the salt shows up as a tag mismatch.
  KeyBytes header_key;
  if (!header_key.p) return Status::kSystem;
  if (!Kdf256(key, kFileLabel, header + kSaltOffset, kSaltBytes, file_key) ||
      !Kdf256(file_key, kHeaderLabel, nullptr, 0, header_key.p) ||
      !Hmac256(header_key.p, header, kTagOffset, tag))
    return Status::kSystem;
  return Status::kOk;
}

void StoreBe64(unsigned char* p, uint64_t v) {
  // Most significant byte first: 258 is stored as six zero bytes, then 1 and 2.
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<unsigned char>(v);
}

// sodium_init returns 1 when it has already run, so only a negative result is a failure and
// repeated calls are fine.
bool Init() { return sodium_init() >= 0; }

}  // namespace

const char* Describe(Status s) {
  switch (s) {
    case Status::kOk:
      return "verified";
    case Status::kNotSealed:
      return "not a sealed file";
    case Status::kShortHeader:
      return "the file ends inside its header";
    case Status::kUnsupported:
      return "a sealed file of a version or layout this program does not read";
    case Status::kWrongKey:
      return "wrong pass phrase or key, or not this file's keys";
    case Status::kDamaged:
      return "damaged: its tag does not match (changed, moved or from another file)";
    case Status::kEndsEarly:
      return "the file ends early: this record is not the last one";
    case Status::kTrailingData:
      return "data follows the last record";
    case Status::kEndsInRecord:
      return "the file ends inside this record";
    case Status::kSystem:
      return "the key derivation failed";
  }
  return "unknown failure";
}

bool HasMagic(const unsigned char* prefix, size_t length) {
  // The length is tested first so that a shorter prefix is never read past its end.
  return length >= kMagicBytes && std::memcmp(prefix, kMagic, kMagicBytes) == 0;
}

Status FileKeys::Create(const unsigned char* key, const Layout& layout, unsigned char* header,
                        std::unique_ptr<FileKeys>* out) {
  if (!ValidLayout(layout)) return Status::kUnsupported;
  if (!Init()) return Status::kSystem;
  // Zeroing also sets bytes 13 to 15, which Open requires to be zero.
  std::memset(header, 0, kHeaderBytes);
  std::memcpy(header, kMagic, kMagicBytes);
  header[8] = kVersion;
  header[9] = kKeysFromKeySet;
  header[10] = kMagmaMgm;
  header[11] = static_cast<unsigned char>(layout.record_log2);
  header[12] = static_cast<unsigned char>(layout.section_log2);
  randombytes_buf(header + kSaltOffset, kSaltBytes);
  KeyBytes file_key;
  if (!file_key.p) return Status::kSystem;
  // The tag comes last, because it is computed over the fields and the salt written above.
  const Status s = DeriveAndTag(key, header, file_key.p, header + kTagOffset);
  if (s != Status::kOk) return s;
  // Ownership moves only after the object exists: if the allocation fails, KeyBytes still frees
  // the key, and after success release() prevents a double free.
  out->reset(new (std::nothrow) FileKeys(layout, file_key.p));
  if (!*out) return Status::kSystem;
  file_key.release();
  return Status::kOk;
}

Status FileKeys::Open(const unsigned char* key, const unsigned char* header, size_t length,
                      std::unique_ptr<FileKeys>* out) {
  if (!HasMagic(header, length)) return length < kMagicBytes ? Status::kShortHeader : Status::kNotSealed;
  if (length < kHeaderBytes) return Status::kShortHeader;
  const Layout layout{header[11], header[12]};
  // The fields are checked before any key is derived, so an unknown version or layout is reported
  // as such and not as a wrong key.
  if (header[8] != kVersion || header[9] != kKeysFromKeySet || header[10] != kMagmaMgm || !ValidLayout(layout) ||
      header[13] || header[14] || header[15])
    return Status::kUnsupported;
  if (!Init()) return Status::kSystem;
  KeyBytes file_key;
  if (!file_key.p) return Status::kSystem;
  unsigned char tag[32];
  Status s = DeriveAndTag(key, header, file_key.p, tag);
  // The comparison takes the same time wherever the tags differ, and the computed tag is wiped on
  // success and failure alike.
  if (s == Status::kOk && sodium_memcmp(tag, header + kTagOffset, sizeof tag) != 0) s = Status::kWrongKey;
  sodium_memzero(tag, sizeof tag);
  if (s != Status::kOk) return s;
  out->reset(new (std::nothrow) FileKeys(layout, file_key.p));
  if (!*out) return Status::kSystem;
  file_key.release();
  return Status::kOk;
}

FileKeys::~FileKeys() { sodium_free(file_key_); }

Status FileKeys::section_key(uint64_t section, unsigned char* out) const {
  unsigned char seed[8];
  StoreBe64(seed, section);
  return Kdf256(file_key_, kSectionLabel, seed, sizeof seed, out) ? Status::kOk : Status::kSystem;
}

// Only a reference to the keys is kept, so the FileKeys object must outlive the cipher.
RecordCipher::RecordCipher(const FileKeys& keys)
    : keys_(keys), key_(static_cast<unsigned char*>(sodium_malloc(32))) {
  if (!key_) throw std::bad_alloc();
}

RecordCipher::~RecordCipher() { sodium_free(key_); }

Status RecordCipher::use_section(uint64_t section) {
  if (section_ == section) return Status::kOk;
  // The cached number is dropped before key_ is overwritten. If the derivation fails, the next
  // call derives again instead of trusting a key that may be half written.
  section_.reset();
  const Status s = keys_.section_key(section, key_);
  if (s == Status::kOk) section_ = section;
  return s;
}

namespace {

// The index is shifted left with the last flag in the low bit: record 5 gives 10, or 11 when it is
// the last. The shift loses the top bit, so nonces stay distinct only for indexes below 2^63.
void Nonce(uint64_t index, bool last, unsigned char* out) { StoreBe64(out, index << 1 | (last ? 1 : 0)); }

}  // namespace

Status RecordCipher::seal(uint64_t index, bool last, const unsigned char* plain, size_t length, unsigned char* out) {
  if (length > keys_.plain_record() || (!last && length != keys_.plain_record())) return Status::kUnsupported;
  // With a section_log2 of 4, records 0 to 15 use section 0 and record 16 starts section 1. Going
  // through records in order therefore derives a key once per 16 records.
  const Status s = use_section(index >> keys_.section_log2());
  if (s != Status::kOk) return s;
  unsigned char nonce[8];
  Nonce(index, last, nonce);
  // The tag goes directly behind the ciphertext, where open() looks for it.
  return gostMgmSeal(key_, nonce, nullptr, 0, plain, length, out, out + length) == GOST89_MGM_OK ? Status::kOk
                                                                                                  : Status::kSystem;
}

Status RecordCipher::open(uint64_t index, bool last, const unsigned char* record, size_t length, unsigned char* out) {
  // Only the last record may be short, so any other length means the file stops inside a record.
  // The lower bound also keeps the subtraction below from wrapping.
  if (length < kTagBytes || length > keys_.sealed_record() || (!last && length != keys_.sealed_record()))
    return Status::kEndsInRecord;
  const size_t plain = length - kTagBytes;
  // Only an empty file has an empty record, as its only one.
  if (plain == 0 && index != 0) return Status::kEndsInRecord;
  const Status s = use_section(index >> keys_.section_log2());
  if (s != Status::kOk) return s;
  unsigned char nonce[8];
  auto attempt = [&](bool as_last) {
    Nonce(index, as_last, nonce);
    return gostMgmOpen(key_, nonce, nullptr, 0, record, plain, record + plain, out) == GOST89_MGM_OK;
  };
  // If the caller's flag fails, the opposite one is tried to tell a moved file end from damage. A
  // short last record is not retried, since seal() makes no short record that has more after it.
  if (attempt(last)) return Status::kOk;
  // Which end was moved, when a record verifies with the other flag; its output is cleared.
  const bool other = (last && length == keys_.sealed_record()) || !last ? attempt(!last) : false;
  if (other) std::memset(out, 0, plain);
  if (!other) return Status::kDamaged;
  return last ? Status::kEndsEarly : Status::kTrailingData;
}

uint64_t SealedSize(const Layout& layout, uint64_t plain) {
  const uint64_t record = uint64_t(1) << layout.record_log2;
  // Rounds up, and an empty file still has one record. With 65536 byte records, 65537 plain bytes
  // need 2 records and 80 + 65537 + 16 = 65633 bytes; an empty file takes 88.
  const uint64_t records = plain == 0 ? 1 : (plain + record - 1) / record;
  return kHeaderBytes + plain + records * kTagBytes;
}

}  // namespace sealed
