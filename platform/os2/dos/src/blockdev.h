// What sysfs says of the device under a drive, without opening the device.
#pragma once

#include <os2def.h>

#include "drivemap.h"

namespace os2dos {

struct DeviceFacts {
  BYTE deviceType = 0;       // DEVTYPE_*
  USHORT attributes = 0;     // DEVATTR_*
  USHORT bytesPerSector = 512;
  ULONGLONG sectors = 0;     // of the partition or device, 0 when unknown
};

DeviceFacts DeviceFactsFor(const DriveConfig& drive);

}  // namespace os2dos
