/*
 * Holds the process's drive table: the native directory behind each letter, each drive's current
 * directory, and the current drive. One DriveMap, built on first use, keeps it all behind a single
 * mutex, and the query and store functions further down forward to it. Loading reads the map named
 * by OS2_DRIVEMAP, or else the stored one, which it creates or extends as needed, and then derives
 * the current drive from the working directory. After that control runs the other way: changing
 * the current drive or its directory moves the working directory.
 */
#include "drivemap.h"

#include <bseerr.h>
#include <os2lx.h>

#include "atomicfile.h"
#include "media.h"
#include "mounts.h"
#include "util.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace os2dos {
namespace {

constexpr ULONG kDiskC = 3;
constexpr ULONG kDiskH = 8;

// A HOME that is unset or relative gives way to the user database. The result is empty when
// neither holds an absolute path, so callers test for that.
std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return NormalisePath(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return NormalisePath(pw->pw_dir);
  return {};
}

// chdir for a directory of any length: one the kernel refuses as too long is entered a
// component at a time, and the working directory moves only once it is reached.
bool EnterDirectory(const std::string& native) {
  if (::chdir(native.c_str()) == 0) return true;
  if (errno != ENAMETOOLONG) return false;
  // O_PATH asks for no read permission, so a directory that may only be searched can still be
  // passed through, as with chdir.
  int dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  size_t start = 1;
  while (dir >= 0 && start < native.size()) {
    size_t end = native.find('/', start);
    if (end == std::string::npos) end = native.size();
    // For "/a/b" this opens "a" (1 to 2), then "b" (3 to 4), and start 5 ends the loop. A failed
    // open leaves dir at -1, which ends it too, with the previous directory already closed.
    const int next = ::openat(dir, native.substr(start, end - start).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    dir = next;
    start = end + 1;
  }
  if (dir < 0) return false;
  const bool entered = ::fchdir(dir) == 0;
  ::close(dir);
  return entered;
}

// The working directory whatever its length (a buffer of PATH_MAX would not hold every one).
std::string WorkingDirectory() {
  // A null buffer of size 0 makes the C library allocate what the path needs. A failed call gives
  // null, which free accepts and which becomes an empty string.
  char* cwd = ::getcwd(nullptr, 0);
  std::string dir = cwd ? cwd : "";
  std::free(cwd);
  return dir;
}

// A file that cannot be opened gives nullopt and an empty one an empty string. LoadLocked builds
// the default map only for the first.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the configuration directories as needed, then replaces the map whole.
void StoreDriveMap(const std::string& path, const std::string& text) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  // For "/a/b/drives" this tries "/a" at 2 and "/a/b" at 4. mkdir simply fails for those that
  // exist, and a real failure shows up when the map cannot be written.
  for (size_t pos = 1; pos <= slash; ++pos) {
    if (pos == slash || path[pos] == '/') ::mkdir(path.substr(0, pos).c_str(), 0700);
  }
  // A map that cannot be stored is found again at the next start.
  ReplaceFile(path, text);
}

struct Drive {
  bool mapped = false;
  DriveConfig config;
  std::string currentBelowRoot;
};

// Methods ending in Locked expect mutex_ to be held. The public ones take it and never call each
// other, because a std::mutex must not be locked twice by one thread. Slot i of drives_ is drive i
// + 1.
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

