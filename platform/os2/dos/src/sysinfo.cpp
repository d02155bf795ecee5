// System values and the hard-error mode.
#include <bsedos.h>
#include <os2lx.h>

#include "util.h"

#include <unistd.h>

#include <atomic>

namespace os2dos {
namespace {

std::atomic<ULONG> hardErrorMode{FERR_ENABLEHARDERR | FERR_ENABLEEXCEPTION};

constexpr ULONG kLastSysInfo = 26;

ULONG SysInfoValue(ULONG index) {
  switch (index) {
    case QSV_MAX_PATH_LENGTH: return CCHMAXPATH;
    case QSV_MAX_TEXT_SESSIONS: return 16;
    case QSV_BOOT_DRIVE: return 3;  // C:
    case QSV_PAGE_SIZE: return ULONG(::sysconf(_SC_PAGESIZE));
    case QSV_VERSION_MAJOR: return 20;
    case QSV_VERSION_MINOR: return 45;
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
