// A window's words: the cbWindowData bytes of its class (index 0 up), or, for the
// preregistered classes, the one QWL_USER word.
#ifndef OS2PM_WINWORDS_H
#define OS2PM_WINWORDS_H

#include <cstdint>
#include <map>
#include <vector>

#include <os2def.h>

namespace os2pm {

class WindowWords {
 public:
  // The words of a registered class's window (a preregistered class has QWL_USER only).
  void Reserve(ULONG cb) { bytes_.assign(cb, 0); }

  bool SetULong(LONG index, ULONG value);
  bool QueryULong(LONG index, ULONG* value) const;
  bool SetUShort(LONG index, USHORT value);
  bool QueryUShort(LONG index, USHORT* value) const;
  // A pointer takes a 32-bit word, as on the platform: its full value is kept beside the
  // word and given back as long as nothing wrote the word since.
  bool SetPtr(LONG index, void* value);
  bool QueryPtr(LONG index, void** value) const;

 private:
  bool Fits(LONG index, size_t size) const { return index >= 0 && size_t(index) + size <= bytes_.size(); }
  void ForgetPointers(LONG index, size_t size);
  bool Store(LONG index, const void* value, size_t size);
  bool Load(LONG index, void* value, size_t size) const;

  std::vector<uint8_t> bytes_ = std::vector<uint8_t>(4, 0);  // QWL_USER
  std::map<LONG, void*> pointers_;
};

}  // namespace os2pm

#endif
