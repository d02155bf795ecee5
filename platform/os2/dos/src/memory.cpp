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

struct Object {
  size_t size = 0;
  ULONG flags = 0;      // PAG_* as the object was made, PAG_SHARED for a shared one
  bool mapped = true;   // pages of mmap; else an exact heap block
};

class MemoryObjects {
 public:
  static MemoryObjects& Instance() {
    static MemoryObjects objects;
    return objects;
  }

  void Add(void* base, const Object& object) {
    std::lock_guard lock(mutex_);
    objects_[base] = object;
  }

  bool Query(void* base, Object* out) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(base);
    if (it == objects_.end()) return false;
    *out = it->second;
    return true;
  }

  // The object at base, removed from the table; false when base is no object.
  bool Remove(void* base, Object* out) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(base);
    if (it == objects_.end()) return false;
    *out = it->second;
    objects_.erase(it);
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<void*, Object> objects_;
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
  os2dos::MemoryObjects::Instance().Add(exact, {cb, flag & (fPERM | PAG_COMMIT), false});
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
  os2dos::MemoryObjects::Instance().Add(base, {size, flag & (fPERM | PAG_COMMIT), true});
  *ppb = base;
  return NO_ERROR;
}

APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) {
  OS2_FAULT_POINT("DosAllocSharedMem");
  if (!ppb || cb == 0 || pszName) return ERROR_INVALID_PARAMETER;
  constexpr ULONG kKnownFlags = fPERM | PAG_GUARD | PAG_COMMIT | OBJ_TILE | OBJ_GETTABLE | OBJ_GIVEABLE;
  if ((flag & ~kKnownFlags) || !(flag & fPERM)) return ERROR_INVALID_PARAMETER;
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  const size_t size = (size_t(cb) + page - 1) / page * page;
  // Committed whatever the flags say: the object is handed over by its address alone.
  const int prot = (flag & PAG_WRITE) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* base = ::mmap(nullptr, size, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (base == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
  os2dos::MemoryObjects::Instance().Add(base, {size, (flag & fPERM) | PAG_COMMIT | PAG_SHARED, true});
  *ppb = base;
  return NO_ERROR;
}

APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag) {
  OS2_FAULT_POINT("DosQueryMem");
  if (!pcb || !pFlag) return ERROR_INVALID_PARAMETER;
  os2dos::Object object;
  if (!os2dos::MemoryObjects::Instance().Query(pb, &object)) return ERROR_INVALID_ADDRESS;
  *pcb = ULONG(object.size);
  *pFlag = object.flags;
  return NO_ERROR;
}

APIRET APIENTRY DosFreeMem(PVOID pb) {
  OS2_FAULT_POINT("DosFreeMem");
  os2dos::Object object;
  if (!os2dos::MemoryObjects::Instance().Remove(pb, &object)) return ERROR_INVALID_ADDRESS;
  if (object.mapped) ::munmap(pb, object.size);
  else std::free(pb);
  return NO_ERROR;
}
