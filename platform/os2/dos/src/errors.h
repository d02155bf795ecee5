// The one table from errno values to the platform's return codes.
#pragma once

#include <os2def.h>

namespace os2dos {

// Return code for an errno value; ERROR_GEN_FAILURE for a value the table lacks.
APIRET ErrorFromErrno(int err);

}  // namespace os2dos
