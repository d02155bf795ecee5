// The module registry: each library registers its module name when it is loaded.
#include <bsedos.h>
#include <os2lx.h>

#include "util.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace os2dos {
namespace {

// A handle is this base plus the index in names_, so the second module gets 0x101 and a valid
// handle stays distinct from NULLHANDLE.
constexpr HMODULE kFirstModuleHandle = 0x100;

// "path\NAME.DLL" and "NAME" name the same module.
std::string_view BaseModuleName(std::string_view name) {
  size_t slash = name.find_last_of("\\/:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // The length test keeps a name that is nothing but ".DLL" from becoming empty.
  if (name.size() > 4 && EqualsIgnoreCase(name.substr(name.size() - 4), ".DLL")) name.remove_suffix(4);
  return name;
}

class ModuleRegistry {
 public:
  // Function-local so that libraries may register from their static initialisers.
  static ModuleRegistry& Instance() {
    static ModuleRegistry registry;
    return registry;
  }

  // Search and append share one lock, so two threads registering the same name get the same
  // handle. A name whose base is already known gets the existing handle, and its own spelling is
  // not stored.
  HMODULE Register(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (HMODULE found = FindLocked(name)) return found;
    names_.emplace_back(name);
    return kFirstModuleHandle + HMODULE(names_.size() - 1);
  }

  HMODULE Find(std::string_view name) {
    std::lock_guard lock(mutex_);
    return FindLocked(name);
  }

 private:
  // The caller must hold mutex_, which cannot be locked twice by one thread. Whole names are
  // compared first, then base names, both ignoring case.
  HMODULE FindLocked(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (EqualsIgnoreCase(names_[i], name)) return kFirstModuleHandle + HMODULE(i);
    }
    std::string_view base = BaseModuleName(name);
    for (size_t i = 0; i < names_.size(); ++i) {
      if (EqualsIgnoreCase(BaseModuleName(names_[i]), base)) return kFirstModuleHandle + HMODULE(i);
    }
    return NULLHANDLE;
  }

  std::mutex mutex_;
  // Only appended to: removing or reordering names would change what handles already given out
  // refer to.
  std::vector<std::string> names_;
};

}  // namespace
}  // namespace os2dos

HMODULE APIENTRY LxRegisterModule(PCSZ pszModname) {
  if (!pszModname || !*pszModname) return NULLHANDLE;
  return os2dos::ModuleRegistry::Instance().Register(pszModname);
}

APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod) {
  OS2_FAULT_POINT("DosQueryModuleHandle");
  if (!pszModname || !phmod) return ERROR_INVALID_PARAMETER;
  HMODULE hmod = os2dos::ModuleRegistry::Instance().Find(pszModname);
  // On failure the caller's *phmod is left as it was.
  if (hmod == NULLHANDLE) return ERROR_MOD_NOT_FOUND;
  *phmod = hmod;
  return NO_ERROR;
}
