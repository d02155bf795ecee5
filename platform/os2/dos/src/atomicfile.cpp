#include "atomicfile.h"

#include <bseerr.h>
#include <os2lx.h>

#include "errors.h"
#include "util.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace os2dos {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

// A process is gone when signalling it says there is no such process.
bool ProcessIsGone(long pid) { return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

void RemoveStaleTemporaries(int dirFd, std::string_view base) {
  const int scanFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return;
  DIR* dir = ::fdopendir(scanFd);
  if (!dir) {
    ::close(scanFd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    long pid = 0;
    if (IsTemporaryOf(e->d_name, base, &pid) && pid != ::getpid() && ProcessIsGone(pid)) {
      ::unlinkat(dirFd, e->d_name, 0);
    }
  }
  ::closedir(dir);
}

// Gives the unnamed file fd the name in dirFd; false (errno set) when the system cannot.
bool NameUnnamedFile(int fd, int dirFd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  return ::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0;
}

}  // namespace

APIRET Replacement::Create(const std::string& path, int keptMode, std::unique_ptr<Replacement>* out) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::unique_ptr<Replacement> r(new Replacement);
  r->base_ = slash == std::string::npos ? path : path.substr(slash + 1);
  if (r->base_.empty() || r->base_ == "." || r->base_ == "..") return ERROR_ACCESS_DENIED;

  r->dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (r->dirFd_ < 0) return ErrorFromErrno(errno);
  RemoveStaleTemporaries(r->dirFd_, r->base_);

  // The fault "LxUnnamedFile" makes the file system one without unnamed files, for tests.
  APIRET noUnnamed = NO_ERROR;
  if (!LxFaultHit("LxUnnamedFile", &noUnnamed)) r->fd_ = ::openat(r->dirFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  for (unsigned attempt = 0; r->fd_ < 0 && attempt < 100; ++attempt) {
    const std::string name = TemporaryName(r->base_, ::getpid(), attempt);
    r->fd_ = ::openat(r->dirFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (r->fd_ >= 0) r->tempName_ = name;
    else if (errno != EEXIST) return ErrorFromErrno(errno);
  }
  if (r->fd_ < 0) return ERROR_CANNOT_MAKE;
  if (keptMode >= 0 && ::fchmod(r->fd_, mode_t(keptMode)) != 0) return ErrorFromErrno(errno);
  *out = std::move(r);
  return NO_ERROR;
}

Replacement::~Replacement() {
  Discard();
  if (dirFd_ >= 0) ::close(dirFd_);
}

void Replacement::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) ::unlinkat(dirFd_, tempName_.c_str(), 0);
  tempName_.clear();
}

APIRET Replacement::Commit() {
  if (fd_ < 0) return ERROR_INVALID_HANDLE;
  APIRET rc = NO_ERROR;
  if (::fsync(fd_) != 0) rc = ErrorFromErrno(errno);
  // An unnamed file takes a free name directly; over an existing one it goes by a temporary
  // name, since only a rename replaces.
  bool placed = false;
  if (rc == NO_ERROR && tempName_.empty()) {
    placed = NameUnnamedFile(fd_, dirFd_, base_);
    for (unsigned attempt = 0; !placed && tempName_.empty() && attempt < 100; ++attempt) {
      const std::string name = TemporaryName(base_, ::getpid(), attempt);
      if (NameUnnamedFile(fd_, dirFd_, name)) tempName_ = name;
      else if (errno != EEXIST) rc = ErrorFromErrno(errno);
      if (rc != NO_ERROR) break;
    }
    if (!placed && tempName_.empty() && rc == NO_ERROR) rc = ERROR_CANNOT_MAKE;
  }
  if (rc == NO_ERROR && !placed) {
    if (::renameat(dirFd_, tempName_.c_str(), dirFd_, base_.c_str()) != 0) rc = ErrorFromErrno(errno);
    else tempName_.clear();
  }
  if (rc != NO_ERROR) {
    Discard();
    return rc;
  }
  // A late write-back failure shows at the close.
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && errno != EINTR) return ErrorFromErrno(errno);
  // The new entry is durable only once the directory is.
  if (::fsync(dirFd_) != 0 && errno != EINVAL) return ErrorFromErrno(errno);
  return NO_ERROR;
}

std::string TemporaryName(std::string_view base, long pid, unsigned attempt) {
  return std::string(base) + ".tmp" + std::to_string(pid) + "." + std::to_string(attempt);
}

bool IsTemporaryOf(std::string_view name, std::string_view base, long* pid) {
  const std::string prefix = std::string(base) + ".tmp";
  if (name.substr(0, prefix.size()) != prefix) return false;
  name.remove_prefix(prefix.size());
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == name.size()) return false;
  long value = 0;
  unsigned attempt = 0;
  const auto [pidEnd, pidErr] = std::from_chars(name.data(), name.data() + dot, value);
  const auto [nEnd, nErr] = std::from_chars(name.data() + dot + 1, name.data() + name.size(), attempt);
  if (pidErr != std::errc() || pidEnd != name.data() + dot) return false;
  if (nErr != std::errc() || nEnd != name.data() + name.size()) return false;
  *pid = value;
  return true;
}

APIRET ReplaceFile(const std::string& path, std::string_view bytes) {
  struct stat old {};
  const bool replacing = ::lstat(path.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return ERROR_ACCESS_DENIED;
  const int keptMode = replacing && S_ISREG(old.st_mode) ? int(old.st_mode & 07777) : -1;

  std::unique_ptr<Replacement> replacement;
  if (APIRET rc = Replacement::Create(path, keptMode, &replacement)) return rc;
  if (!WriteAll(replacement->fd(), bytes)) return ErrorFromErrno(errno);
  return replacement->Commit();
}

}  // namespace os2dos

APIRET APIENTRY LxReplaceFile(PCSZ pszNative, const VOID* pData, ULONG cbData) {
  OS2_FAULT_POINT("LxReplaceFile");
  if (!pszNative || !*pszNative || (!pData && cbData)) return ERROR_INVALID_PARAMETER;
  return os2dos::ReplaceFile(pszNative, {static_cast<const char*>(pData), cbData});
}
