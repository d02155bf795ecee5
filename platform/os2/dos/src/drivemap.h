// The drives: which Linux directory each drive letter stands for (read from the stored map),
// each drive's current directory, and the current drive.
#pragma once

#include <os2def.h>

#include "drivemaptext.h"

#include <string>

namespace os2dos {

// One drive as the map holds it, with its current directory: the native path below the
// drive's root ('/'-separated, no leading '/'), exactly as on disk. It may have no drive-letter
// form (a component holding '\' or ending in '.', or too long a name); it is still the one
// that relative names resolve in and that the process returns to.
struct DriveSnapshot {
  ULONG disk = 0;
  DriveConfig config;
  std::string currentBelowRoot;
};

// The native path of a directory given below a drive's root.
std::string NativeBelowRoot(const std::string& root, const std::string& belowRoot);

// Where the stored map lives: $XDG_CONFIG_HOME/tarnvel/drives or ~/.config/tarnvel/drives.
std::string StoredDriveMapPath();

// ERROR_INVALID_DRIVE unless disk (0 = current) is mapped.
APIRET QueryDrive(ULONG disk, DriveSnapshot* out);
// As QueryDrive, and ERROR_NOT_READY for a removable drive that is not mounted now or a
// drive whose directory is gone.
APIRET QueryReadyDrive(ULONG disk, DriveSnapshot* out);

ULONG CurrentDisk();
ULONG LogicalDriveBits();  // bit 0 = A
APIRET SetCurrentDisk(ULONG disk);
// Stores a drive's current directory (already verified, native below the root); the process
// follows the current drive's.
APIRET StoreCurrentDir(ULONG disk, const std::string& belowRoot);

// The drive whose root holds a native absolute path (the longest root wins) and the native
// rest below that root ('/'-separated, no leading '/'); false when no root holds it.
bool DriveForNative(const std::string& normalisedNative, ULONG* disk, std::string* rest);

APIRET ReloadDriveMap();

}  // namespace os2dos
