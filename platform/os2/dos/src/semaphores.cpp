// Event semaphores with post counts; named ones live in the process's own name space.
#include <bsedos.h>
#include <os2lx.h>

#include "util.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace os2dos {
namespace {

constexpr ULONG kMaxPosts = 65535;
constexpr HEV kFirstHandle = 0x10000;
constexpr std::string_view kNamePrefix = "\\SEM32\\";

struct EventSem {
  std::mutex mutex;
  std::condition_variable posted;
  ULONG postCount = 0;
  ULONG waiters = 0;
  ULONG opens = 1;
  std::string name;  // upper case, empty for an anonymous semaphore
};

class SemaphoreTable {
 public:
  static SemaphoreTable& Instance() {
    static SemaphoreTable* table = new SemaphoreTable;  // never destroyed: other threads may call during exit
    return *table;
  }

  APIRET Create(const std::string& name, bool posted, HEV* phev) {
    std::lock_guard lock(mutex_);
    if (!name.empty() && names_.count(name)) return ERROR_DUPLICATE_NAME;
    auto sem = std::make_shared<EventSem>();
    sem->name = name;
    sem->postCount = posted ? 1 : 0;
    while (sems_.count(next_) || next_ < kFirstHandle) ++next_;
    const HEV hev = next_++;
    sems_[hev] = sem;
    if (!name.empty()) names_[name] = hev;
    *phev = hev;
    return NO_ERROR;
  }

  APIRET OpenByName(const std::string& name, HEV* phev) {
    std::lock_guard lock(mutex_);
    auto it = names_.find(name);
    if (it == names_.end()) return ERROR_SEM_NOT_FOUND;
    ++sems_[it->second]->opens;
    *phev = it->second;
    return NO_ERROR;
  }

  APIRET OpenByHandle(HEV hev) {
    std::lock_guard lock(mutex_);
    auto it = sems_.find(hev);
    if (it == sems_.end()) return ERROR_INVALID_HANDLE;
    ++it->second->opens;
    return NO_ERROR;
  }

  APIRET Close(HEV hev) {
    std::lock_guard lock(mutex_);
    auto it = sems_.find(hev);
    if (it == sems_.end()) return ERROR_INVALID_HANDLE;
    EventSem& sem = *it->second;
    {
      std::lock_guard semLock(sem.mutex);
      if (sem.opens == 1 && sem.waiters > 0) return ERROR_SEM_BUSY;
    }
    if (--sem.opens == 0) {
      if (!sem.name.empty()) names_.erase(sem.name);
      sems_.erase(it);
    }
    return NO_ERROR;
  }

  std::shared_ptr<EventSem> Find(HEV hev) {
    std::lock_guard lock(mutex_);
    auto it = sems_.find(hev);
    return it == sems_.end() ? nullptr : it->second;
  }

 private:
  std::mutex mutex_;
  std::map<HEV, std::shared_ptr<EventSem>> sems_;
  std::map<std::string, HEV> names_;
  HEV next_ = kFirstHandle;
};

// "\SEM32\name" in any case, either separator; ERROR_INVALID_NAME otherwise.
APIRET SemaphoreName(PCSZ pszName, std::string* name) {
  name->clear();
  if (!pszName || !*pszName) return NO_ERROR;
  std::string upper = UpperAscii(pszName);
  for (char& c : upper) {
    if (c == '/') c = '\\';
  }
  if (upper.size() <= kNamePrefix.size() || upper.compare(0, kNamePrefix.size(), kNamePrefix) != 0 ||
      upper.size() >= CCHMAXPATH) {
    return ERROR_INVALID_NAME;
  }
  *name = std::move(upper);
  return NO_ERROR;
}

}  // namespace
}  // namespace os2dos

using os2dos::SemaphoreTable;

APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL32 fState) {
  OS2_FAULT_POINT("DosCreateEventSem");
  if (!phev) return ERROR_INVALID_PARAMETER;
  if (flAttr & ~ULONG(DC_SEM_SHARED)) return ERROR_INVALID_PARAMETER;
  std::string name;
  if (APIRET rc = os2dos::SemaphoreName(pszName, &name)) return rc;
  // On failure the caller's handle variable is left as it was.
  return SemaphoreTable::Instance().Create(name, fState != FALSE, phev);
}

APIRET APIENTRY DosOpenEventSem(PCSZ pszName, PHEV phev) {
  OS2_FAULT_POINT("DosOpenEventSem");
  if (!phev) return ERROR_INVALID_PARAMETER;
  std::string name;
  if (APIRET rc = os2dos::SemaphoreName(pszName, &name)) return rc;
  if (!name.empty()) return SemaphoreTable::Instance().OpenByName(name, phev);
  return SemaphoreTable::Instance().OpenByHandle(*phev);
}

APIRET APIENTRY DosCloseEventSem(HEV hev) {
  OS2_FAULT_POINT("DosCloseEventSem");
  return SemaphoreTable::Instance().Close(hev);
}

APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt) {
  OS2_FAULT_POINT("DosResetEventSem");
  auto sem = SemaphoreTable::Instance().Find(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard lock(sem->mutex);
  const ULONG count = sem->postCount;
  if (pulPostCt) *pulPostCt = count;
  if (count == 0) return ERROR_ALREADY_RESET;
  sem->postCount = 0;
  return NO_ERROR;
}

APIRET APIENTRY DosPostEventSem(HEV hev) {
  OS2_FAULT_POINT("DosPostEventSem");
  auto sem = SemaphoreTable::Instance().Find(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard lock(sem->mutex);
  if (sem->postCount >= os2dos::kMaxPosts) return ERROR_TOO_MANY_POSTS;
  ++sem->postCount;
  sem->posted.notify_all();
  return sem->postCount > 1 ? ERROR_ALREADY_POSTED : NO_ERROR;
}

APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout) {
  OS2_FAULT_POINT("DosWaitEventSem");
  auto sem = SemaphoreTable::Instance().Find(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::unique_lock lock(sem->mutex);
  auto isPosted = [&] { return sem->postCount > 0; };
  if (isPosted()) return NO_ERROR;
  if (ulTimeout == SEM_IMMEDIATE_RETURN) return ERROR_TIMEOUT;
  ++sem->waiters;
  bool posted = true;
  if (ulTimeout == SEM_INDEFINITE_WAIT) {
    sem->posted.wait(lock, isPosted);
  } else {
    posted = sem->posted.wait_for(lock, std::chrono::milliseconds(ulTimeout), isPosted);
  }
  --sem->waiters;
  return posted ? NO_ERROR : ERROR_TIMEOUT;
}

APIRET APIENTRY DosQueryEventSem(HEV hev, PULONG pulPostCt) {
  OS2_FAULT_POINT("DosQueryEventSem");
  if (!pulPostCt) return ERROR_INVALID_PARAMETER;
  auto sem = SemaphoreTable::Instance().Find(hev);
  if (!sem) return ERROR_INVALID_HANDLE;
  std::lock_guard lock(sem->mutex);
  *pulPostCt = sem->postCount;
  return NO_ERROR;
}
