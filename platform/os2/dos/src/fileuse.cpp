// What a native name may be used for, told without opening it, so that nothing but a regular
// file is ever opened by a caller that only wants one.
#include <bseerr.h>
#include <os2lx.h>

#include "errors.h"
#include "util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace os2dos {
namespace {

bool InGroup(gid_t gid) {
  if (gid == ::getegid()) return true;
  gid_t groups[256];
  const int n = ::getgroups(256, groups);
  for (int i = 0; i < n; ++i) {
    if (groups[i] == gid) return true;
  }
  return false;
}

// Whether the permission bits let this user read and write the file, root included: a file
// made read-only (or unreadable) is left alone by everyone.
bool ModeAllowsReadWrite(const struct stat& st) {
  mode_t need = S_IROTH | S_IWOTH;
  if (st.st_uid == ::geteuid()) need = S_IRUSR | S_IWUSR;
  else if (InGroup(st.st_gid)) need = S_IRGRP | S_IWGRP;
  return (st.st_mode & need) == need;
}

APIRET QueryFileUse(const char* name, ULONG* use) {
  struct stat lst {};
  if (::lstat(name, &lst) != 0) {
    if (errno != ENOENT) return ErrorFromErrno(errno);
    *use = LXFILE_ABSENT;
    return NO_ERROR;
  }
  struct stat st = lst;
  if (S_ISLNK(lst.st_mode)) {
    // The rule of the kernel's protected symlinks: follow only a link whose owner is the one
    // following it, to a file of the same owner. A link that leads nowhere is not followed.
    if (lst.st_uid != ::geteuid() || ::stat(name, &st) != 0 || st.st_uid != ::geteuid()) {
      *use = LXFILE_FOREIGNLINK;
      return NO_ERROR;
    }
  }
  if (!S_ISREG(st.st_mode)) *use = LXFILE_NOTFILE;
  else if (!ModeAllowsReadWrite(st) || ::access(name, R_OK | W_OK) != 0) *use = LXFILE_NOACCESS;
  else *use = LXFILE_USABLE;
  return NO_ERROR;
}

}  // namespace
}  // namespace os2dos

APIRET APIENTRY LxQueryFileUse(PCSZ pszNative, PULONG pulUse) {
  OS2_FAULT_POINT("LxQueryFileUse");
  if (!pszNative || !*pszNative || !pulUse) return ERROR_INVALID_PARAMETER;
  return os2dos::QueryFileUse(pszNative, pulUse);
}

APIRET APIENTRY LxQueryFullNativeName(PCSZ pszNative, PSZ pszFull, ULONG cbFull) {
  OS2_FAULT_POINT("LxQueryFullNativeName");
  if (!pszNative || !*pszNative || !pszFull) return ERROR_INVALID_PARAMETER;
  std::string full = pszNative;
  if (full[0] != '/') {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return os2dos::ErrorFromErrno(errno);
    full = std::string(cwd) + (cwd[1] ? "/" : "") + full;
  }
  return os2dos::CopyOut(full, pszFull, cbFull) ? NO_ERROR : ERROR_BUFFER_OVERFLOW;
}
