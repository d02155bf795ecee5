// The system values that do not depend on the display: what WinQuerySysValue answers where the
// driver has no value of its own.
#ifndef OS2PM_SYSVALUES_H
#define OS2PM_SYSVALUES_H

#include <pmwin.h>

namespace os2pm {

// 0 for an index that is the display's, or unknown.
LONG CommonSysValue(LONG index);

}  // namespace os2pm

#endif
