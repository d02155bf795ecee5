// Seams of the window services for the other parts of the layer (message box,
// file dialog, help window, test driver). GUI thread only.
#ifndef OS2PM_PMCORE_H
#define OS2PM_PMCORE_H

#include <functional>

#include "os2def.h"

class QWidget;

namespace os2pm {

QWidget* WidgetFromHwnd(HWND hwnd);     // nullptr if gone
HWND HwndFromWidget(const QWidget* w);  // NULLHANDLE if not a PM window

// Pumps Qt events and dispatches PM posted messages until done() is true; every modal loop uses it.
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
