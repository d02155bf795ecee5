#include "files.h"

#include <fcntl.h>
#include <poll.h>
#include <sodium.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "failure.h"
#include "stop_request.h"

namespace tarnvelcli {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Pipes, sockets and terminals can block without end; waits on them watch for a stop.
bool Pollable(const struct stat& st) { return !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode); }

constexpr uint64_t kFlushEvery = 8u << 20;

std::string TemporaryName(const std::string& base) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x", unsigned(randombytes_random()));
  return "." + base + suffix + ".tmp";
}

void RefuseTerminal(int fd, const OutputPolicy& policy) {
  if (policy.refuse_terminal && isatty(fd))
    FailUsage("refusing to write encrypted data to a terminal (use -o FILE or a redirection)");
}

}  // namespace

Input::Input(const std::string& path, const StopRequest& stop) {
  if (path.empty() || path == "-") {
    name_ = "standard input";
  } else {
    name_ = path;
    fd_ = OpenStoppable(path, O_RDONLY | O_CLOEXEC | O_NOCTTY, stop);
    if (fd_ < 0) FailSystem("open", path, errno);
    owned_ = true;
  }
  if (fstat(fd_, &status_) != 0) FailSystem("read", name_, errno);
  if (S_ISDIR(status_.st_mode)) FailSystem("read", name_, EISDIR);
  if (S_ISREG(status_.st_mode)) posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

Input::~Input() {
  if (owned_) close(fd_);
}

std::optional<uint64_t> Input::size() const {
  if (!S_ISREG(status_.st_mode)) return std::nullopt;
  return uint64_t(status_.st_size);
}

size_t Input::read_full(unsigned char* buffer, size_t capacity, const StopRequest& stop) {
  const bool pollable = Pollable(status_);
  size_t filled = std::min(capacity, pending_.size());
  std::memcpy(buffer, pending_.data(), filled);
  pending_.erase(0, filled);
  while (filled < capacity) {
    if (stop.requested()) throw Interrupted();
    if (pollable) WaitReady(fd_, POLLIN, stop);
    ssize_t n = read(fd_, buffer + filled, capacity - filled);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      FailSystem("read", name_, errno);
    }
    if (n == 0) break;
    filled += size_t(n);
  }
  return filled;
}

size_t Input::read_at(unsigned char* buffer, size_t length, uint64_t offset) {
  size_t filled = 0;
  while (filled < length) {
    ssize_t n = pread(fd_, buffer + filled, length - filled, off_t(offset + filled));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EFAULT) break;  // the buffer's pages could not be had
      FailSystem("read", name_, errno);
    }
    if (n == 0) break;
    filled += size_t(n);
  }
  return filled;
}

void Input::seek(uint64_t offset) {
  if (lseek(fd_, off_t(offset), SEEK_SET) < 0) FailSystem("read", name_, errno);
}

Output::Output(const std::string& path, const Input& input, const OutputPolicy& policy, const StopRequest& stop) {
  struct stat st;
  if (path.empty() || path == "-") {
    name_ = "standard output";
    if (fstat(fd_, &st) != 0) FailSystem("write", name_, errno);
    if (SameFile(st, input.status())) FailUsage("standard output is the input file " + Quoted(input.name()));
    RefuseTerminal(fd_, policy);
    pollable_ = Pollable(st);
    return;
  }
  name_ = path;
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) FailSystem("open", path, errno);
    open_temporary(path, nullptr);
    return;
  }
  if (SameFile(st, input.status())) FailUsage(Quoted(path) + " is the input file: choose another output");
  if (S_ISDIR(st.st_mode)) FailSystem("write", path, EISDIR);
  if (S_ISREG(st.st_mode)) {
    if (!policy.force) FailUsage(Quoted(path) + " exists (use --force to replace it)");
    open_temporary(path, &st);
    return;
  }
  // A device, pipe or socket by name is written in place.
  fd_ = OpenStoppable(path, O_WRONLY | O_CLOEXEC | O_NOCTTY, stop);
  if (fd_ < 0) FailSystem("open", path, errno);
  owned_ = true;
  RefuseTerminal(fd_, policy);
  pollable_ = Pollable(st);
}

