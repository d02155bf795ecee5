#include "mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace tarnvelcli {

namespace {

uint64_t PageSize() { return uint64_t(sysconf(_SC_PAGESIZE)); }

}  // namespace

SharedMapping::SharedMapping(int fd, uint64_t length) : fd_(fd), length_(length) {
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return;
  if (ftruncate(fd, off_t(length)) != 0) {
    munmap(p, length);
    return;
  }
  bytes_ = static_cast<unsigned char*>(p);
}

SharedMapping::~SharedMapping() {
  if (bytes_) munmap(bytes_, length_);
}

bool SharedMapping::populate(uint64_t offset, size_t length) const {
  const uint64_t page = PageSize();
  const uint64_t start = offset / page * page;
  return madvise(bytes_ + start, offset + length - start, MADV_POPULATE_WRITE) == 0;
}

void SharedMapping::release(uint64_t offset, size_t length) const {
  const uint64_t page = PageSize();
  const uint64_t start = offset / page * page;
  const uint64_t end = std::min(length_, (offset + length + page - 1) / page * page);
  madvise(bytes_ + start, end - start, MADV_DONTNEED);
  sync_file_range(fd_, off_t(offset), off_t(length), SYNC_FILE_RANGE_WRITE);
}

}  // namespace tarnvelcli
