// Sealed files (docs/sealed-format.md): a header that proves the key, then records sealed with
// MGM, each bound to its place and to the end of the file. The header and the key derivation
// live here; the records go through the cipher module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace sealed {

inline constexpr size_t kHeaderBytes = 80;
inline constexpr size_t kMagicBytes = 8;
inline constexpr size_t kTagBytes = 8;

enum class Status {
  kOk,
  kNotSealed,       // no magic: a file of the plain format
  kShortHeader,     // the magic, then the end before the header's 80 bytes
  kUnsupported,     // a version, kind or layout this reader does not know
  kWrongKey,        // the header tag: a wrong key, or not this file's keys (or its header changed)
  kDamaged,         // a record's tag does not match
  kEndsEarly,       // the final record verifies only as a record that has more after it
  kTrailingData,    // a record verifies only as the last one, but more data follows it
  kEndsInRecord,    // the file ends inside a record (or too short to be one)
  kSystem,          // the key derivation library or the random source failed
};

// A sentence for the user: "wrong pass phrase or key, or not this file's keys", ...
const char* Describe(Status);

struct Layout {
  unsigned record_log2 = 16;  // records of 2^n plaintext bytes, 12..20
  unsigned section_log2 = 4;  // 2^n records share a key; record_log2 + section_log2 <= 24
};

bool HasMagic(const unsigned char* prefix, size_t length);

// The keys of one file, from the 32-byte key and the file's header. Immutable once made, so
// any number of threads may use one. The key material is in locked, wiped memory.
class FileKeys {
 public:
  // A new file: a fresh random salt; writes the kHeaderBytes of header.
  static Status Create(const unsigned char* key, const Layout& layout, unsigned char* header,
                       std::unique_ptr<FileKeys>* out);
  // An existing file: checks the header's fields, then its tag against the key.
  static Status Open(const unsigned char* key, const unsigned char* header, size_t length,
                     std::unique_ptr<FileKeys>* out);
  ~FileKeys();
  FileKeys(const FileKeys&) = delete;
  FileKeys& operator=(const FileKeys&) = delete;

  const Layout& layout() const { return layout_; }
  size_t plain_record() const { return size_t(1) << layout_.record_log2; }
  size_t sealed_record() const { return plain_record() + kTagBytes; }
  unsigned section_log2() const { return layout_.section_log2; }

  // The Magma key of section j (32 bytes, the RFC's byte order).
  Status section_key(uint64_t section, unsigned char* out) const;

 private:
  FileKeys(const Layout& layout, unsigned char* file_key) : layout_(layout), file_key_(file_key) {}
  Layout layout_;
  unsigned char* file_key_;  // 32 bytes, sodium_malloc
};

// One thread's records: keeps the key of the section it is in. Records may come in any order.
class RecordCipher {
 public:
  explicit RecordCipher(const FileKeys& keys);
  ~RecordCipher();
  RecordCipher(const RecordCipher&) = delete;
  RecordCipher& operator=(const RecordCipher&) = delete;

  // length <= plain_record(), and less only for the last record; out takes length + kTagBytes.
  Status seal(uint64_t index, bool last, const unsigned char* plain, size_t length, unsigned char* out);
  // A record as stored, length kTagBytes..sealed_record(); out (not the input) takes
  // length - kTagBytes bytes and holds plaintext only on kOk (zeros otherwise).
  Status open(uint64_t index, bool last, const unsigned char* record, size_t length, unsigned char* out);

 private:
  Status use_section(uint64_t section);
  const FileKeys& keys_;
  unsigned char* key_;  // 32 bytes, sodium_malloc
  std::optional<uint64_t> section_;
};

// The size of a sealed file of plain bytes.
uint64_t SealedSize(const Layout& layout, uint64_t plain);

}  // namespace sealed
