/* Registers the library's module name when it is loaded. */
#include "dskaux.h"

[[maybe_unused]] static const HMODULE hmodDskaux = LxRegisterModule("DSKAUX");
