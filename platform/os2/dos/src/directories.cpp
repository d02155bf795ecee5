// Current drive, per-drive current directories, creating and removing directories.
#include <bsedos.h>
#include <os2lx.h>

#include "casefold.h"
#include "drivemap.h"
#include "errors.h"
#include "mounts.h"
#include "names.h"
#include "util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace os2dos {
namespace {

// ENOENT while creating or removing means a missing directory on the way.
APIRET DirectoryError(int err) { return err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err); }

}  // namespace
}  // namespace os2dos

using namespace os2dos;

APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
  OS2_FAULT_POINT("DosQueryCurrentDisk");
  if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
  *pdisknum = CurrentDisk();
  *plogical = LogicalDriveBits();
  return NO_ERROR;
}

APIRET APIENTRY DosSetDefaultDisk(ULONG disknum) {
  OS2_FAULT_POINT("DosSetDefaultDisk");
  return SetCurrentDisk(disknum);
}

APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
  OS2_FAULT_POINT("DosQueryCurrentDir");
  if (!pcbBuf) return ERROR_INVALID_PARAMETER;
  DriveSnapshot drive;
  if (APIRET rc = QueryReadyDrive(disknum, &drive)) return rc;
  // Only a directory whose drive-letter name comes back to it is told; the layer keeps
  // using the native one either way.
  std::string name;
  if (APIRET rc = NameBelowRoot(NativeBelowRoot(drive.config.root, drive.currentBelowRoot), drive.disk, &name))
    return rc;
  const std::string_view dir = std::string_view(name).substr(3);  // without "X:\"
  if (!pBuf || dir.size() + 1 > *pcbBuf) {
    *pcbBuf = ULONG(dir.size() + 1);
    return ERROR_BUFFER_OVERFLOW;
  }
  CopyOut(dir, reinterpret_cast<char*>(pBuf), *pcbBuf);
  return NO_ERROR;
}

APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir) {
  OS2_FAULT_POINT("DosSetCurrentDir");
  if (!pszDir) return ERROR_INVALID_PARAMETER;
  ResolvedName dir;
  if (APIRET rc = ResolveName(pszDir, &dir)) return rc;
  struct stat st {};
  if (::stat(dir.native.c_str(), &st) != 0) return ERROR_PATH_NOT_FOUND;
  if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  if (::access(dir.native.c_str(), X_OK) != 0) return ERROR_ACCESS_DENIED;
  return StoreCurrentDir(dir.disk, dir.belowRoot);
}

APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2) {
  OS2_FAULT_POINT("DosCreateDir");
  if (!pszDirName) return ERROR_INVALID_PARAMETER;
  ResolvedName dir;
  if (APIRET rc = ResolveName(pszDirName, &dir)) return rc;
  if (dir.belowRoot.empty()) return ERROR_ACCESS_DENIED;  // the root exists
  if (::mkdir(dir.native.c_str(), 0777) != 0) {
    // An existing name cannot be made again: the platform answers "access denied". So does a
    // directory that takes no new entries (/proc answers ENOENT with the parent right there).
    if (errno == EEXIST || (errno == ENOENT && ParentIsDirectory(dir.native))) return ERROR_ACCESS_DENIED;
    return DirectoryError(errno);
  }
  return NO_ERROR;
}

APIRET APIENTRY DosDeleteDir(PCSZ pszDir) {
  OS2_FAULT_POINT("DosDeleteDir");
  if (!pszDir) return ERROR_INVALID_PARAMETER;
  ResolvedName dir;
  if (APIRET rc = ResolveName(pszDir, &dir)) return rc;
  DriveSnapshot drive;
  if (QueryDrive(dir.disk, &drive) == NO_ERROR && !dir.belowRoot.empty()) {
    // Folding keeps the separators, so the folded current directory lies below the folded
    // name exactly when the directory is or holds the current one.
    if (PathWithin(FoldCase(drive.currentBelowRoot), FoldCase(dir.belowRoot))) return ERROR_CURRENT_DIRECTORY;
  }
  if (dir.belowRoot.empty()) return ERROR_ACCESS_DENIED;
  if (::rmdir(dir.native.c_str()) != 0) return DirectoryError(errno);
  return NO_ERROR;
}
