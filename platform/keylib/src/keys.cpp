#include "keys.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>

#include <gost89.h>
#include <gost89_multi.h>

namespace keylib {

namespace {

bool SodiumReady() { return sodium_init() >= 0; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void Wipe(void* p, size_t n) { sodium_memzero(p, n); }

bool DeriveKey(const char* passphrase, size_t length, unsigned char key[kKeyBytes]) {
  std::memset(key, 0, kKeyBytes);
  if (!SodiumReady()) return false;
  return crypto_pwhash(key, kKeyBytes, passphrase, length, kArgonSalt, kArgonOpsLimit, kArgonMemLimit,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

void RandomKey(unsigned char key[kKeyBytes]) {
  // randombytes_buf reads the kernel's generator and aborts rather than return weak bytes.
  SodiumReady();
  randombytes_buf(key, kKeyBytes);
}

uint32_t KeyWord(const unsigned char key[kKeyBytes], size_t i) {
  const unsigned char* p = key + 4 * i;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void SetKeyWord(unsigned char key[kKeyBytes], size_t i, uint32_t word) {
  unsigned char* p = key + 4 * i;
  for (int b = 0; b < 4; ++b) p[b] = static_cast<unsigned char>(word >> (8 * b));
}

void FormatKeyWord(uint32_t word, char* buffer) { std::snprintf(buffer, 9, "%08X", unsigned(word)); }

bool ParseKeyWord(std::string_view text, uint32_t* word) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty() || text.size() > 8) return false;
  uint32_t value = 0;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0) return false;
    value = value << 4 | uint32_t(d);
  }
  *word = value;
  return true;
}

uint32_t KeyCheckValue(const unsigned char key[kKeyBytes]) {
  // The cipher exports only its chunk transform, CBC with IV = E_K(0). A one-block chunk of
  // zeros gives C0 = E_K(IV). In a three-block chunk P0 = 0, P1 = X ^ C0, the first block
  // encrypts to C0 again and the stolen block (the last 8 bytes out) is E_K(P1 ^ C0) = E_K(X).
  // Through the multi-chunk call, whose path is the constant-time one (gostEncryptStr's
  // serial path indexes tables with key-dependent data); its output is the same.
  kboxinit();
  unsigned char zero[8] = {}, c0[8], in[24] = {}, out[24];
  gost89_chunk first = {zero, c0, sizeof c0};
  gostEncryptChunks(&first, 1, key);
  for (int i = 0; i < 8; ++i) in[8 + i] = static_cast<unsigned char>(0xFF ^ c0[i]);
  gost89_chunk second = {in, out, sizeof out};
  gostEncryptChunks(&second, 1, key);
  const unsigned char* e = out + 16;
  uint32_t kcv = uint32_t(e[0]) << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | uint32_t(e[3]);
  Wipe(c0, sizeof c0);
  Wipe(in, sizeof in);
  Wipe(out, sizeof out);
  return kcv;
}

void FormatKeyCheckValue(uint32_t kcv, char* buffer) { std::snprintf(buffer, 9, "%08X", unsigned(kcv)); }

}  // namespace keylib
