#include "drivemap.h"

#include <bseerr.h>
#include <os2lx.h>

#include "mounts.h"
#include "util.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace os2dos {
namespace {

constexpr ULONG kDiskC = 3;
constexpr ULONG kDiskD = 4;
constexpr ULONG kDiskH = 8;
constexpr const char* kMediaFolders[] = {"/media", "/run/media", "/mnt"};

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return NormalisePath(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return NormalisePath(pw->pw_dir);
  return {};
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ToBackslashes(std::string s) {
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

std::string NativeFromOs2Dir(const std::string& root, const std::string& dir) {
  if (dir.empty()) return root;
  std::string rest = dir;
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return root == "/" ? "/" + rest : root + "/" + rest;
}

// Mounted removable media, in mount order.
std::vector<std::string> RemovableMediaMounts() {
  std::vector<std::string> found;
  for (const MountEntry& m : ReadMounts()) {
    for (const char* base : kMediaFolders) {
      if (m.mountPoint != base && PathWithin(m.mountPoint, base)) {
        bool seen = false;
        for (const std::string& f : found) seen = seen || f == m.mountPoint;
        if (!seen) found.push_back(m.mountPoint);
      }
    }
  }
  return found;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written next to the target and renamed over it, so a reader never sees half a map.
bool WriteFileAtomically(const std::string& path, const std::string& text) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  // Create the configuration directories as needed.
  for (size_t pos = 1; pos <= slash; ++pos) {
    if (pos == slash || path[pos] == '/') ::mkdir(path.substr(0, pos).c_str(), 0700);
  }
  const std::string temp = path + ".tmp." + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) return false;
    out << text;
    out.flush();
    if (!out) {
      ::unlink(temp.c_str());
      return false;
    }
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

struct Drive {
  bool mapped = false;
  DriveConfig config;
  std::string currentDir;
};

class DriveMap {
 public:
  static DriveMap& Instance() {
    static DriveMap map;
    return map;
  }

  APIRET Reload() {
    std::lock_guard lock(mutex_);
    return LoadLocked();
  }

  APIRET Query(ULONG disk, DriveSnapshot* out) {
    std::lock_guard lock(mutex_);
    if (disk == 0) disk = current_;
    if (disk < 1 || disk > kDriveCount || !drives_[disk - 1].mapped) return ERROR_INVALID_DRIVE;
    if (out) {
      out->disk = disk;
      out->config = drives_[disk - 1].config;
      out->currentDir = drives_[disk - 1].currentDir;
    }
    return NO_ERROR;
  }

  ULONG Current() {
    std::lock_guard lock(mutex_);
    return current_;
  }

  ULONG LogicalBits() {
    std::lock_guard lock(mutex_);
    ULONG bits = 0;
    for (ULONG i = 0; i < kDriveCount; ++i) {
      if (drives_[i].mapped) bits |= 1u << i;
    }
    return bits;
  }

  APIRET SetCurrent(ULONG disk) {
    std::lock_guard lock(mutex_);
    if (disk < 1 || disk > kDriveCount || !drives_[disk - 1].mapped) return ERROR_INVALID_DRIVE;
    current_ = disk;
    FollowCurrentLocked();
    return NO_ERROR;
  }

  APIRET StoreDir(ULONG disk, const std::string& dir) {
    std::lock_guard lock(mutex_);
    if (disk == 0) disk = current_;
    if (disk < 1 || disk > kDriveCount || !drives_[disk - 1].mapped) return ERROR_INVALID_DRIVE;
    drives_[disk - 1].currentDir = dir;
    if (disk == current_) FollowCurrentLocked();
    return NO_ERROR;
  }

  bool ForNative(const std::string& native, ULONG* disk, std::string* rest) {
    std::lock_guard lock(mutex_);
    return ForNativeLocked(native, disk, rest);
  }

 private:
  DriveMap() { LoadLocked(); }

  bool ForNativeLocked(const std::string& native, ULONG* disk, std::string* rest) const {
    ULONG best = 0;
    size_t bestLength = 0;
    for (ULONG i = 0; i < kDriveCount; ++i) {
      const Drive& d = drives_[i];
      if (!d.mapped || !PathWithin(native, d.config.root)) continue;
      if (best == 0 || d.config.root.size() > bestLength) {
        best = i + 1;
        bestLength = d.config.root.size();
      }
    }
    if (best == 0) return false;
    const std::string& root = drives_[best - 1].config.root;
    std::string tail = native.substr(root == "/" ? 1 : root.size());
    if (!tail.empty() && tail[0] == '/') tail.erase(0, 1);
    *disk = best;
    *rest = ToBackslashes(tail);
    return true;
  }

  // The process's working directory follows the current drive's directory.
  void FollowCurrentLocked() const {
    const Drive& d = drives_[current_ - 1];
    if (!d.mapped) return;
    if (::chdir(NativeFromOs2Dir(d.config.root, d.currentDir).c_str()) != 0) {
      // A directory that vanished leaves the working directory where it was.
    }
  }

  APIRET LoadLocked() {
    std::vector<std::pair<ULONG, DriveConfig>> entries;
    APIRET rc = NO_ERROR;
    if (const char* override = std::getenv("OS2_DRIVEMAP"); override && *override) {
      // The override is read as it is: nothing is added to it and nothing written.
      if (std::optional<std::string> text = ReadFile(override)) {
        entries = ParseDriveMap(*text);
      } else {
        rc = ERROR_OPEN_FAILED;
      }
    } else {
      const std::string path = StoredDriveMapPath();
      std::optional<std::string> text = path.empty() ? std::nullopt : ReadFile(path);
      bool changed = !text.has_value();
      if (text) {
        entries = ParseDriveMap(*text);
      } else {
        entries.push_back({kDiskC, DriveConfig{"/", false, false, {}}});
        const std::string home = HomeDirectory();
        if (!home.empty() && home != "/" && IsDirectory(home)) {
          entries.push_back({kDiskH, DriveConfig{home, false, false, {}}});
        }
      }
      changed = AddNewMedia(&entries) || changed;
      if (changed && !path.empty()) WriteFileAtomically(path, FormatDriveMap(entries));
    }

    for (Drive& d : drives_) d = Drive{};
    for (auto& [disk, config] : entries) {
      drives_[disk - 1].mapped = true;
      drives_[disk - 1].config = std::move(config);
    }
    SetCurrentFromWorkingDirectoryLocked();
    return rc;
  }

  // Media mounted since the map was written take free letters from D: on and keep them.
  static bool AddNewMedia(std::vector<std::pair<ULONG, DriveConfig>>* entries) {
    bool changed = false;
    for (const std::string& mount : RemovableMediaMounts()) {
      bool known = false;
      for (const auto& e : *entries) known = known || e.second.root == mount;
      if (known) continue;
      for (ULONG disk = kDiskD; disk <= kDriveCount; ++disk) {
        bool used = false;
        for (const auto& e : *entries) used = used || e.first == disk;
        if (used) continue;
        entries->push_back({disk, DriveConfig{mount, true, false, {}}});
        changed = true;
        break;
      }
    }
    return changed;
  }

  void SetCurrentFromWorkingDirectoryLocked() {
    current_ = 0;
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) {
      ULONG disk = 0;
      std::string rest;
      if (ForNativeLocked(NormalisePath(buf), &disk, &rest)) {
        current_ = disk;
        drives_[disk - 1].currentDir = rest;
      }
    }
    if (current_ == 0) {
      // The working directory lies on no drive: take C:, else the first drive, at its root.
      current_ = drives_[kDiskC - 1].mapped ? kDiskC : 0;
      for (ULONG i = 0; current_ == 0 && i < kDriveCount; ++i) {
        if (drives_[i].mapped) current_ = i + 1;
      }
      if (current_ == 0) current_ = kDiskC;  // an empty map: every query answers "invalid drive"
    }
  }

  std::mutex mutex_;
  std::array<Drive, kDriveCount> drives_;
  ULONG current_ = kDiskC;
};

}  // namespace

std::vector<std::pair<ULONG, DriveConfig>> ParseDriveMap(std::string_view text) {
  std::vector<std::pair<ULONG, DriveConfig>> drives;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    // A '#' outside quotes starts a comment.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == '#' && !quoted) {
        line.erase(i);
        break;
      }
    }
    size_t pos = line.find_first_not_of(" \t\r");
    if (pos == std::string::npos) continue;
    if (pos + 1 >= line.size() || line[pos + 1] != ':') continue;
    const char letter = AsciiUpper(line[pos]);
    if (letter < 'A' || letter > 'Z') continue;
    pos = line.find_first_not_of(" \t\r", pos + 2);
    if (pos == std::string::npos) continue;
    DriveConfig config;
    if (line[pos] == '"') {
      const size_t close = line.find('"', pos + 1);
      if (close == std::string::npos) continue;
      config.root = line.substr(pos + 1, close - pos - 1);
      pos = close + 1;
    } else {
      const size_t end = line.find_first_of(" \t\r", pos);
      config.root = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      pos = end == std::string::npos ? line.size() : end;
    }
    if (config.root.empty() || config.root[0] != '/') continue;
    config.root = NormalisePath(config.root);
    std::istringstream options(line.substr(pos));
    std::string option;
    while (options >> option) {
      if (EqualsIgnoreCase(option, "removable")) {
        config.removable = true;
      } else if (EqualsIgnoreCase(option, "remote")) {
        config.remote = true;
      } else if (option.size() > 7 && EqualsIgnoreCase(option.substr(0, 7), "fstype=")) {
        config.fsType = option.substr(7);
      }
    }
    const ULONG disk = ULONG(letter - 'A' + 1);
    // A later line for the same letter replaces the earlier one.
    for (auto it = drives.begin(); it != drives.end();) {
      it = it->first == disk ? drives.erase(it) : it + 1;
    }
    drives.push_back({disk, std::move(config)});
  }
  return drives;
}

