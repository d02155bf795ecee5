// Start-up keeps the key sets out of core files, swap and the reach of the user's other processes.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "program_helpers.h"

using namespace shelltest;

namespace {

// AddressSanitizer answers mlock with success and locks nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerIgnoresMlock = true;
#else
constexpr bool kSanitizerIgnoresMlock = false;
#endif

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::string flags;  // VmFlags, space separated
  bool HasFlag(const std::string& flag) const { return (" " + flags + " ").find(" " + flag + " ") != std::string::npos; }
};

// The mapping of /proc/self/smaps that holds address.
Mapping MappingOf(const void* address) {
  const auto wanted = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  Mapping current;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2) {
      inside = start <= wanted && wanted < end;
      if (inside) current = Mapping{start, end, ""};
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      current.flags = line.substr(8);
      return current;
    }
  }
  return {};
}

struct Seen {
  int dumpable = -1;
  rlimit core{};
  Mapping keys;
};

Seen WhileRunning(rlim_t memlockLimit) {
  rlimit saved{};
  getrlimit(RLIMIT_MEMLOCK, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = memlockLimit;
  EXPECT_EQ(setrlimit(RLIMIT_MEMLOCK, &lowered), 0);
  Seen seen;
  LONG rc = RunProgram([&](HWND frame) {
    seen.dumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    getrlimit(RLIMIT_CORE, &seen.core);
    seen.keys = MappingOf(&selectedKeys);
    Exit(frame, ExitBy::Menu);
  });
  setrlimit(RLIMIT_MEMLOCK, &saved);
  EXPECT_EQ(rc, 0) << "the program runs whatever the lock limit";
  return seen;
}

}  // namespace

TEST(Protection, NoCoreNoPtraceAndTheKeyPageIsLockedAndLeftOutOfDumps) {
  rlimit memlock{};
  ASSERT_EQ(getrlimit(RLIMIT_MEMLOCK, &memlock), 0);
  const auto page = static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  ASSERT_EQ(page, rlim_t(KEYSET_PAGE_SIZE)) << "the key set page is one page of this machine";
  const struct {
    const char* name;
    rlim_t memlock;
  } cases[] = {
      {"no memory may be locked", 0},
      {"the limit as it is", memlock.rlim_cur},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    Seen seen = WhileRunning(c.memlock);
    EXPECT_EQ(seen.dumpable, 0);
    EXPECT_EQ(seen.core.rlim_cur, 0u);
    EXPECT_EQ(seen.core.rlim_max, 0u);

    // The three sets, alone in one page, which is kept out of core dumps.
    const auto start = reinterpret_cast<std::uintptr_t>(&keySetPage);
    EXPECT_EQ(seen.keys.start, start);
    EXPECT_EQ(seen.keys.end, start + page) << "the page is a mapping of its own";
    for (const KeySet* keys : {&selectedKeys, &defaultKeys, &workingKeys}) {
      const auto at = reinterpret_cast<std::uintptr_t>(keys);
      EXPECT_TRUE(start <= at && at + sizeof(KeySet) <= start + page);
    }
    EXPECT_TRUE(seen.keys.HasFlag("dd")) << "VmFlags:" << seen.keys.flags;
    const bool lockAllowed = (c.memlock == RLIM_INFINITY || c.memlock >= page) && !kSanitizerIgnoresMlock;
    if (lockAllowed) {
      EXPECT_TRUE(seen.keys.HasFlag("lo")) << "VmFlags:" << seen.keys.flags;
    }
  }
}
