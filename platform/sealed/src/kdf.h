// KDF_GOSTR3411_2012_256 of RFC 7836 (HMAC-Streebog-256) through libgcrypt.
#pragma once

#include <cstddef>

namespace sealed {

// out = HMAC-Streebog-256(key, 0x01 || label || 0x00 || seed || 0x01 || 0x00); false when
// libgcrypt fails. key and out are 32 bytes.
bool Kdf256(const unsigned char* key, const char* label, const unsigned char* seed, size_t seed_length,
            unsigned char* out);

// HMAC-Streebog-256 of data under a 32-byte key.
bool Hmac256(const unsigned char* key, const unsigned char* data, size_t length, unsigned char* out);

}  // namespace sealed
