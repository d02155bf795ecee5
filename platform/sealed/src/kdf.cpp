#include "kdf.h"

#include <gcrypt.h>
#include <pthread.h>
#include <sodium.h>

#include <cstring>
#include <vector>

namespace sealed {
namespace {

pthread_once_t init_once = PTHREAD_ONCE_INIT;

// A host that set libgcrypt up itself keeps its set-up. The HMAC states are wiped by
// libgcrypt when a handle closes, so its secure heap is not needed.
void init_gcrypt() {
  if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return;
  gcry_check_version(nullptr);
  gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
}

}  // namespace

bool Hmac256(const unsigned char* key, const unsigned char* data, size_t length, unsigned char* out) {
  pthread_once(&init_once, init_gcrypt);
  gcry_mac_hd_t h;
  if (gcry_mac_open(&h, GCRY_MAC_HMAC_STRIBOG256, 0, nullptr) != 0) return false;
  size_t out_length = 32;
  const bool ok = gcry_mac_setkey(h, key, 32) == 0 && gcry_mac_write(h, data, length) == 0 &&
                  gcry_mac_read(h, out, &out_length) == 0 && out_length == 32;
  gcry_mac_close(h);
  return ok;
}

bool Kdf256(const unsigned char* key, const char* label, const unsigned char* seed, size_t seed_length,
            unsigned char* out) {
  const size_t label_length = std::strlen(label);
  std::vector<unsigned char> message;
  message.reserve(label_length + seed_length + 4);
  message.push_back(0x01);
  message.insert(message.end(), label, label + label_length);
  message.push_back(0x00);
  message.insert(message.end(), seed, seed + seed_length);
  message.push_back(0x01);  // L = 256 bits, big-endian
  message.push_back(0x00);
  const bool ok = Hmac256(key, message.data(), message.size(), out);
  sodium_memzero(message.data(), message.size());
  return ok;
}

}  // namespace sealed
