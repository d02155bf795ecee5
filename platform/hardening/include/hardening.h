// Keeps a process's secrets out of core files, swap and the reach of the user's other processes.
#pragma once

#include <cstddef>
#include <functional>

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

// Runs work on a thread of its own whose stack is kept out of core dumps and, where the lock
// limit allows, in RAM, and is wiped and unmapped once the thread has ended: what the frames
// of a key derivation or a cipher leave there (hash states, round keys, the key) goes with it.
// Returns 0, or the errno of the mapping or of the thread's start (work has not run then).
#if defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kSecretStackBytes = 4 * 1024 * 1024;  // ThreadSanitizer's own need
#else
inline constexpr std::size_t kSecretStackBytes = 256 * 1024;  // Argon2 and the cipher need far less
#endif
int RunOnSecretStack(const std::function<void()>& work, std::size_t stackBytes = kSecretStackBytes);

}  // namespace hardening

