#include "spies.h"

#include <dlfcn.h>

#include <mutex>

#include "tarnvel.h"

namespace spy {
namespace {

std::mutex mutex;
std::vector<const KeySet*> cleared;
std::vector<KeySet> grkInputs;

template <class Fn>
Fn Next(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) abort();
  return reinterpret_cast<Fn>(symbol);
}

}  // namespace

void Reset() {
  std::lock_guard lock(mutex);
  cleared.clear();
  grkInputs.clear();
}

std::vector<const KeySet*> ClearedSets() {
  std::lock_guard lock(mutex);
  return cleared;
}

std::vector<KeySet> GrkInitInputs() {
  std::lock_guard lock(mutex);
  return grkInputs;
}

}  // namespace spy

// These definitions in the executable come first in symbol lookup, so the program's calls reach them.
extern "C" VOID APIENTRY clrKeys(KeySet* keySet) {
  static auto real = spy::Next<void (*)(KeySet*)>("clrKeys");
  {
    std::lock_guard lock(spy::mutex);
    spy::cleared.push_back(keySet);
  }
  real(keySet);
}

extern "C" VOID APIENTRY cryptDll_GrkInit(KeySet* keySet, HAB hab) {
  static auto real = spy::Next<void (*)(KeySet*, HAB)>("cryptDll_GrkInit");
  {
    std::lock_guard lock(spy::mutex);
    spy::grkInputs.push_back(*keySet);
  }
  real(keySet, hab);
}
