// The C-style reader over FileKeys and RecordCipher.
#include <sealedfile.h>

#include <new>

#include <sealed.h>

// The cipher holds a reference to the keys, so it is declared after them: members are destroyed in
// reverse order and the cipher goes first.
struct sealed_reader {
  std::unique_ptr<sealed::FileKeys> keys;
  std::unique_ptr<sealed::RecordCipher> cipher;
};

// Statuses cross this interface by plain casts, so both lists must keep the same order; comparing
// the last values catches an entry added to only one of them.
static_assert(SEALED_SYSTEM == int(sealed::Status::kSystem), "the C values follow sealed::Status");

extern "C" {

int sealedHasMagic(const void* prefix, size_t length) {
  return sealed::HasMagic(static_cast<const unsigned char*>(prefix), length) ? 1 : 0;
}

int sealedOpenReader(sealed_reader** reader, const void* key, const void* header, size_t length) {
  *reader = nullptr;
  auto* r = new (std::nothrow) sealed_reader;
  if (!r) return SEALED_SYSTEM;
  const sealed::Status s = sealed::FileKeys::Open(static_cast<const unsigned char*>(key),
                                                  static_cast<const unsigned char*>(header), length, &r->keys);
  if (s == sealed::Status::kOk) {
    // The cipher's constructor throws when it gets no key memory. The exception must not reach a C
    // caller, so it is caught here and shows up below as an empty cipher.
    try {
      r->cipher = std::make_unique<sealed::RecordCipher>(*r->keys);
    } catch (const std::bad_alloc&) {
    }
  }
  if (s != sealed::Status::kOk || !r->cipher) {
    delete r;
    return s != sealed::Status::kOk ? int(s) : SEALED_SYSTEM;
  }
  *reader = r;
  return SEALED_OK;
}

size_t sealedRecordBytes(const sealed_reader* reader) { return reader->keys->sealed_record(); }

int sealedOpenRecord(sealed_reader* reader, uint64_t index, int last, const void* record, size_t length,
                     void* plain, size_t* plainLength) {
  *plainLength = 0;
  const sealed::Status s = reader->cipher->open(index, last != 0, static_cast<const unsigned char*>(record), length,
                                                static_cast<unsigned char*>(plain));
  // Set only after verification; for 65536 byte records, 65544 stored bytes give 65536.
  if (s == sealed::Status::kOk) *plainLength = length - sealed::kTagBytes;
  return int(s);
}

const char* sealedDescribe(int status) { return sealed::Describe(sealed::Status(status)); }

void sealedCloseReader(sealed_reader* reader) { delete reader; }

}  // extern "C"
