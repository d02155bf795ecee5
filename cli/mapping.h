// The first bytes of a new output file, sized and mapped shared for writing by several threads
// at once: the in-place paths of both formats write their units straight into it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnvelcli {

class SharedMapping {
 public:
  // Sizes the file to length; mapped() is false where it cannot be mapped or sized.
  SharedMapping(int fd, uint64_t length);
  ~SharedMapping();
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  bool mapped() const { return bytes_ != nullptr; }
  unsigned char* at(uint64_t offset) const { return bytes_ + offset; }

  // Has the file's pages under a range before anything is stored there, so that a full file
  // system is an error of the caller's and not SIGBUS at the first store. False where they
  // cannot be had (or the kernel cannot say): the range then goes through ordinary writes.
  bool populate(uint64_t offset, size_t length) const;
  // The range's pages leave the process, dirty in the file where it has a disk, with
  // write-back started so that the final sync waits only for the last of them. A range need
  // not start on a page: the page it shares with its neighbour may be dropped by either, its
  // bytes stay in the file's pages.
  void release(uint64_t offset, size_t length) const;

 private:
  int fd_;
  uint64_t length_;
  unsigned char* bytes_ = nullptr;
};

}  // namespace tarnvelcli