void Output::open_temporary(const std::string& path, const struct stat* existing) {
  std::string target = path;
  struct stat link;
  if (existing && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // Replacing through a symbolic link replaces the file it names and keeps the link.
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    if (!real) FailSystem("open", path, errno);
    target = real.get();
  }
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  final_base_ = slash == std::string::npos ? target : target.substr(slash + 1);
  if (final_base_.empty() || final_base_ == "." || final_base_ == "..") FailSystem("create", path, EISDIR);

  dir_fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) FailSystem("create", path, errno);
  replace_ = existing != nullptr;
  const mode_t mode = existing ? existing->st_mode & 07777 : 0666;

  fd_ = openat(dir_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd_ >= 0) {
    unnamed_ = true;
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // No unnamed files here: a hidden name beside the output, removed on every failure.
    do {
      temp_base_ = TemporaryName(final_base_);
      fd_ = openat(dir_fd_, temp_base_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
    } while (fd_ < 0 && errno == EEXIST);
    if (fd_ < 0) temp_base_.clear();
  }
  if (fd_ < 0) FailSystem("create", path, errno);
  owned_ = true;
  if (existing) fchmod(fd_, mode);  // the umask does not narrow a replaced file's mode
}

Output::~Output() {
  if (!committed_ && !temp_base_.empty()) unlinkat(dir_fd_, temp_base_.c_str(), 0);
  if (owned_) close(fd_);
  if (dir_fd_ >= 0) close(dir_fd_);
}

void Output::write_all(const unsigned char* data, size_t length, const StopRequest& stop) {
  while (length > 0) {
    if (stop.requested()) throw Interrupted();
    if (pollable_) WaitReady(fd_, POLLOUT, stop);
    ssize_t n = write(fd_, data, length);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      FailSystem("write", name_, errno);
    }
    data += n;
    length -= size_t(n);
    written_ += uint64_t(n);
  }
  // A file put in place must be on disk first: write-back starts as the bytes come, so the
  // final fsync waits only for the last of them.
  if (dir_fd_ >= 0 && written_ - flushed_ >= kFlushEvery) {
    sync_file_range(fd_, off_t(flushed_), off_t(written_ - flushed_), SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
}

int Output::fresh_file() const { return dir_fd_ >= 0 && written_ == 0 ? fd_ : -1; }

void Output::write_at(const unsigned char* data, size_t length, uint64_t offset) {
  while (length > 0) {
    ssize_t n = pwrite(fd_, data, length, off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailSystem("write", name_, errno);
    }
    data += n;
    length -= size_t(n);
    offset += uint64_t(n);
  }
}

void Output::continue_after(uint64_t length) {
  if (lseek(fd_, off_t(length), SEEK_SET) < 0) FailSystem("write", name_, errno);
  written_ = flushed_ = length;
}

void Output::link_into_place() {
  if (unnamed_) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    auto link_as = [&](const std::string& base) {
      if (linkat(AT_FDCWD, self.c_str(), dir_fd_, base.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
      if (errno != ENOENT) return errno;
      // No /proc: linking the descriptor itself needs CAP_DAC_READ_SEARCH.
      return linkat(fd_, "", dir_fd_, base.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    };
    if (!replace_) {
      // Linking fails when the name appeared meanwhile: nothing is replaced without --force.
      if (int err = link_as(final_base_)) FailSystem("create", name_, err);
      return;
    }
    int err;
    do {
      temp_base_ = TemporaryName(final_base_);
      err = link_as(temp_base_);
    } while (err == EEXIST);
    if (err) {
      temp_base_.clear();
      FailSystem("create", name_, err);
    }
  }
  unsigned flags = replace_ ? 0 : RENAME_NOREPLACE;
  if (renameat2(dir_fd_, temp_base_.c_str(), dir_fd_, final_base_.c_str(), flags) != 0)
    FailSystem(replace_ ? "replace" : "create", name_, errno);
  temp_base_.clear();
}

void Output::commit() {
  if (dir_fd_ < 0) return;
  if (fsync(fd_) != 0) FailSystem("write", name_, errno);
  link_into_place();
  committed_ = true;
  if (fsync(dir_fd_) != 0) FailSystem("write", name_, errno);
}

}  // namespace tarnvelcli
