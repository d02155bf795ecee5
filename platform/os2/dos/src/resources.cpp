// The resource registry: constant tables registered per module, found by type and id.
#include <bseerr.h>
#include <os2res.h>

#include <map>
#include <mutex>
#include <tuple>

namespace os2dos {
namespace {

// Keeps the data pointers, not copies of the data, so what they point to must outlive its use
// through the registry. The array of definitions itself is not needed after Register returns.
class ResourceRegistry {
 public:
  // Function-local so that resources may register from static initialisers in any order.
  static ResourceRegistry& Instance() {
    static ResourceRegistry registry;
    return registry;
  }

  void Register(HMODULE hmod, const RESOURCEDEF* resources, ULONG count) {
    std::lock_guard lock(mutex_);
    for (ULONG i = 0; i < count; ++i) {
      // Registering the same module, type and id again replaces the earlier pointer.
      entries_[Key{hmod, resources[i].type, resources[i].id}] = resources[i].data;
    }
  }

  const void* Find(HMODULE hmod, ULONG type, ULONG id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(Key{hmod, type, id});
    // A resource registered with null data looks the same to the caller as one that is absent.
    return it == entries_.end() ? nullptr : it->second;
  }

 private:
  struct Key {
    HMODULE hmod;
    ULONG type;
    ULONG id;
    // All three fields take part; leaving one out would merge different resources into one entry.
    bool operator<(const Key& o) const { return std::tie(hmod, type, id) < std::tie(o.hmod, o.type, o.id); }
  };

  std::mutex mutex_;
  std::map<Key, const void*> entries_;
};

}  // namespace
}  // namespace os2dos

APIRET APIENTRY LxRegisterResources(HMODULE hmod, const RESOURCEDEF* aResources, ULONG cResources) {
  // A null table is accepted with a count of 0, which registers nothing.
  if (cResources && !aResources) return ERROR_INVALID_PARAMETER;
  os2dos::ResourceRegistry::Instance().Register(hmod, aResources, cResources);
  return NO_ERROR;
}

APIRET APIENTRY LxQueryResource(HMODULE hmod, ULONG type, ULONG id, const void** ppData) {
  if (!ppData) return ERROR_INVALID_PARAMETER;
  const void* data = os2dos::ResourceRegistry::Instance().Find(hmod, type, id);
  if (!data) return ERROR_INVALID_PARAMETER;
  *ppData = data;
  return NO_ERROR;
}
