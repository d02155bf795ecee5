#include "secret.h"

#include <sodium.h>

#include <cstring>
#include <exception>
#include <new>
#include <system_error>

namespace tarnvelcli {

Secret::Secret(size_t size) : size_(size) {
  if (sodium_init() < 0) throw std::bad_alloc();
  // sodium_malloc marks the pages MADV_DONTDUMP, locks them (mlock) and wipes them in sodium_free.
  bytes_ = static_cast<unsigned char*>(sodium_malloc(size));
  if (!bytes_) throw std::bad_alloc();
  std::memset(bytes_, 0, size);
}

Secret::~Secret() { sodium_free(bytes_); }

SecretThread::SecretThread(std::function<void()> work, size_t stackBytes)
    : stack_(stackBytes), work_(std::move(work)) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack_.data(), stack_.size());
  int rc = pthread_create(&thread_, &attr, Start, this);
  pthread_attr_destroy(&attr);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start a thread");
}

SecretThread::~SecretThread() { join(); }

void SecretThread::join() {
  if (joined_) return;
  pthread_join(thread_, nullptr);
  joined_ = true;
}

void* SecretThread::Start(void* self) {
  static_cast<SecretThread*>(self)->work_();
  return nullptr;
}

void OnSecretStack(const std::function<void()>& work, size_t stackBytes) {
  std::exception_ptr failure;
  SecretThread thread(
      [&] {
        try {
          work();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      stackBytes);
  thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tarnvelcli
