// Files: open with share modes, read, write, move the file pointer, delete.
#include <bsedos.h>
#include <os2lx.h>

#include "drivemap.h"
#include "errors.h"
#include "handles.h"
#include "names.h"
#include "sharetable.h"
#include "util.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

namespace os2dos {
namespace {

class HandleTable {
 public:
  static HandleTable& Instance() {
    static HandleTable table;
    return table;
  }

  HFILE Add(std::shared_ptr<OpenFile> file) {
    std::lock_guard lock(mutex_);
    // Numbers are not reused soon, so a stale handle does not reach a newer file.
    while (files_.count(next_) || next_ < 3) ++next_;
    files_[next_] = std::move(file);
    return next_++;
  }

  std::shared_ptr<OpenFile> Find(HFILE h) {
    std::lock_guard lock(mutex_);
    auto it = files_.find(h);
    return it == files_.end() ? nullptr : it->second;
  }

  std::shared_ptr<OpenFile> Remove(HFILE h) {
    std::lock_guard lock(mutex_);
    auto it = files_.find(h);
    if (it == files_.end()) return nullptr;
    std::shared_ptr<OpenFile> file = std::move(it->second);
    files_.erase(it);
    return file;
  }

 private:
  HandleTable() {
    for (int fd = 0; fd < 3; ++fd) {
      auto file = std::make_shared<OpenFile>();
      file->fd = fd;
      file->ownsFd = false;
      files_[HFILE(fd)] = std::move(file);
    }
  }

