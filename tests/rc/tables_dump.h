// A resource of the registry as text, every field of its table, for comparing tables made
// in different ways.
#pragma once

#include <os2.h>

#include <string>

std::string DumpResource(HMODULE hmod, ULONG type, ULONG id);
