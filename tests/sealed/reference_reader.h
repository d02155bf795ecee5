// An independent reader of sealed files, written from the format's document and the standards
// alone: libgcrypt's HMAC-Streebog-256 and GOST 28147 (param-Z) block cipher, MGM as RFC 9058
// defines it, bit by bit. Shares no code with the format's library or the cipher module.
#pragma once

#include <cstdint>
#include <string>

namespace sealedtest {

struct ReferenceResult {
  bool ok = false;
  std::string plain;   // all of it when ok
  std::string error;   // "header", "key" or "record N"
};

// key: the 32-byte key set.
ReferenceResult ReferenceOpen(const std::string& file, const unsigned char* key);

}  // namespace sealedtest
