// System values and the hard-error mode.
#include <bsedos.h>
#include <os2lx.h>

#include "util.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace os2dos {
namespace {

std::atomic<ULONG> hardErrorMode{FERR_ENABLEHARDERR | FERR_ENABLEEXCEPTION};

constexpr ULONG kLastSysInfo = 26;

uint64_t Seconds(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return uint64_t(t.tv_sec);
}

ULONG Milliseconds() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return ULONG(uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000);
}

ULONG MemoryBytes(int pages) {
  const uint64_t bytes = uint64_t(std::max(0L, ::sysconf(pages))) * uint64_t(::sysconf(_SC_PAGESIZE));
  return ULONG(std::min<uint64_t>(bytes, UINT32_MAX));
}

ULONG SysInfoValue(ULONG index) {
  switch (index) {
    case QSV_MAX_PATH_LENGTH: return CCHMAXPATH;
    case QSV_MAX_TEXT_SESSIONS: return 16;
    case QSV_BOOT_DRIVE: return 3;  // C:
    case QSV_PAGE_SIZE: return ULONG(::sysconf(_SC_PAGESIZE));
    case QSV_VERSION_MAJOR: return 20;
    case QSV_VERSION_MINOR: return 45;
    case QSV_MS_COUNT: return Milliseconds();
    case QSV_TIME_LOW: return ULONG(Seconds(CLOCK_REALTIME));
    case QSV_TIME_HIGH: return ULONG(Seconds(CLOCK_REALTIME) >> 32);
    case QSV_TOTPHYSMEM: return MemoryBytes(_SC_PHYS_PAGES);
    case QSV_TOTAVAILMEM: return MemoryBytes(_SC_AVPHYS_PAGES);
    case QSV_MAX_COMP_LENGTH: return CCHMAXPATHCOMP - 1;
    case QSV_NUMPROCESSORS: return ULONG(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    default: return 0;
  }
}

}  // namespace
}  // namespace os2dos

APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
  OS2_FAULT_POINT("DosQuerySysInfo");
  if (iStart == 0 || iStart > iLast || iLast > os2dos::kLastSysInfo || !pBuf) return ERROR_INVALID_PARAMETER;
  const ULONG count = iLast - iStart + 1;
  if (cbBuf < count * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
  auto* values = static_cast<ULONG*>(pBuf);
  for (ULONG i = 0; i < count; ++i) values[i] = os2dos::SysInfoValue(iStart + i);
  return NO_ERROR;
}

// This layer never shows hard-error pop-ups; the mode is kept for those who ask.
APIRET APIENTRY DosError(ULONG error) {
  OS2_FAULT_POINT("DosError");
  if (error & ~ULONG(FERR_ENABLEHARDERR | FERR_DISABLEEXCEPTION)) return ERROR_INVALID_PARAMETER;
  os2dos::hardErrorMode.store(error);
  return NO_ERROR;
}

ULONG APIENTRY LxQueryHardErrorMode(VOID) { return os2dos::hardErrorMode.load(); }
