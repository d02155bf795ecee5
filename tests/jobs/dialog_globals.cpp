/* The name start-up loads into the program's global state, for the job dialogs run without the shell. */
#include <string.h>

#include "globals.h"

[[maybe_unused]] static const bool nameLoaded = strcpy(keyLibraryName, "Tarnvel.dll") != NULL;