  std::mutex mutex_;
  std::map<HFILE, std::shared_ptr<OpenFile>> files_;
  HFILE next_ = 3;
};

struct OpenRequest {
  int accessFlags;  // O_RDONLY, O_WRONLY or O_RDWR
  unsigned access;  // ShareBits used
  unsigned deny;    // ShareBits denied
  ULONG ifExists;   // OPEN_ACTION_*_IF_EXISTS
  bool createIfNew;
};

// A write to a pipe whose reader has gone answers ERROR_BROKEN_PIPE instead of ending the
// process: SIGPIPE is held back for the calling thread during the write, and one it raised
// is taken away again.
class PipeSignalGuard {
 public:
  explicit PipeSignalGuard(bool active) : active_(active) {
    if (!active_) return;
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~PipeSignalGuard() {
    if (!active_) return;
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec none{0, 0};
      sigtimedwait(&pipe_, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalGuard(const PipeSignalGuard&) = delete;
  PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

 private:
  bool active_;
  bool wasPending_ = false;
  sigset_t pipe_{}, old_{};
};

APIRET ParseOpenRequest(ULONG flags, ULONG mode, OpenRequest* req) {
  switch (mode & 0x7) {
    case OPEN_ACCESS_READONLY: req->accessFlags = O_RDONLY; req->access = kShareRead; break;
    case OPEN_ACCESS_WRITEONLY: req->accessFlags = O_WRONLY; req->access = kShareWrite; break;
    case OPEN_ACCESS_READWRITE: req->accessFlags = O_RDWR; req->access = kShareRead | kShareWrite; break;
    default: return ERROR_INVALID_ACCESS;
  }
  switch (mode & 0x70) {
    case OPEN_SHARE_DENYREADWRITE: req->deny = kShareRead | kShareWrite; break;
    case OPEN_SHARE_DENYWRITE: req->deny = kShareWrite; break;
    case OPEN_SHARE_DENYREAD: req->deny = kShareRead; break;
    case 0:  // no share mode given: nothing denied
    case OPEN_SHARE_DENYNONE: req->deny = 0; break;
    default: return ERROR_INVALID_PARAMETER;
  }
  req->ifExists = flags & 0x0F;
  if (req->ifExists > OPEN_ACTION_REPLACE_IF_EXISTS) return ERROR_INVALID_PARAMETER;
  switch (flags & 0xF0) {
    case OPEN_ACTION_FAIL_IF_NEW: req->createIfNew = false; break;
    case OPEN_ACTION_CREATE_IF_NEW: req->createIfNew = true; break;
    default: return ERROR_INVALID_PARAMETER;
  }
  return NO_ERROR;
}

// A drive named "X:" opened for direct access: no descriptor; the device queries use it.
APIRET OpenDrive(PCSZ name, PHFILE phf, PULONG pulAction) {
  if (std::strlen(name) != 2 || name[1] != ':') return ERROR_INVALID_PARAMETER;
  const char letter = AsciiUpper(name[0]);
  if (letter < 'A' || letter > 'Z') return ERROR_INVALID_DRIVE;
  DriveSnapshot drive;
  if (APIRET rc = QueryReadyDrive(ULONG(letter - 'A' + 1), &drive)) return rc;
  // Network drives have no device to ask, as on the platform.
  if (drive.config.remote) return ERROR_NOT_SUPPORTED;
  auto file = std::make_shared<OpenFile>();
  file->dasdDisk = drive.disk;
  *phf = AddHandle(std::move(file));
  *pulAction = FILE_EXISTED;
  return NO_ERROR;
}

// OPEN_FLAGS_LX_REPLACE: the data go to a Replacement of the regular file the name leads to
// (links followed), or of a free name; the share modes are claimed on the file the name holds.
// *plain: the name holds something else (a device, a FIFO, a dangling link), to be opened as
// it is.
APIRET OpenReplacing(const std::string& native, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG attribute,
                     const OpenRequest& req, bool* plain) {
  *plain = false;
  std::string path = native;
  struct stat st {};
  if (::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = ::realpath(native.c_str(), nullptr);
    if (!real) {
      *plain = true;
      return NO_ERROR;
    }
    path = real;
    std::free(real);
  }

  ShareTable& shares = ShareTable::Instance();
  auto lock = shares.Lock();
  auto file = std::make_shared<OpenFile>();
  int keptMode = (attribute & FILE_READONLY) ? 0444 : -1;
  ULONG action = FILE_CREATED;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (!S_ISREG(st.st_mode)) {
      *plain = true;
      return NO_ERROR;
    }
    // Opened for writing, so that a file this user may not write is refused as before;
    // nothing is written through it.
    const int old = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (old < 0) return errno == ENOENT ? ERROR_OPEN_FAILED : ErrorFromErrno(errno);
    struct stat oldSt {};
    APIRET rc = ::fstat(old, &oldSt) == 0 ? NO_ERROR : ErrorFromErrno(errno);
    if (rc == NO_ERROR) rc = shares.Claim(old, oldSt, req.access, req.deny, &file->share);
    ::close(old);
    if (rc) return rc;
    keptMode = int(oldSt.st_mode & 07777);
    action = FILE_TRUNCATED;
  } else if (errno == ENOTDIR || (errno == ENOENT && !ParentIsDirectory(path))) {
    return ERROR_PATH_NOT_FOUND;
  } else if (errno != ENOENT) {
    return ErrorFromErrno(errno);
  }

  if (APIRET rc = Replacement::Create(path, keptMode, &file->replacement)) return rc;
  file->fd = file->replacement->fd();
  file->regular = true;
  if (cbFile > 0 && ::ftruncate(file->fd, off_t(cbFile)) != 0) return ErrorFromErrno(errno);
  lock.unlock();
  *phf = AddHandle(std::move(file));
  *pulAction = action;
  return NO_ERROR;
}

APIRET OpenFileByName(PCSZ name, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG attribute, ULONG mode,
                      const OpenRequest& req) {
  ResolvedName resolved;
  if (APIRET rc = ResolveName(name, &resolved)) return rc;
  if (resolved.belowRoot.empty()) return ERROR_ACCESS_DENIED;  // a drive's root is a directory
  const std::string& native = resolved.native;

  if ((mode & OPEN_FLAGS_LX_REPLACE) && req.ifExists == OPEN_ACTION_REPLACE_IF_EXISTS && req.createIfNew &&
      (req.access & kShareWrite)) {
    bool plain = false;
    const APIRET rc = OpenReplacing(native, phf, pulAction, cbFile, attribute, req, &plain);
    if (!plain) return rc;
  }

  int extra = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // a FIFO or device must not hang the open
  if (mode & OPEN_FLAGS_WRITE_THROUGH) extra |= O_DSYNC;

  ShareTable& shares = ShareTable::Instance();
  auto lock = shares.Lock();
  int fd = -1;
  ULONG action = 0;
  for (int attempt = 0; fd < 0; ++attempt) {
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
      if (req.ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
      fd = ::open(native.c_str(), req.accessFlags | extra);
      if (fd < 0) {
        if (errno == ENOENT && attempt == 0) continue;  // removed meanwhile: decide again
        return errno == ENOENT ? ERROR_OPEN_FAILED : ErrorFromErrno(errno);
      }
      action = FILE_EXISTED;
    } else {
      if (errno == ENOTDIR || (errno == ENOENT && !ParentIsDirectory(native))) return ERROR_PATH_NOT_FOUND;
      if (errno != ENOENT) return ErrorFromErrno(errno);
      if (!req.createIfNew) return ERROR_OPEN_FAILED;
      const mode_t perms = (attribute & FILE_READONLY) ? 0444 : 0666;
      fd = ::open(native.c_str(), req.accessFlags | extra | O_CREAT | O_EXCL, perms);
      if (fd < 0) {
        if (errno == EEXIST && attempt == 0) continue;  // created meanwhile: decide again
        return ErrorFromErrno(errno);
      }
      action = FILE_CREATED;
    }
  }

  // A file this call created goes again when the open fails after all.
  struct RemoveIfCreated {
    const std::string* path;
    ~RemoveIfCreated() {
      if (path) ::unlink(path->c_str());
    }
  } removeIfCreated{action == FILE_CREATED ? &native : nullptr};

  auto file = std::make_shared<OpenFile>();
  file->fd = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return ErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file->regular = S_ISREG(st.st_mode);

  if (file->regular) {
    if (APIRET rc = shares.Claim(fd, st, req.access, req.deny, &file->share)) return rc;
    // Only now, with the claim granted, may an existing file lose its contents.
    if (action == FILE_EXISTED && req.ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) {
      if (::ftruncate(fd, 0) != 0) return errno == EINVAL || errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno);
      action = FILE_TRUNCATED;
    }
    if (action != FILE_EXISTED && cbFile > 0 && ::ftruncate(fd, off_t(cbFile)) != 0) return ErrorFromErrno(errno);
  }
  removeIfCreated.path = nullptr;
  lock.unlock();
  *phf = AddHandle(std::move(file));
  *pulAction = action;
  return NO_ERROR;
}

}  // namespace

APIRET OpenFile::Close(bool keep) {
  APIRET rc = NO_ERROR;
  if (replacement) {
    if (keep) rc = replacement->Commit();
    replacement.reset();
    fd = -1;
  } else if (fd >= 0 && ownsFd) {
    // EINTR leaves the descriptor closed on Linux: not an error of the file.
    if (::close(fd) != 0 && errno != EINTR) rc = ErrorFromErrno(errno);
    fd = -1;
  }
  share.reset();
  return rc;
}

OpenFile::~OpenFile() {
  // The descriptor goes before the claim, so no later open sees this one still holding the file.
  if (replacement) replacement.reset();
  else if (fd >= 0 && ownsFd) ::close(fd);
  share.reset();
}

HFILE AddHandle(std::shared_ptr<OpenFile> file) { return HandleTable::Instance().Add(std::move(file)); }
std::shared_ptr<OpenFile> FindHandle(HFILE h) { return HandleTable::Instance().Find(h); }
std::shared_ptr<OpenFile> RemoveHandle(HFILE h) { return HandleTable::Instance().Remove(h); }

}  // namespace os2dos

using namespace os2dos;

APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                        ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2) {
  OS2_FAULT_POINT("DosOpen");
  if (!pszFileName || !phf || !pulAction) return ERROR_INVALID_PARAMETER;
  OpenRequest req{};
  if (APIRET rc = ParseOpenRequest(fsOpenFlags, fsOpenMode, &req)) return rc;
  if (fsOpenMode & OPEN_FLAGS_DASD) return OpenDrive(pszFileName, phf, pulAction);
  return OpenFileByName(pszFileName, phf, pulAction, cbFile, ulAttribute, fsOpenMode, req);
}