std::string FormatDriveMap(const std::vector<std::pair<ULONG, DriveConfig>>& drives) {
  std::string text =
      "# Drive map: one drive a line, \"X: /native/dir [removable] [remote] [fstype=NAME]\".\n"
      "# Quote a directory that holds blanks. Removable media found mounted later are added.\n";
  std::vector<std::pair<ULONG, DriveConfig>> sorted = drives;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [disk, config] : sorted) {
    text += char('A' + disk - 1);
    text += ": ";
    const bool quote = config.root.find_first_of(" \t#") != std::string::npos;
    text += quote ? "\"" + config.root + "\"" : config.root;
    if (config.removable) text += " removable";
    if (config.remote) text += " remote";
    if (!config.fsType.empty()) text += " fstype=" + config.fsType;
    text += "\n";
  }
  return text;
}

std::string StoredDriveMapPath() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else {
    const std::string home = HomeDirectory();
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/tarnvel/drives";
}

// A removable drive is there while its directory is a mount point or lies on a medium mounted
// under one of the media folders; the empty folder left behind after unmounting is not.
APIRET CheckDriveReady(const DriveConfig& config) {
  if (!IsDirectory(config.root)) return ERROR_NOT_READY;
  if (!config.removable || IsMountPoint(config.root)) return NO_ERROR;
  const std::optional<MountEntry> holder = MountHolding(config.root);
  for (const char* base : kMediaFolders) {
    if (holder && holder->mountPoint != base && PathWithin(holder->mountPoint, base)) return NO_ERROR;
  }
  return ERROR_NOT_READY;
}

