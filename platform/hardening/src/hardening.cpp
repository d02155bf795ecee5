#include <hardening.h>

#include <pthread.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace hardening {

int DisableCoreDumps() {
  int error = 0;
  const rlimit none{0, 0};
  if (setrlimit(RLIMIT_CORE, &none) != 0) error = errno;
  if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0 && error == 0) error = errno;
  return error;
}

PageGuard GuardSecretPages(void* start, std::size_t length) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + length + page - 1) & ~(page - 1);
  void* base = reinterpret_cast<void*>(first);
  const std::size_t span = end - first;
  return PageGuard{madvise(base, span, MADV_DONTDUMP) == 0, mlock(base, span) == 0};
}

namespace {

void* RunWork(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

int RunOnSecretStack(const std::function<void()>& work, std::size_t stackBytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t usable = (stackBytes + page - 1) & ~(page - 1);
  // One inaccessible page below the stack stops an overflow from reaching other memory.
  const std::size_t span = usable + page;
  void* map = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (map == MAP_FAILED) return errno;
  auto* base = static_cast<unsigned char*>(map);
  mprotect(base, page, PROT_NONE);
  unsigned char* stack = base + page;
  GuardSecretPages(stack, usable);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int error = pthread_attr_setstack(&attr, stack, usable);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attr, RunWork, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attr);
  if (error == 0) pthread_join(thread, nullptr);
  explicit_bzero(stack, usable);
  munlock(stack, usable);
  munmap(map, span);
  return error;
}

}  // namespace hardening

