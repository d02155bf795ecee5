// Share modes of open files. Within the process a table keyed by device and inode (so
// every name of a file reaches the same entry); across processes open-file-description
// locks for deny-read-write.
#pragma once

#include <os2def.h>

#include <sys/stat.h>

#include <memory>
#include <mutex>

namespace os2dos {

enum ShareBits : unsigned { kShareRead = 1, kShareWrite = 2 };

// One open's claim on a file; released when destroyed.
class ShareClaim {
 public:
  ~ShareClaim();
  ShareClaim(const ShareClaim&) = delete;
  ShareClaim& operator=(const ShareClaim&) = delete;

  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }

 private:
  friend class ShareTable;
  ShareClaim() = default;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  unsigned access_ = 0;  // ShareBits this open uses
  unsigned deny_ = 0;    // ShareBits this open denies to others
  int lockFd_ = -1;      // carries the cross-process locks
};

class ShareTable {
 public:
  static ShareTable& Instance();

  // Held across the whole of an open, so that the check and the claim are one step.
  std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mutex_); }

  // With Lock() held: claims fd (a regular file) for access, denying deny to others;
  // ERROR_SHARING_VIOLATION when an open here or in another process forbids it.
  APIRET Claim(int fd, const struct stat& st, unsigned access, unsigned deny, std::unique_ptr<ShareClaim>* out);

  // True when the file is open in the process.
  bool IsOpen(dev_t device, ino_t inode);

 private:
  friend class ShareClaim;
  void Release(ShareClaim* claim);

  // Recursive: a claim dropped while an open still holds the lock releases itself.
  std::recursive_mutex mutex_;
  struct Entry;
  std::unique_ptr<Entry> entries_;  // defined in the source
  ShareTable();
};

}  // namespace os2dos