APIRET QueryDrive(ULONG disk, DriveSnapshot* out) { return DriveMap::Instance().Query(disk, out); }

APIRET QueryReadyDrive(ULONG disk, DriveSnapshot* out) {
  DriveSnapshot snapshot;
  if (APIRET rc = DriveMap::Instance().Query(disk, &snapshot)) return rc;
  if (APIRET rc = CheckDriveReady(snapshot.config)) return rc;
  if (out) *out = std::move(snapshot);
  return NO_ERROR;
}

ULONG CurrentDisk() { return DriveMap::Instance().Current(); }
ULONG LogicalDriveBits() { return DriveMap::Instance().LogicalBits(); }
APIRET SetCurrentDisk(ULONG disk) { return DriveMap::Instance().SetCurrent(disk); }
APIRET StoreCurrentDir(ULONG disk, const std::string& dir) { return DriveMap::Instance().StoreDir(disk, dir); }

bool DriveForNative(const std::string& normalisedNative, ULONG* disk, std::string* rest) {
  return DriveMap::Instance().ForNative(normalisedNative, disk, rest);
}

APIRET ReloadDriveMap() { return DriveMap::Instance().Reload(); }

}  // namespace os2dos

APIRET APIENTRY LxReloadDriveMap(VOID) { return os2dos::ReloadDriveMap(); }

APIRET APIENTRY LxQueryDriveRoot(ULONG disknum, PSZ pszRoot, ULONG cbRoot) {
  os2dos::DriveSnapshot drive;
  if (APIRET rc = os2dos::QueryDrive(disknum, &drive)) return rc;
  if (!pszRoot) return ERROR_INVALID_PARAMETER;
  return os2dos::CopyOut(drive.config.root, pszRoot, cbRoot) ? NO_ERROR : ERROR_BUFFER_OVERFLOW;
}
