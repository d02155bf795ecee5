// Seams of the window services for the other parts of the layer (display drivers, help
// manager, test driver). GUI thread only.
#ifndef OS2PM_PMCORE_H
#define OS2PM_PMCORE_H

#include <functional>

#include <os2def.h>

namespace os2pm {

// Handles native events and dispatches PM posted messages until done() is true; every modal
// loop uses it.
void RunModalLoop(const std::function<bool()>& done);

// Disables the owner's top-level window for a modal window and re-enables it after (RAII).
class ModalOwnerLock {
 public:
  explicit ModalOwnerLock(HWND owner);
  ~ModalOwnerLock();
  ModalOwnerLock(const ModalOwnerLock&) = delete;
  ModalOwnerLock& operator=(const ModalOwnerLock&) = delete;

 private:
  HWND locked_ = NULLHANDLE;  // the owner's top-level window
  bool wasEnabled_ = false;
};

}  // namespace os2pm

#endif