  // Drive 0 means the current one. The caller gets a copy made under the lock, so a later reload
  // does not change it; out may be null when only the check matters.
  APIRET Query(ULONG disk, DriveSnapshot* out) {
    std::lock_guard lock(mutex_);
    if (disk == 0) disk = current_;
    if (disk < 1 || disk > kDriveCount || !drives_[disk - 1].mapped) return ERROR_INVALID_DRIVE;
    if (out) {
      out->disk = disk;
      out->config = drives_[disk - 1].config;
      out->currentBelowRoot = drives_[disk - 1].currentBelowRoot;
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

  // Unlike Query, this refuses 0. The drive becomes current even when its directory can no longer
  // be entered.
  APIRET SetCurrent(ULONG disk) {
    std::lock_guard lock(mutex_);
    if (disk < 1 || disk > kDriveCount || !drives_[disk - 1].mapped) return ERROR_INVALID_DRIVE;
    current_ = disk;
    FollowCurrentLocked();
    return NO_ERROR;
  }

  // The directory is kept for whichever mapped drive is named, but the process moves only when
  // that drive is the current one.
  APIRET StoreDir(ULONG disk, const std::string& belowRoot) {
    std::lock_guard lock(mutex_);
    if (disk == 0) disk = current_;
    if (disk < 1 || disk > kDriveCount || !drives_[disk - 1].mapped) return ERROR_INVALID_DRIVE;
    drives_[disk - 1].currentBelowRoot = belowRoot;
    if (disk == current_) FollowCurrentLocked();
    return NO_ERROR;
  }

  bool ForNative(const std::string& native, ULONG* disk, std::string* rest) {
    std::lock_guard lock(mutex_);
    return ForNativeLocked(native, disk, rest);
  }

 private:
  // Takes no lock: other threads wait for the static in Instance to be initialised before they can
  // reach the object.
  DriveMap() { LoadLocked(); }

  bool ForNativeLocked(const std::string& native, ULONG* disk, std::string* rest) const {
    ULONG best = 0;
    size_t bestLength = 0;
    for (ULONG i = 0; i < kDriveCount; ++i) {
      const Drive& d = drives_[i];
      if (!d.mapped || !PathWithin(native, d.config.root)) continue;
      // The longest root wins: with C: at "/" and H: at "/home/u", "/home/u/x" gives H: and the
      // rest "x". Of two drives with the same root, the lower letter is taken.
      if (best == 0 || d.config.root.size() > bestLength) {
        best = i + 1;
        bestLength = d.config.root.size();
      }
    }
    if (best == 0) return false;
    const std::string& root = drives_[best - 1].config.root;
    // The root "/" is itself the separator, so one character is cut. After a longer root the rest
    // still starts with '/', removed next, or is empty when native is the root itself.
    std::string tail = native.substr(root == "/" ? 1 : root.size());
    if (!tail.empty() && tail[0] == '/') tail.erase(0, 1);
    *disk = best;
    *rest = std::move(tail);
    return true;
  }

  // The process's working directory follows the current drive's directory.
  void FollowCurrentLocked() const {
    const Drive& d = drives_[current_ - 1];
    if (!d.mapped) return;
    if (!EnterDirectory(NativeBelowRoot(d.config.root, d.currentBelowRoot))) {
      // A directory that vanished leaves the working directory where it was.
    }
  }

  APIRET LoadLocked() {
    DriveEntries entries;
    APIRET rc = NO_ERROR;
    if (const char* override = std::getenv("OS2_DRIVEMAP"); override && *override) {
      // The override is read as it is: nothing is added to it and nothing written.
      if (std::optional<std::string> text = ReadFile(override)) {
        entries = ParseDriveMap(*text);
      } else {
        // Loading goes on with no entries, so an unreadable override leaves every drive unmapped
        // rather than keeping the former map.
        rc = ERROR_OPEN_FAILED;
      }
    } else {
      const std::string path = StoredDriveMapPath();
      std::optional<std::string> text = path.empty() ? std::nullopt : ReadFile(path);
      // A map that could not be read must be written once. One that was read is written again only
      // when new media are added.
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
      // The call stands first so that it runs even when changed is already true; the other way
      // round, || would skip it and a new map would lack the media.
      changed = AddNewMedia(&entries) || changed;
      if (changed && !path.empty()) StoreDriveMap(path, FormatDriveMap(entries));
    }

    // Clearing every slot also drops the current directories, so after a reload only the drive
    // holding the working directory can have one other than its root.
    for (Drive& d : drives_) d = Drive{};
    for (auto& [disk, config] : entries) {
      // Relies on drive numbers from 1 to kDriveCount, which is what ParseDriveMap yields.
      drives_[disk - 1].mapped = true;
      drives_[disk - 1].config = std::move(config);
    }
    SetCurrentFromWorkingDirectoryLocked();
    return rc;
  }

  void SetCurrentFromWorkingDirectoryLocked() {
    current_ = 0;
    if (const std::string cwd = WorkingDirectory(); !cwd.empty()) {
      ULONG disk = 0;
      std::string rest;
      if (ForNativeLocked(NormalisePath(cwd), &disk, &rest)) {
        current_ = disk;
        drives_[disk - 1].currentBelowRoot = std::move(rest);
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

// The root "/" gets no second separator: "/" and "etc" give "/etc", "/home/u" and "x" give
// "/home/u/x".
std::string NativeBelowRoot(const std::string& root, const std::string& belowRoot) {
  if (belowRoot.empty()) return root;
  return root == "/" ? "/" + belowRoot : root + "/" + belowRoot;
}

// A relative XDG_CONFIG_HOME is ignored. An empty result means there is no place for the map;
// LoadLocked then works from defaults and stores nothing.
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

APIRET QueryDrive(ULONG disk, DriveSnapshot* out) { return DriveMap::Instance().Query(disk, out); }

APIRET QueryReadyDrive(ULONG disk, DriveSnapshot* out) {
  // Working on a local copy lets the readiness check run without the map's lock, and leaves out
  // untouched on failure.
  DriveSnapshot snapshot;
  if (APIRET rc = DriveMap::Instance().Query(disk, &snapshot)) return rc;
  if (APIRET rc = CheckDriveReady(snapshot.config)) return rc;
  if (out) *out = std::move(snapshot);
  return NO_ERROR;
}

ULONG CurrentDisk() { return DriveMap::Instance().Current(); }
ULONG LogicalDriveBits() { return DriveMap::Instance().LogicalBits(); }
APIRET SetCurrentDisk(ULONG disk) { return DriveMap::Instance().SetCurrent(disk); }
APIRET StoreCurrentDir(ULONG disk, const std::string& belowRoot) {
  return DriveMap::Instance().StoreDir(disk, belowRoot);
}

bool DriveForNative(const std::string& normalisedNative, ULONG* disk, std::string* rest) {
  return DriveMap::Instance().ForNative(normalisedNative, disk, rest);
}

APIRET ReloadDriveMap() { return DriveMap::Instance().Reload(); }

}  // namespace os2dos

APIRET APIENTRY LxReloadDriveMap(VOID) { return os2dos::ReloadDriveMap(); }

APIRET APIENTRY LxQueryDriveRoot(ULONG disknum, PSZ pszRoot, ULONG cbRoot) {
  os2dos::DriveSnapshot drive;
  // The drive is checked before the buffer, so an unmapped drive gives ERROR_INVALID_DRIVE even
  // when pszRoot is null.
  if (APIRET rc = os2dos::QueryDrive(disknum, &drive)) return rc;
  if (!pszRoot) return ERROR_INVALID_PARAMETER;
  return os2dos::CopyOut(drive.config.root, pszRoot, cbRoot) ? NO_ERROR : ERROR_BUFFER_OVERFLOW;
}
