// Removable media: which are mounted now, and whether a removable drive's medium is there.
#pragma once

#include <os2def.h>

#include "drivemaptext.h"

#include <string>
#include <vector>

namespace os2dos {

// Mount points of removable media under the media folders, in mount order.
std::vector<std::string> RemovableMediaMounts();

// Media mounted since the map was written take free letters from D: on; true when any did.
bool AddNewMedia(DriveEntries* entries);

// ERROR_NOT_READY for a drive whose directory is gone, or a removable drive whose medium is
// not mounted now (the empty folder left behind after unmounting is not the drive).
APIRET CheckDriveReady(const DriveConfig& config);

}  // namespace os2dos
