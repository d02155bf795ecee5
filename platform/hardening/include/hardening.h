// Keeps a process's secrets out of core files, swap and the reach of the user's other processes.
#pragma once

#include <cstddef>

namespace hardening {

// Sets the core limit to 0 and makes the process non-dumpable, which also bars ptrace and
// /proc/<pid>/mem to the user's other processes. Returns 0, or the errno of the first call that
// failed (both are always tried).
int DisableCoreDumps();

struct PageGuard {
  bool excludedFromDumps;  // MADV_DONTDUMP took
  bool locked;             // mlock took; refused where RLIMIT_MEMLOCK is too low
};

// Keeps the whole pages spanning [start, start + length) out of core dumps and, where the memory
// lock limit allows, in RAM. Best effort: what did not take is reported, nothing else happens.
PageGuard GuardSecretPages(void* start, std::size_t length);

}  // namespace hardening
