/*
 * Opens a sealed file held in memory and returns its plaintext or the place where it failed.
 * ReferenceOpen checks the header, derives a file key from the key set and the salt, and proves it
 * against the header's MAC. It then walks the records in order, with a section key derived for
 * each, and MgmOpen checks and decrypts them. The helpers below supply the HMAC, key derivation,
 * block cipher and field multiplication this needs.
 */
#include "reference_reader.h"

#include <gcrypt.h>

#include <cstring>
#include <vector>

namespace sealedtest {
namespace {

using Bytes = std::vector<unsigned char>;

void InitGcrypt() {
  // ReferenceOpen comes here on each call; once the library is initialised the rest is skipped.
  if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return;
  gcry_check_version(nullptr);
  gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
}

Bytes Hmac(const Bytes& key, const Bytes& data) {
  gcry_mac_hd_t h;
  gcry_mac_open(&h, GCRY_MAC_HMAC_STRIBOG256, 0, nullptr);
  gcry_mac_setkey(h, key.data(), key.size());
  gcry_mac_write(h, data.data(), data.size());
  Bytes out(32);
  size_t n = 32;
  gcry_mac_read(h, out.data(), &n);
  gcry_mac_close(h);
  return out;
}

// The message is 01, label, 00, seed, 01 00. The final two bytes are the output length, 256 bits,
// in big-endian order.
Bytes Kdf(const Bytes& key, const std::string& label, const Bytes& seed) {
  Bytes m = {0x01};
  m.insert(m.end(), label.begin(), label.end());
  m.push_back(0x00);
  m.insert(m.end(), seed.begin(), seed.end());
  m.push_back(0x01);
  m.push_back(0x00);
  return Hmac(key, m);
}

uint64_t Be(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

// The inverse of Be, filled from the last byte: 258 gives six zero bytes, then 01 02.
Bytes BeBytes(uint64_t v) {
  Bytes b(8);
  for (int i = 7; i >= 0; --i, v >>= 8) b[i] = static_cast<unsigned char>(v);
  return b;
}

// Magma in RFC 8891's byte order on libgcrypt's GOST 28147: each key word and every block
// reversed.
class Magma {
 public:
  explicit Magma(const Bytes& key) {
    unsigned char k[32];
    for (int w = 0; w < 8; ++w)
      for (int b = 0; b < 4; ++b) k[4 * w + b] = key[4 * w + 3 - b];
    gcry_cipher_open(&h_, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, 0);
    gcry_cipher_ctl(h_, GCRYCTL_SET_SBOX, const_cast<char*>("1.2.643.7.1.2.5.1.1"), 0);
    gcry_cipher_setkey(h_, k, 32);
  }
  ~Magma() { gcry_cipher_close(h_); }
  uint64_t operator()(uint64_t block) const {
    unsigned char b[8];
    // The lowest byte goes first, which is the block reversal; the result is read back in the same
    // order.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(block >> (8 * i));
    // A null input with length 0 makes libgcrypt encrypt the buffer in place.
    gcry_cipher_encrypt(h_, b, 8, nullptr, 0);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
    return v;
  }

 private:
  gcry_cipher_hd_t h_ = nullptr;
};

// Works down from the top bit of b, doubling r and adding a where the bit is set. A bit shifted
// out of r comes back as 0x1B: a = 2^63 times b = 2 gives 0x1B.
uint64_t GfMultiply(uint64_t a, uint64_t b) {
  uint64_t r = 0;
  for (int i = 63; i >= 0; --i) {
    r = (r << 1) ^ ((r >> 63) ? 0x1B : 0);
    if ((b >> i) & 1) r ^= a;
  }
  return r;
}

// MGM decryption with empty associated data; false on a tag mismatch.
bool MgmOpen(const Bytes& key, uint64_t icn, const unsigned char* c, size_t n, const unsigned char* tag,
             std::string& out) {
  Magma e(key);
  // The top bit separates the two counters, y for the keystream and z for the tag multipliers, so
  // icn must stay below 2^63.
  uint64_t y = e(icn), z = e(icn | uint64_t(1) << 63), sum = 0;
  std::string plain(n, '\0');
  for (size_t at = 0; at < n; at += 8) {
    // A short last block is padded with zeros for the tag sum, while only its len real bytes are
    // decrypted.
    unsigned char block[8] = {};
    const size_t len = std::min<size_t>(8, n - at);
    std::memcpy(block, c + at, len);
    sum ^= GfMultiply(e(z), Be(block));
    z += uint64_t(1) << 32;
    const Bytes ks = BeBytes(e(y));
    // Only the low half counts, without a carry: a low half of FFFFFFFF becomes 0. z above counts
    // in its high half instead.
    y = (y & 0xFFFFFFFF00000000) | uint32_t(y + 1);
    for (size_t k = 0; k < len; ++k) plain[at + k] = char(c[at + k] ^ ks[k]);
  }
  sum ^= GfMultiply(e(z), uint64_t(n * 8));  // len(A) = 0 in the left half
  // The tag is compared before out is touched, so a failed record adds nothing to the plaintext.
  if (e(sum) != Be(tag)) return false;
  out += plain;
  return true;
}

}  // namespace

ReferenceResult ReferenceOpen(const std::string& file, const unsigned char* key) {
  InitGcrypt();
  ReferenceResult r;
  const auto* p = reinterpret_cast<const unsigned char*>(file.data());
  static const unsigned char magic[] = {0x89, 'T', 'N', 'V', 'S', 'E', 'A', 'L'};
  // The size test comes first because the header fields and MAC reach up to byte 79.
  if (file.size() < 80 || std::memcmp(p, magic, 8) != 0 || p[8] != 1 || p[9] != 1 || p[10] != 1) {
    r.error = "header";
    return r;
  }
  const unsigned e = p[11], s = p[12];
  const Bytes set(key, key + 32);
  const Bytes file_key = Kdf(set, "tarnvel sealed v1 file", Bytes(p + 16, p + 48));
  const Bytes header_key = Kdf(file_key, "tarnvel sealed v1 header", {});
  // The MAC covers the first 48 bytes, salt and layout included, so a changed salt is reported as
  // "key" just like a wrong key.
  if (Hmac(header_key, Bytes(p, p + 48)) != Bytes(p + 48, p + 80)) {
    r.error = "key";
    return r;
  }
  const size_t record = (size_t(1) << e) + 8;
  size_t at = 80;
  for (uint64_t i = 0;; ++i) {
    const size_t n = std::min(record, file.size() - at);
    const bool last = at + n == file.size();
    // A file ending right after the header gives n = 0 and fails as record 0. A bare tag is
    // accepted only as record 0, the form of an empty file.
    if (n < 8 || (n == 8 && i != 0) || (!last && n != record)) {
      r.error = "record " + std::to_string(i);
      return r;
    }
    // With s = 1, records 0 and 1 share section 0, and records 2 and 3 share section 1.
    const Bytes section_key = Kdf(file_key, "tarnvel sealed v1 section", BeBytes(i >> s));
    // The nonce holds the index and the last flag: record 3 uses 6, or 7 when it ends the file. A
    // moved record or a cut at a boundary therefore changes the nonce.
    if (!MgmOpen(section_key, i << 1 | (last ? 1 : 0), p + at, n - 8, p + at + n - 8, r.plain)) {
      r.error = "record " + std::to_string(i);
      return r;
    }
    at += n;
    if (last) break;
  }
  r.ok = true;
  return r;
}

}  // namespace sealedtest
