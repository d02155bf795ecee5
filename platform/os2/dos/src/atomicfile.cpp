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

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes and reports the close's own error (a late write-back failure shows there).
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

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

// Gives the unnamed file fd the name temp in dirFd; false when the system cannot.
bool NameUnnamedFile(int fd, int dirFd, const std::string& temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), dirFd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  return ::linkat(fd, "", dirFd, temp.c_str(), AT_EMPTY_PATH) == 0;
}

// The new content, written and synced, under a temporary name beside the target; removed
// again unless Release() says the rename took it.
class TemporaryFile {
 public:
  TemporaryFile(int dirFd, const std::string& base) : dirFd_(dirFd), base_(base) {}
  ~TemporaryFile() {
    if (!name_.empty()) ::unlinkat(dirFd_, name_.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& name() const { return name_; }
  void Release() { name_.clear(); }

  // Written while it has no name, so that only the moment between link and rename can leave
  // a temporary behind. ERROR_NOT_SUPPORTED when the file system or the system cannot.
  APIRET WriteUnnamed(std::string_view bytes, int keptMode) {
    Fd file(::openat(dirFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.get() < 0) return ERROR_NOT_SUPPORTED;
    if (APIRET rc = Fill(file.get(), bytes, keptMode)) return rc;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      const std::string name = TemporaryName(base_, ::getpid(), attempt);
      if (NameUnnamedFile(file.get(), dirFd_, name)) {
        name_ = name;
        return file.close() == 0 ? NO_ERROR : ErrorFromErrno(errno);
      }
      if (errno != EEXIST) return ERROR_NOT_SUPPORTED;
    }
    return ERROR_CANNOT_MAKE;
  }

  APIRET WriteNamed(std::string_view bytes, int keptMode) {
    Fd file;
    for (unsigned attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
      const std::string name = TemporaryName(base_, ::getpid(), attempt);
      file.reset(::openat(dirFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (file.get() >= 0) name_ = name;
      else if (errno != EEXIST) return ErrorFromErrno(errno);
    }
    if (file.get() < 0) return ERROR_CANNOT_MAKE;
    if (APIRET rc = Fill(file.get(), bytes, keptMode)) return rc;
    return file.close() == 0 ? NO_ERROR : ErrorFromErrno(errno);
  }

 private:
  static APIRET Fill(int fd, std::string_view bytes, int keptMode) {
    if (keptMode >= 0 && ::fchmod(fd, mode_t(keptMode)) != 0) return ErrorFromErrno(errno);
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) return ErrorFromErrno(errno);
    return NO_ERROR;
  }

  int dirFd_;
  std::string base_;
  std::string name_;
};

}  // namespace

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
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return ERROR_ACCESS_DENIED;

  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() < 0) return ErrorFromErrno(errno);
  RemoveStaleTemporaries(dirFd.get(), base);

  struct stat old {};
  const bool replacing = ::fstatat(dirFd.get(), base.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return ERROR_ACCESS_DENIED;
  const int keptMode = replacing && S_ISREG(old.st_mode) ? int(old.st_mode & 07777) : -1;

  TemporaryFile temp(dirFd.get(), base);
  APIRET rc = temp.WriteUnnamed(bytes, keptMode);
  if (rc == ERROR_NOT_SUPPORTED) rc = temp.WriteNamed(bytes, keptMode);
  if (rc) return rc;
  if (::renameat(dirFd.get(), temp.name().c_str(), dirFd.get(), base.c_str()) != 0) return ErrorFromErrno(errno);
  temp.Release();
  // The new entry is durable only once the directory is.
  if (::fsync(dirFd.get()) != 0 && errno != EINVAL) return ErrorFromErrno(errno);
  return NO_ERROR;
}

}  // namespace os2dos

APIRET APIENTRY LxReplaceFile(PCSZ pszNative, const VOID* pData, ULONG cbData) {
  OS2_FAULT_POINT("LxReplaceFile");
  if (!pszNative || !*pszNative || (!pData && cbData)) return ERROR_INVALID_PARAMETER;
  return os2dos::ReplaceFile(pszNative, {static_cast<const char*>(pData), cbData});
}
