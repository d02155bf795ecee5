// A FUSE file system that forwards every call to a backing folder, as network and removable
// file systems behave for tarnvel-cli: no unnamed files (O_TMPFILE), so temporaries need names.
//
//   passthroughfs BACKING MOUNTPOINT     (stays in the foreground until unmounted or killed)
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

namespace {

int root = -1;  // the backing folder

std::string Relative(const char* path) { return path[1] ? path + 1 : "."; }

int Result(int rc) { return rc < 0 ? -errno : rc; }

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
  return Result(fi ? fstat(int(fi->fh), st) : fstatat(root, Relative(path).c_str(), st, AT_SYMLINK_NOFOLLOW));
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  const int fd = openat(root, Relative(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return -errno;
  }
  while (const dirent* e = readdir(dir)) fill(buf, e->d_name, nullptr, 0, fuse_fill_dir_flags(0));
  closedir(dir);
  return 0;
}

int Open(const char* path, fuse_file_info* fi) {
  const int fd = openat(root, Relative(path).c_str(), fi->flags | O_CLOEXEC);
  if (fd < 0) return -errno;
  fi->fh = uint64_t(fd);
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  const int fd = openat(root, Relative(path).c_str(), fi->flags | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return -errno;
  fi->fh = uint64_t(fd);
  return 0;
}

int Read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  return Result(int(pread(int(fi->fh), buf, size, offset)));
}

int Write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  return Result(int(pwrite(int(fi->fh), buf, size, offset)));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
  if (fi) return Result(ftruncate(int(fi->fh), size));
  const int fd = openat(root, Relative(path).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  const int rc = Result(ftruncate(fd, size));
  close(fd);
  return rc;
}

int Release(const char*, fuse_file_info* fi) { return Result(close(int(fi->fh))); }
int Fsync(const char*, int, fuse_file_info* fi) { return Result(fsync(int(fi->fh))); }
int Unlink(const char* path) { return Result(unlinkat(root, Relative(path).c_str(), 0)); }
int Mkdir(const char* path, mode_t mode) { return Result(mkdirat(root, Relative(path).c_str(), mode)); }
int Rmdir(const char* path) { return Result(unlinkat(root, Relative(path).c_str(), AT_REMOVEDIR)); }

int Rename(const char* from, const char* to, unsigned flags) {
  return Result(renameat2(root, Relative(from).c_str(), root, Relative(to).c_str(), flags));
}

int Link(const char* from, const char* to) {
  return Result(linkat(root, Relative(from).c_str(), root, Relative(to).c_str(), 0));
}

int Chmod(const char* path, mode_t mode, fuse_file_info* fi) {
  return Result(fi ? fchmod(int(fi->fh), mode) : fchmodat(root, Relative(path).c_str(), mode, 0));
}

int Utimens(const char* path, const timespec tv[2], fuse_file_info* fi) {
  return Result(fi ? futimens(int(fi->fh), tv) : utimensat(root, Relative(path).c_str(), tv, AT_SYMLINK_NOFOLLOW));
}

int StatFs(const char*, struct statvfs* st) { return Result(fstatvfs(root, st)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: passthroughfs BACKING MOUNTPOINT\n");
    return 2;
  }
  root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    perror(argv[1]);
    return 1;
  }
  fuse_operations ops{};
  ops.getattr = GetAttr;
  ops.readdir = ReadDir;
  ops.open = Open;
  ops.create = Create;
  ops.read = Read;
  ops.write = Write;
  ops.truncate = Truncate;
  ops.release = Release;
  ops.fsync = Fsync;
  ops.unlink = Unlink;
  ops.mkdir = Mkdir;
  ops.rmdir = Rmdir;
  ops.rename = Rename;
  ops.link = Link;
  ops.chmod = Chmod;
  ops.utimens = Utimens;
  ops.statfs = StatFs;
  char* args[] = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-omax_threads=16"), argv[2], nullptr};
  return fuse_main(4, args, &ops, nullptr);
}
