#include "keylib_test_util.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace keylib_test {

namespace {

bool SetImmutable(const std::string& dir, bool on) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::string ListDir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

bool SameSettings(const SettingsRecord& a, const SettingsRecord& b) { return Describe(a) == Describe(b); }

std::string Describe(const SettingsRecord& r) {
  std::ostringstream s;
  s << "drive=" << std::string(r.drive, strnlen(r.drive, sizeof r.drive)) << " path=\""
    << std::string(r.path, strnlen(r.path, sizeof r.path)) << "\" extension=\""
    << std::string(r.extension, strnlen(r.extension, sizeof r.extension)) << "\" options=" << r.removeIncomplete
    << r.informOnCompletion << r.showProgress << r.saveWindowPosition << " pos=" << r.x << "," << r.y << ","
    << r.cx << "," << r.cy;
  return s.str();
}

bool MakeUnwritable(const std::string& dir) {
  ::chmod(dir.c_str(), 0555);
  if (::access(dir.c_str(), W_OK) != 0) return true;
  // Root passes every permission check; the immutable attribute stops it too.
  return SetImmutable(dir, true);
}

void MakeWritable(const std::string& dir) {
  SetImmutable(dir, false);
  ::chmod(dir.c_str(), 0755);
}

}  // namespace keylib_test
