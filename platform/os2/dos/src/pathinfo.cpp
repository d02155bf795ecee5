// DosQueryPathInfo: the status of a file or directory, and the full name of the file a name
// leads to.
#include <bsedos.h>
#include <os2lx.h>

#include "errors.h"
#include "mounts.h"
#include "names.h"
#include "util.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Symbolic links a name may pass through, as the kernel allows.
constexpr int kMaxLinkHops = 40;

std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string LastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The native path of what an open of native would reach: every link followed, also a
// last link whose target does not exist yet (an open that creates makes that target).
APIRET FollowLinks(std::string native, std::string* real) {
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    if (char* resolved = ::realpath(native.c_str(), nullptr)) {
      *real = resolved;
      std::free(resolved);
      return NO_ERROR;
    }
    struct stat st {};
    if (::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink(native.c_str(), target, sizeof target - 1);
      if (n <= 0) return ERROR_PATH_NOT_FOUND;
      target[n] = '\0';
      native = target[0] == '/' ? std::string(target) : Parent(native) + "/" + target;
      continue;
    }
    // The last component does not exist: the name of a file still to be made.
    char* dir = ::realpath(Parent(native).c_str(), nullptr);
    if (!dir) return ERROR_PATH_NOT_FOUND;
    const std::string base = dir;
    std::free(dir);
    *real = (base == "/" ? "" : base) + "/" + LastComponent(native);
    return NO_ERROR;
  }
  return ERROR_PATH_NOT_FOUND;  // a loop of links
}

// The platform's packed local date and time (years from 1980, seconds in steps of two).
void PackTime(const timespec& ts, FDATE* date, FTIME* time) {
  struct tm local {};
  const time_t seconds = ts.tv_sec;
  if (!::localtime_r(&seconds, &local) || local.tm_year < 80) {
    date->packed = 0;
    time->packed = 0;
    return;
  }
  date->packed = USHORT(local.tm_mday | (local.tm_mon + 1) << 5 | std::min(local.tm_year - 80, 127) << 9);
  time->packed = USHORT(local.tm_sec / 2 | local.tm_min << 5 | local.tm_hour << 11);
}

APIRET QueryStatus(const std::string& native, FILESTATUS3* status) {
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) {
    if (errno == ENOENT) return os2dos::ParentIsDirectory(native) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    return errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : os2dos::ErrorFromErrno(errno);
  }
  *status = FILESTATUS3{};
  PackTime(st.st_ctim, &status->fdateCreation, &status->ftimeCreation);
  PackTime(st.st_atim, &status->fdateLastAccess, &status->ftimeLastAccess);
  PackTime(st.st_mtim, &status->fdateLastWrite, &status->ftimeLastWrite);
  constexpr unsigned long long kMax32 = 0xFFFFFFFFull;
  status->cbFile = ULONG(std::min<unsigned long long>(st.st_size, kMax32));
  status->cbFileAlloc = ULONG(std::min<unsigned long long>(st.st_blocks * 512ull, kMax32));
  if (S_ISDIR(st.st_mode)) status->attrFile |= FILE_DIRECTORY;
  if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) status->attrFile |= FILE_READONLY;
  return NO_ERROR;
}

}  // namespace

APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf) {
  OS2_FAULT_POINT("DosQueryPathInfo");
  if (!pszPathName || !pInfoBuf) return ERROR_INVALID_PARAMETER;
  if (ulInfoLevel != FIL_STANDARD && ulInfoLevel != FIL_QUERYFULLNAME) return ERROR_INVALID_LEVEL;
  os2dos::ResolvedName resolved;
  if (APIRET rc = os2dos::ResolveName(pszPathName, &resolved)) return rc;
  if (ulInfoLevel == FIL_STANDARD) {
    if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    return QueryStatus(resolved.native, static_cast<FILESTATUS3*>(pInfoBuf));
  }
  std::string real;
  if (APIRET rc = FollowLinks(resolved.native, &real)) return rc;
  // The drive the name was given on, while the file lies below its root.
  char root[CCHMAXPATH * 4];
  if (LxQueryDriveRoot(resolved.disk, root, sizeof root) == NO_ERROR) {
    if (os2dos::PathWithin(real, root)) {
      // A component with no drive-letter form leaves the file without a full name.
      std::string full;
      if (APIRET rc = os2dos::NameBelowRoot(real, resolved.disk, &full)) return rc;
      return os2dos::CopyOut(full, static_cast<PSZ>(pInfoBuf), cbInfoBuf) ? NO_ERROR : ERROR_BUFFER_OVERFLOW;
    }
  }
  return LxPathFromNative(real.c_str(), static_cast<PSZ>(pInfoBuf), cbInfoBuf);
}
