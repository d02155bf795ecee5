/*
 * Supplies do-nothing bodies: both lookups return null, RunModalLoop returns without calling its
 * predicate, and the help handler is ignored.
 */
#include "pmcore.h"

#include <QWidget>

#include "helphook.h"

namespace os2pm {

QWidget* WidgetFromHwnd(HWND) { return nullptr; }
HWND HwndFromWidget(const QWidget*) { return NULLHANDLE; }
void RunModalLoop(const std::function<bool()>&) {}
ModalOwnerLock::ModalOwnerLock(HWND) {}
ModalOwnerLock::~ModalOwnerLock() {}

}  // namespace os2pm

void LxSetHelpHandler(HelpHandler) {}
