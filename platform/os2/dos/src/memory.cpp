// Memory objects: whole pages from the system, freed by their base address.
#include <bsedos.h>
#include <os2lx.h>

#include "util.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

// Under AddressSanitizer an object is exactly as long as asked, so that an overrun of the
// caller's buffer is caught at its first byte rather than hidden in the rest of the page.
#if defined(__SANITIZE_ADDRESS__)
#define OS2DOS_EXACT_OBJECTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OS2DOS_EXACT_OBJECTS 1
#endif
#endif

namespace os2dos {
namespace {

class MemoryObjects {
 public:
  static MemoryObjects& Instance() {
    static MemoryObjects objects;
    return objects;
  }

  void Add(void* base, size_t size) {
    std::lock_guard lock(mutex_);
    sizes_[base] = size;
  }

  // The size of the object at base, removed from the table; 0 when base is no object.
  size_t Remove(void* base) {
    std::lock_guard lock(mutex_);
    auto it = sizes_.find(base);
    if (it == sizes_.end()) return 0;
    const size_t size = it->second;
    sizes_.erase(it);
    return size;
  }

 private:
  std::mutex mutex_;
  std::map<void*, size_t> sizes_;
};

}  // namespace
}  // namespace os2dos

APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
  OS2_FAULT_POINT("DosAllocMem");
  if (!ppb || cb == 0) return ERROR_INVALID_PARAMETER;
  constexpr ULONG kKnownFlags = fPERM | PAG_GUARD | PAG_COMMIT | OBJ_TILE;
  if ((flag & ~kKnownFlags) || !(flag & fPERM)) return ERROR_INVALID_PARAMETER;
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
#ifdef OS2DOS_EXACT_OBJECTS
  void* exact = nullptr;
  if (::posix_memalign(&exact, page, cb) != 0) return ERROR_NOT_ENOUGH_MEMORY;
  std::memset(exact, 0, cb);
  os2dos::MemoryObjects::Instance().Add(exact, cb);
  *ppb = exact;
  return NO_ERROR;
#endif
  const size_t size = (size_t(cb) + page - 1) / page * page;
  // Memory that is not committed traps when touched, as on the platform. Execute access is
  // granted as read access: no data buffer needs pages that are writable and executable.
  int prot = PROT_NONE;
  if (flag & PAG_COMMIT) {
    if (flag & (PAG_READ | PAG_EXECUTE)) prot |= PROT_READ;
    if (flag & PAG_WRITE) prot |= PROT_READ | PROT_WRITE;
  }
  void* base = ::mmap(nullptr, size, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
  os2dos::MemoryObjects::Instance().Add(base, size);
  *ppb = base;
  return NO_ERROR;
}

APIRET APIENTRY DosFreeMem(PVOID pb) {
  OS2_FAULT_POINT("DosFreeMem");
  const size_t size = os2dos::MemoryObjects::Instance().Remove(pb);
  if (size == 0) return ERROR_INVALID_ADDRESS;
#ifdef OS2DOS_EXACT_OBJECTS
  std::free(pb);
  return NO_ERROR;
#endif
  ::munmap(pb, size);
  return NO_ERROR;
}
