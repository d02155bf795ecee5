#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <sodium.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "failure.h"
#include "stop_request.h"

namespace tarnvelcli {

namespace {

// Device and inode identify a file whatever path led to it. Only regular files count, so one
// terminal or /dev/null may serve as both ends.
bool SameFile(const struct stat& a, const struct stat& b) {
  return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Pipes, sockets and terminals can block without end; waits on them watch for a stop.
bool Pollable(const struct stat& st) { return !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode); }

constexpr uint64_t kFlushEvery = 8u << 20;

// ".NAME.tarnvel-cli-PID-XXXXXXXX.tmp": hidden, recognisable, and telling whose it is. A long
// NAME is cut (at a character's start) so that the whole fits a directory entry.
constexpr std::string_view kTemporaryTag = ".tarnvel-cli-";
constexpr std::string_view kTemporaryEnd = ".tmp";

std::string TemporaryName(const std::string& base) {
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%ld-%08x", long(getpid()), unsigned(randombytes_random()));
  const size_t room = NAME_MAX - 1 - kTemporaryTag.size() - std::strlen(suffix) - kTemporaryEnd.size();
  size_t keep = std::min(base.size(), room);
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xc0) == 0x80) --keep;
  return "." + base.substr(0, keep) + std::string(kTemporaryTag) + suffix + std::string(kTemporaryEnd);
}

