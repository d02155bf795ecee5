#include "sharetable.h"

#include <bseerr.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace os2dos {
namespace {

// Two bytes far beyond any real data carry the cross-process state. Every open holds a
// read lock on the presence byte; a deny-read-write open also on the exclusive byte.
// A lock test for writing on a byte shows whether another open holds it; read locks are
// all that a file opened only for reading can take.
constexpr off_t kPresenceByte = 0x7ffffffffffffff0;
constexpr off_t kExclusiveByte = 0x7ffffffffffffff1;

bool TakeReadLock(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when an open file description other than fd's holds a lock on the byte.
bool OthersHold(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// A descriptor that can hold read locks: a duplicate of fd when it was opened for reading,
// else the same file opened again for reading; -1 when neither is possible.
int LockDescriptor(int fd, unsigned access) {
  if (access & kShareRead) return ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

}  // namespace

struct ShareTable::Entry {
  std::vector<ShareClaim*> claims;
};

ShareTable::ShareTable() : entries_(std::make_unique<Entry>()) {}

ShareTable& ShareTable::Instance() {
  static ShareTable table;
  return table;
}

APIRET ShareTable::Claim(int fd, const struct stat& st, unsigned access, unsigned deny,
                         std::unique_ptr<ShareClaim>* out) {
  for (const ShareClaim* other : entries_->claims) {
    if (other->device_ != st.st_dev || other->inode_ != st.st_ino) continue;
    if ((access & other->deny_) || (other->access_ & deny)) return ERROR_SHARING_VIOLATION;
  }

  int lockFd = LockDescriptor(fd, access);
  const bool exclusive = deny == (kShareRead | kShareWrite);
  if (lockFd >= 0) {
    // Claim first, then look: of two racing exclusive opens neither can miss the other.
    const bool locked =
        TakeReadLock(lockFd, kPresenceByte) && (!exclusive || TakeReadLock(lockFd, kExclusiveByte));
    if (!locked) {
      // The file system keeps no such locks: only the process's own table applies.
      ::close(lockFd);
      lockFd = -1;
    } else if (OthersHold(lockFd, kExclusiveByte) || (exclusive && OthersHold(lockFd, kPresenceByte))) {
      ::close(lockFd);
      return ERROR_SHARING_VIOLATION;
    }
  }
  std::unique_ptr<ShareClaim> claim(new ShareClaim);
  claim->device_ = st.st_dev;
  claim->inode_ = st.st_ino;
  claim->access_ = access;
  claim->deny_ = deny;
  claim->lockFd_ = lockFd;
  entries_->claims.push_back(claim.get());
  *out = std::move(claim);
  return NO_ERROR;
}

bool ShareTable::IsOpen(dev_t device, ino_t inode) {
  std::lock_guard lock(mutex_);
  for (const ShareClaim* c : entries_->claims) {
    if (c->device_ == device && c->inode_ == inode) return true;
  }
  return false;
}

void ShareTable::Release(ShareClaim* claim) {
  std::lock_guard lock(mutex_);
  if (claim->lockFd_ >= 0) ::close(claim->lockFd_);
  auto& claims = entries_->claims;
  for (auto it = claims.begin(); it != claims.end(); ++it) {
    if (*it == claim) {
      claims.erase(it);
      break;
    }
  }
}

ShareClaim::~ShareClaim() { ShareTable::Instance().Release(this); }

}  // namespace os2dos
