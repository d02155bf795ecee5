// Key material of the key library: pass phrase derivation, key words in hex, the key check
// value and random keys. Qt-free; the dialog builds on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keylib {

inline constexpr size_t kKeyBytes = 32;
inline constexpr size_t kKeyWords = 8;
// Longest pass phrase in bytes of UTF-8: what the Generate keys window takes, and so every
// other way in.
inline constexpr size_t kPassphraseLimit = 255;

// Values of KeySet::libraryWord1: where the set's key came from.
enum KeyOrigin : uint32_t {
  kOriginNone = 0,
  kOriginPassphrase = 1,
  kOriginTyped = 2,
  kOriginRandom = 3,
};

// Argon2id parameters; every file encrypted with a pass phrase depends on them forever.
inline constexpr unsigned long long kArgonOpsLimit = 3;
inline constexpr size_t kArgonMemLimit = 64u * 1024 * 1024;
inline constexpr unsigned char kArgonSalt[16] = {'T', 'a', 'r', 'n', 'v', 'e', 'l', ' ',
                                                 'k', 'e', 'y', ' ', 's', 'a', 'l', 't'};

// Derives the 32-byte key from the pass phrase bytes. False when libsodium cannot run
// (not enough memory); key is then zero.
bool DeriveKey(const char* passphrase, size_t length, unsigned char key[kKeyBytes]);

// Fills key from the system's cryptographic random source.
void RandomKey(unsigned char key[kKeyBytes]);

// Key word i is bytes 4i..4i+3 of the key, little-endian (the order the cipher reads them).
uint32_t KeyWord(const unsigned char key[kKeyBytes], size_t i);
void SetKeyWord(unsigned char key[kKeyBytes], size_t i, uint32_t word);

// A key word as shown: eight upper-case hex digits. buffer holds at least 9 bytes.
void FormatKeyWord(uint32_t word, char* buffer);

// A typed key word: 1 to 8 hex digits, either case, blanks around them ignored.
bool ParseKeyWord(std::string_view text, uint32_t* word);

// The first four bytes of E_K(FF FF FF FF FF FF FF FF) as a word whose "%08X" form shows
// them in byte order. Zero is a possible value; callers treat a cached 0 as "not known".
uint32_t KeyCheckValue(const unsigned char key[kKeyBytes]);
void FormatKeyCheckValue(uint32_t kcv, char* buffer);

// Wipes memory in a way the compiler cannot drop.
void Wipe(void* p, size_t n);

}  // namespace keylib
