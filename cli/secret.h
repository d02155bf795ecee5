// Memory for keys and pass phrases: locked against swapping where the system allows, left out
// of core dumps, guarded by inaccessible pages and wiped when released (libsodium's allocator).
#pragma once

#include <cstddef>

namespace tarnvelcli {

class Secret {
 public:
  explicit Secret(size_t size);  // zero-filled; throws std::bad_alloc
  ~Secret();
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;

  unsigned char* data() { return bytes_; }
  const unsigned char* data() const { return bytes_; }
  char* chars() { return reinterpret_cast<char*>(bytes_); }
  size_t size() const { return size_; }

 private:
  unsigned char* bytes_;
  size_t size_;
};

}  // namespace tarnvelcli
