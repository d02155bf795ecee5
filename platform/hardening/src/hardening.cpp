#include <hardening.h>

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

}  // namespace hardening