APIRET APIENTRY DosClose(HFILE hFile) {
  std::shared_ptr<OpenFile> file = RemoveHandle(hFile);
  if (!file) return ERROR_INVALID_HANDLE;
  // An injected fault fails the close as a late write error does: the handle is gone all the same.
  APIRET fault = NO_ERROR;
  const bool faulted = LxFaultHit("DosClose", &fault);
  // A call in another thread still holds the file: the last reference closes it.
  const APIRET rc = file.use_count() == 1 ? file->Close(!faulted) : NO_ERROR;
  return faulted ? fault : rc;
}

APIRET APIENTRY LxDiscardFile(HFILE hFile) {
  OS2_FAULT_POINT("LxDiscardFile");
  std::shared_ptr<OpenFile> file = RemoveHandle(hFile);
  if (!file) return ERROR_INVALID_HANDLE;
  if (file.use_count() == 1) file->Close(false);
  return NO_ERROR;
}

APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
  if (pcbActual) *pcbActual = 0;
  OS2_FAULT_POINT("DosRead");
  if (!pcbActual || (!pBuffer && cbRead)) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<OpenFile> file = FindHandle(hFile);
  if (!file) return ERROR_INVALID_HANDLE;
  if (file->fd < 0) return ERROR_INVALID_FUNCTION;
  auto* out = static_cast<char*>(pBuffer);
  ULONG done = 0;
  while (done < cbRead) {
    const ssize_t n = ::read(file->fd, out + done, cbRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *pcbActual = done;
      return errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno);
    }
    if (n == 0) break;
    done += ULONG(n);
    // A pipe or device hands over what it has; only a regular file reads on to the end.
    if (!file->regular) break;
  }
  *pcbActual = done;
  return NO_ERROR;
}

APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
  if (pcbActual) *pcbActual = 0;
  OS2_FAULT_POINT("DosWrite");
  if (!pcbActual || (!pBuffer && cbWrite)) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<OpenFile> file = FindHandle(hFile);
  if (!file) return ERROR_INVALID_HANDLE;
  if (file->fd < 0) return ERROR_INVALID_FUNCTION;
  const auto* in = static_cast<const char*>(pBuffer);
  PipeSignalGuard pipeGuard(!file->regular);
  ULONG done = 0;
  while (done < cbWrite) {
    const ssize_t n = ::write(file->fd, in + done, cbWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *pcbActual = done;
      return errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno);
    }
    if (n == 0) {
      *pcbActual = done;
      return ERROR_WRITE_FAULT;
    }
    done += ULONG(n);
  }
  *pcbActual = done;
  return NO_ERROR;
}

namespace {

// Where a move would put the pointer, without moving it.
APIRET TargetPosition(int fd, LONGLONG distance, ULONG method, LONGLONG* target) {
  LONGLONG base = 0;
  switch (method) {
    case FILE_BEGIN: break;
    case FILE_CURRENT: {
      const off_t now = ::lseek(fd, 0, SEEK_CUR);
      if (now < 0) return ErrorFromErrno(errno);
      base = now;
      break;
    }
    case FILE_END: {
      struct stat st {};
      if (::fstat(fd, &st) != 0) return ErrorFromErrno(errno);
      if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) return ERROR_SEEK_ON_DEVICE;
      if (S_ISREG(st.st_mode)) {
        base = st.st_size;
      } else {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (end < 0) return ErrorFromErrno(errno);
        base = end;
      }
      break;
    }
    default: return ERROR_INVALID_FUNCTION;
  }
  if ((distance > 0 && base > LLONG_MAX - distance)) return ERROR_SEEK;
  *target = base + distance;
  if (*target < 0) return ERROR_NEGATIVE_SEEK;
  return NO_ERROR;
}

APIRET MoveFilePointer(HFILE hFile, LONGLONG distance, ULONG method, LONGLONG limit, LONGLONG* actual) {
  std::shared_ptr<OpenFile> file = FindHandle(hFile);
  if (!file) return ERROR_INVALID_HANDLE;
  if (file->fd < 0) return ERROR_INVALID_FUNCTION;
  LONGLONG target = 0;
  if (APIRET rc = TargetPosition(file->fd, distance, method, &target)) return rc;
  // A position the caller cannot hold is refused, and the pointer stays where it was.
  if (target > limit) return ERROR_SEEK;
  const off_t now = ::lseek(file->fd, off_t(target), SEEK_SET);
  if (now < 0) return ErrorFromErrno(errno);
  *actual = now;
  return NO_ERROR;
}

}  // namespace

APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
  OS2_FAULT_POINT("DosSetFilePtr");
  if (!ibActual) return ERROR_INVALID_PARAMETER;
  LONGLONG actual = 0;
  // The 32-bit call reaches what a LONG file size can: 2 GiB - 1.
  if (APIRET rc = MoveFilePointer(hFile, ib, method, INT32_MAX, &actual)) return rc;
  *ibActual = ULONG(actual);
  return NO_ERROR;
}

APIRET APIENTRY DosSetFilePtrL(HFILE hFile, LONGLONG ib, ULONG method, PLONGLONG ibActual) {
  OS2_FAULT_POINT("DosSetFilePtrL");
  if (!ibActual) return ERROR_INVALID_PARAMETER;
  LONGLONG actual = 0;
  if (APIRET rc = MoveFilePointer(hFile, ib, method, LLONG_MAX, &actual)) return rc;
  *ibActual = actual;
  return NO_ERROR;
}

APIRET APIENTRY DosDelete(PCSZ pszFile) {
  OS2_FAULT_POINT("DosDelete");
  if (!pszFile) return ERROR_INVALID_PARAMETER;
  ResolvedName resolved;
  if (APIRET rc = ResolveName(pszFile, &resolved)) return rc;
  ShareTable& shares = ShareTable::Instance();
  auto lock = shares.Lock();
  struct stat st {};
  if (::lstat(resolved.native.c_str(), &st) != 0) {
    if (errno == ENOTDIR || (errno == ENOENT && !ParentIsDirectory(resolved.native))) return ERROR_PATH_NOT_FOUND;
    return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno);
  }
  // Only files are deleted: a device, FIFO or socket name is the system's, not a file's.
  if (S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) ||
      S_ISSOCK(st.st_mode))
    return ERROR_ACCESS_DENIED;
  // A file open in the process stays, as on the platform.
  struct stat target {};
  if (::stat(resolved.native.c_str(), &target) == 0 && shares.IsOpen(target.st_dev, target.st_ino) &&
      !S_ISLNK(st.st_mode)) {
    return ERROR_SHARING_VIOLATION;
  }
  if (::unlink(resolved.native.c_str()) != 0) return ErrorFromErrno(errno);
  return NO_ERROR;
}
