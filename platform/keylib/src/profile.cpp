#include "profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace keylib {

namespace {

constexpr const char* kSection = "[Tarnvel]";
constexpr const char* kDefaultExtension = "TNV";
constexpr LONG kDefaultX = 80, kDefaultY = 80, kDefaultCx = 560, kDefaultCy = 360;

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

APIRET RcFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
  }
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

bool HasControlChar(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// A text field fits its buffer with the terminating zero, and holds no control character.
bool CopyText(std::string_view value, char* field, size_t size) {
  if (value.size() >= size || HasControlChar(value)) return false;
  std::memcpy(field, value.data(), value.size());
  std::memset(field + value.size(), 0, size - value.size());
  return true;
}

bool ParseDrive(std::string_view value, SettingsRecord* r) {
  value = Trim(value);
  if (value.size() != 1) return false;
  char c = value[0];
  if (c >= 'a' && c <= 'z') c = char(c - 32);
  if (c < 'A' || c > 'Z') return false;
  r->drive[0] = c;
  r->drive[1] = 0;
  return true;
}

bool ParseExtension(std::string_view value, SettingsRecord* r) {
  // It becomes part of file names: nothing that would change a name's directory or type.
  if (value.find_first_of(".\\/:*?\"<>|") != std::string_view::npos) return false;
  return CopyText(value, r->extension, sizeof r->extension);
}

bool ParseNumber(std::string_view value, LONG min, LONG max, LONG* out) {
  value = Trim(value);
  long long v = 0;
  const char* first = value.data();
  const char* last = first + value.size();
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last || first == last || v < min || v > max) return false;
  *out = LONG(v);
  return true;
}

void ParseField(std::string_view name, std::string_view value, SettingsRecord* r) {
  if (name == "drive") ParseDrive(value, r);
  else if (name == "path") CopyText(value, r->path, sizeof r->path);
  else if (name == "extension") ParseExtension(value, r);
  else if (name == "removeIncomplete") ParseNumber(value, 0, 1, &r->removeIncomplete);
  else if (name == "informOnCompletion") ParseNumber(value, 0, 1, &r->informOnCompletion);
  else if (name == "showProgress") ParseNumber(value, 0, 1, &r->showProgress);
  else if (name == "saveWindowPosition") ParseNumber(value, 0, 1, &r->saveWindowPosition);
  else if (name == "x") ParseNumber(value, kCoordinateMin, kCoordinateMax, &r->x);
  else if (name == "y") ParseNumber(value, kCoordinateMin, kCoordinateMax, &r->y);
  else if (name == "cx") ParseNumber(value, kSizeMin, kSizeMax, &r->cx);
  else if (name == "cy") ParseNumber(value, kSizeMin, kSizeMax, &r->cy);
}

// The drive and directory of the home directory, in the drive layer's terms.
void DefaultDirectory(SettingsRecord* r) {
  r->drive[0] = 'C';
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return;
  char os2[CCHMAXPATH];
  if (LxPathFromNative(home, os2, sizeof os2) != NO_ERROR) return;
  std::string_view name(os2);
  if (name.size() < 2 || name[1] != ':' || name[0] < 'A' || name[0] > 'Z') return;
  std::string_view dir = name.substr(2);
  if (!dir.empty() && dir.back() == '\\') dir.remove_suffix(1);  // the root is the empty path
  if (!CopyText(dir, r->path, sizeof r->path)) return;
  r->drive[0] = name[0];
}

void AppendLine(std::string* out, const char* name, std::string_view value) {
  out->append(name).append("=").append(value).append("\n");
}

void AppendLine(std::string* out, const char* name, LONG value) { AppendLine(out, name, std::to_string(value)); }

std::string_view Bounded(const char* field, size_t size) { return {field, strnlen(field, size - 1)}; }

// The file a store replaces. Only a regular file this user may read and write is replaced;
// a symbolic link is followed only when the user owns both the link and its target (the rule
// of the kernel's protected symlinks), otherwise the link and what it names stay as they are.
APIRET ProfileTarget(const char* name, std::string* target) {
  ULONG use = LXFILE_ABSENT;
  if (APIRET rc = LxQueryFileUse(name, &use)) return rc;
  if (use != LXFILE_ABSENT && use != LXFILE_USABLE) return ERROR_ACCESS_DENIED;
  *target = name;
  char* real = use == LXFILE_USABLE ? ::realpath(name, nullptr) : nullptr;
  if (real) *target = real;
  std::free(real);
  return NO_ERROR;
}

}  // namespace

void DefaultSettings(SettingsRecord* r) {
  std::memset(r, 0, sizeof *r);
  DefaultDirectory(r);
  std::memcpy(r->extension, kDefaultExtension, 4);
  r->removeIncomplete = 0;
  r->informOnCompletion = 1;
  r->showProgress = 0;
  r->saveWindowPosition = 1;
  r->x = kDefaultX;
  r->y = kDefaultY;
  r->cx = kDefaultCx;
  r->cy = kDefaultCy;
}

std::string FormatProfile(const SettingsRecord& r) {
  std::string out;
  out.append(kSection).append("\n");
  AppendLine(&out, "drive", Bounded(r.drive, sizeof r.drive));
  AppendLine(&out, "path", Bounded(r.path, sizeof r.path));
  AppendLine(&out, "extension", Bounded(r.extension, sizeof r.extension));
  AppendLine(&out, "removeIncomplete", r.removeIncomplete);
  AppendLine(&out, "informOnCompletion", r.informOnCompletion);
  AppendLine(&out, "showProgress", r.showProgress);
  AppendLine(&out, "saveWindowPosition", r.saveWindowPosition);
  AppendLine(&out, "x", r.x);
  AppendLine(&out, "y", r.y);
  AppendLine(&out, "cx", r.cx);
  AppendLine(&out, "cy", r.cy);
  return out;
}

void ParseProfile(std::string_view text, SettingsRecord* r) {
  DefaultSettings(r);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool inSection = false;
  // Every line the library writes ends in a newline; a last line without one was cut short.
  for (size_t eol; (eol = text.find('\n')) != std::string_view::npos;) {
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view trimmed = Trim(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
      inSection = EqualsIgnoringCase(trimmed, kSection);
      continue;
    }
    size_t eq = line.find('=');
    if (!inSection || eq == std::string_view::npos) continue;
    // Values are taken as written: a path may begin or end with a blank.
    ParseField(Trim(line.substr(0, eq)), line.substr(eq + 1), r);
  }
}

APIRET ReadProfile(const char* name, SettingsRecord* r) {
  DefaultSettings(r);
  // Non-blocking, so that a FIFO in the profile's place cannot hang the start.
  Fd fd(::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return RcFromErrno(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return RcFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;

  std::string text(kProfileReadLimit, '\0');
  size_t got = 0;
  while (got < text.size()) {
    ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return RcFromErrno(errno);
    if (n == 0) break;
    got += size_t(n);
  }
  text.resize(got);  // a line cut at the limit has no newline and is ignored
  ParseProfile(text, r);
  return NO_ERROR;
}

APIRET WriteProfile(const char* name, const SettingsRecord& record) {
  std::string target;
  if (APIRET rc = ProfileTarget(name, &target)) return rc;
  const std::string text = FormatProfile(record);
  return LxReplaceFile(target.c_str(), text.data(), ULONG(text.size()));
}

}  // namespace keylib
