#include "secret.h"

#include <sodium.h>

#include <cstring>
#include <new>

namespace tarnvelcli {

Secret::Secret(size_t size) : size_(size) {
  if (sodium_init() < 0) throw std::bad_alloc();
  // sodium_malloc locks the pages (mlock), marks them MADV_DONTDUMP and wipes them in sodium_free.
  bytes_ = static_cast<unsigned char*>(sodium_malloc(size));
  if (!bytes_) throw std::bad_alloc();
  std::memset(bytes_, 0, size);
}

Secret::~Secret() { sodium_free(bytes_); }

}  // namespace tarnvelcli