// The writer's pid when name is one of our temporaries.
std::optional<long> TemporaryWriter(std::string_view name) {
  if (name.size() < 2 || name[0] != '.' || name.size() <= kTemporaryEnd.size() ||
      name.substr(name.size() - kTemporaryEnd.size()) != kTemporaryEnd)
    return std::nullopt;
  name.remove_suffix(kTemporaryEnd.size());
  if (name.size() < 9 || name[name.size() - 9] != '-' ||
      name.substr(name.size() - 8).find_first_not_of("0123456789abcdef") != std::string_view::npos)
    return std::nullopt;
  name.remove_suffix(9);
  const size_t tag = name.rfind(kTemporaryTag);
  if (tag == std::string_view::npos) return std::nullopt;
  const std::string_view digits = name.substr(tag + kTemporaryTag.size());
  long pid = 0;
  const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (err != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  return pid;
}

// Temporaries whose writer has ended (killed, or on a power loss) are removed by the next
// output into their directory.
void RemoveStaleTemporaries(int dir_fd) {
  const int scan_fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scan_fd < 0) return;
  DIR* dir = fdopendir(scan_fd);
  if (!dir) {
    close(scan_fd);
    return;
  }
  while (const dirent* e = readdir(dir)) {
    const auto pid = TemporaryWriter(e->d_name);
    if (!pid || *pid == long(getpid())) continue;
    if (kill(pid_t(*pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      unlinkat(dir_fd, e->d_name, 0);
  }
  closedir(dir);
}

// A file system with renameat2 but not its flag (NFS) gives the name with a link.
int RenameNoReplace(int dir_fd, const std::string& from, const std::string& to) {
  if (renameat2(dir_fd, from.c_str(), dir_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return errno;
  if (linkat(dir_fd, from.c_str(), dir_fd, to.c_str(), 0) != 0) return errno;
  unlinkat(dir_fd, from.c_str(), 0);
  return 0;
}

// Proc and sys files tell a size that is not what a read gives.
bool SizeIsMeaningful(int fd, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return false;
  struct statfs fs;
  return fstatfs(fd, &fs) != 0 || (fs.f_type != PROC_SUPER_MAGIC && fs.f_type != SYSFS_MAGIC);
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
  if (SizeIsMeaningful(fd_, status_)) {
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    start_ = at > 0 ? uint64_t(at) : 0;
    size_ = uint64_t(status_.st_size) - std::min(uint64_t(status_.st_size), start_);
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
}

void FailChanged(const Input& input) { Fail("cannot read " + Quoted(input.name()) + ": the file changed while it was read"); }

Input::~Input() {
  if (owned_) close(fd_);
}

size_t Input::read_up_to(unsigned char* buffer, size_t length, const StopRequest& stop) {
  const bool pollable = Pollable(status_);
  size_t filled = std::min(length, pending_.size());
  std::memcpy(buffer, pending_.data(), filled);
  pending_.erase(0, filled);
  while (filled < length) {
    if (stop.requested()) throw Interrupted();
    if (pollable) WaitReady(fd_, POLLIN, stop);
    ssize_t n = read(fd_, buffer + filled, length - filled);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      FailSystem("read", name_, errno);
    }
    if (n == 0) break;
    filled += size_t(n);
  }
  return filled;
}

size_t Input::read_full(unsigned char* buffer, size_t capacity, const StopRequest& stop) {
  if (!size_) return read_up_to(buffer, capacity, stop);
  const size_t wanted = size_t(std::min<uint64_t>(capacity, *size_ - std::min(*size_, position_)));
  const size_t filled = read_up_to(buffer, wanted, stop);
  position_ += filled;
  if (filled < wanted) FailChanged(*this);
  // At the size taken at the start nothing may follow: one byte more says the file grew.
  if (wanted < capacity && read_up_to(buffer + filled, 1, stop) != 0) FailChanged(*this);
  return filled;
}

size_t Input::read_at(unsigned char* buffer, size_t length, uint64_t offset) {
  size_t filled = 0;
  while (filled < length) {
    ssize_t n = pread(fd_, buffer + filled, length - filled, off_t(start_ + offset + filled));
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
  if (lseek(fd_, off_t(start_ + offset), SEEK_SET) < 0) FailSystem("read", name_, errno);
  position_ = offset;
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
  RemoveStaleTemporaries(dir_fd_);
  replace_ = existing != nullptr;
  const mode_t mode = existing ? existing->st_mode & 07777 : 0666;

  fd_ = openat(dir_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd_ >= 0) {
    unnamed_ = true;
  } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    // No unnamed files here: a hidden name beside the output, removed on every failure and,
    // after a kill, by the next run.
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
  // An unnamed file needs no unlink, as it vanishes with its last descriptor.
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
      // A write can be interrupted or find a non-blocking descriptor full; data and length have
      // not moved, so the same bytes are tried again.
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
    // This starts the write-back without waiting for it to finish. With calls of 5 MiB, the second
    // brings the total to 10 MiB and starts all ten.
    sync_file_range(fd_, off_t(flushed_), off_t(written_ - flushed_), SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
}

int Output::fresh_file() const { return dir_fd_ >= 0 && written_ == 0 ? fd_ : -1; }

// Leaves the file position and written_ as they are, so threads can share it; continue_after()
// must set both before write_all() goes on.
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
  // flushed_ moves too, or the next write_all() would start write-back again from the beginning.
  written_ = flushed_ = length;
}

// Gives the unnamed file a temporary name, so that it can be closed before it takes its own.
void Output::name_unnamed() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  int err;
  do {
    temp_base_ = TemporaryName(final_base_);
    err = 0;
    if (linkat(AT_FDCWD, self.c_str(), dir_fd_, temp_base_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
    err = errno;
    // No /proc: linking the descriptor itself needs CAP_DAC_READ_SEARCH.
    if (err == ENOENT) err = linkat(fd_, "", dir_fd_, temp_base_.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
  } while (err == EEXIST);
  if (err) {
    temp_base_.clear();
    FailSystem("create", name_, err);
  }
  unnamed_ = false;
}

void Output::commit() {
  if (dir_fd_ < 0) {
    // A pipe, device or standard output: a write error delayed until the close shows there. A
    // copy of standard output is closed, so that descriptor 1 stays taken.
    const int fd = owned_ ? fd_ : dup(fd_);
    owned_ = false;
    if (fd >= 0 && close(fd) != 0 && errno != EINTR) FailSystem("write", name_, errno);
    return;
  }
  if (fsync(fd_) != 0) FailSystem("write", name_, errno);
  if (unnamed_) name_unnamed();
  owned_ = false;
  if (close(fd_) != 0 && errno != EINTR) FailSystem("write", name_, errno);
  // Without --force nothing is replaced, even a file that appeared meanwhile.
  if (replace_) {
    if (renameat(dir_fd_, temp_base_.c_str(), dir_fd_, final_base_.c_str()) != 0) FailSystem("replace", name_, errno);
  } else if (int err = RenameNoReplace(dir_fd_, temp_base_, final_base_)) {
    FailSystem("create", name_, err);
  }
  temp_base_.clear();
  committed_ = true;
  if (fsync(dir_fd_) != 0) FailSystem("write", name_, errno);
}

}  // namespace tarnvelcli
