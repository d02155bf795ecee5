/*
 * Picks out removable media from the mount table by where they are mounted and fits them into the
 * drive list. RemovableMediaMounts feeds AddNewMedia, which edits the caller's entries in place.
 * CheckDriveReady judges one drive on its own, from its directory and the mount that holds it.
 */
#include "media.h"

#include <bseerr.h>

#include "mounts.h"
#include "util.h"

#include <algorithm>
#include <optional>

namespace os2dos {
namespace {

constexpr ULONG kDiskD = 4;
constexpr const char* kMediaFolders[] = {"/media", "/run/media", "/mnt"};

bool BelowMediaFolder(const std::string& mountPoint) {
  for (const char* base : kMediaFolders) {
    // A mount on the folder itself does not count: "/mnt/usb" passes, "/mnt" does not.
    if (mountPoint != base && PathWithin(mountPoint, base)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> RemovableMediaMounts() {
  std::vector<std::string> found;
  for (const MountEntry& m : ReadMounts()) {
    if (BelowMediaFolder(m.mountPoint) && std::find(found.begin(), found.end(), m.mountPoint) == found.end()) {
      found.push_back(m.mountPoint);
    }
  }
  return found;
}

bool AddNewMedia(DriveEntries* entries) {
  bool changed = false;
  for (const std::string& mount : RemovableMediaMounts()) {
    const auto known = [&](const auto& e) { return e.second.root == mount; };
    if (std::any_of(entries->begin(), entries->end(), known)) continue;
    // The lowest free number wins; with none left up to kDriveCount, the medium is skipped and
    // does not count as a change.
    for (ULONG disk = kDiskD; disk <= kDriveCount; ++disk) {
      const auto used = [disk](const auto& e) { return e.first == disk; };
      if (std::any_of(entries->begin(), entries->end(), used)) continue;
      entries->push_back({disk, DriveConfig{mount, true, false, {}}});
      changed = true;
      break;
    }
  }
  return changed;
}

APIRET CheckDriveReady(const DriveConfig& config) {
  if (!IsDirectory(config.root)) return ERROR_NOT_READY;
  if (!config.removable || IsMountPoint(config.root)) return NO_ERROR;
  const std::optional<MountEntry> holder = MountHolding(config.root);
  // The root may be a folder inside a medium, so the holding mount decides.
  return holder && BelowMediaFolder(holder->mountPoint) ? NO_ERROR : ERROR_NOT_READY;
}

}  // namespace os2dos
