// Seams of the Qt driver for the parts of the layer that work on its widgets (message box,
// file dialog, help window, test driver). GUI thread only.
#ifndef OS2PM_PMQT_H
#define OS2PM_PMQT_H

#include <os2def.h>

class QWidget;

namespace os2pm {

QWidget* WidgetFromHwnd(HWND hwnd);     // nullptr if gone or not drawn by the Qt driver
HWND HwndFromWidget(const QWidget* w);  // NULLHANDLE if not a PM window

}  // namespace os2pm

#endif
