// Memory for keys and pass phrases: locked against swapping where the system allows, left out
// of core dumps, guarded by inaccessible pages and wiped when released (libsodium's allocator).
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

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

// A thread whose stack is secret memory. The cipher expands the key into round keys on its
// caller's stack and key derivation leaves hash states there; on this stack they are locked,
// left out of core dumps and wiped when the thread has been joined.
class SecretThread {
 public:
#if defined(__SANITIZE_THREAD__)
  static constexpr size_t kDefaultStack = 4 * 1024 * 1024;  // ThreadSanitizer's own need
#else
  static constexpr size_t kDefaultStack = 256 * 1024;  // enough for the cipher and Argon2
#endif
  explicit SecretThread(std::function<void()> work, size_t stackBytes = kDefaultStack);  // throws std::system_error
  ~SecretThread();                                    // joins
  SecretThread(const SecretThread&) = delete;
  SecretThread& operator=(const SecretThread&) = delete;

  void join();

 private:
  static void* Start(void* self);

  Secret stack_;
  std::function<void()> work_;
  pthread_t thread_{};
  bool joined_ = false;
};

// Runs work on a SecretThread and waits for it; what work throws is thrown here.
void OnSecretStack(const std::function<void()>& work, size_t stackBytes = SecretThread::kDefaultStack);

}  // namespace tarnvelcli
