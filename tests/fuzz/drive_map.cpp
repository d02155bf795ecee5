// The drive map: any text gives drives with absolute roots, and the map written from them reads
// back as the same drives, so no root's bytes can add, drop or change a drive.
#include <string_view>

#include "drivemaptext.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const os2dos::DriveEntries read = os2dos::ParseDriveMap(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [disk, config] : read) {
    FUZZ_CHECK(disk >= 1 && disk <= os2dos::kDriveCount);
    FUZZ_CHECK(!config.root.empty() && config.root[0] == '/');
  }
  const os2dos::DriveEntries back = os2dos::ParseDriveMap(os2dos::FormatDriveMap(read));
  FUZZ_CHECK(back.size() == read.size());
  for (const auto& [disk, config] : read) {
    bool found = false;
    for (const auto& [otherDisk, other] : back) {
      if (otherDisk != disk) continue;
      found = true;
      FUZZ_CHECK(other.root == config.root && other.removable == config.removable && other.remote == config.remote &&
                 other.fsType == config.fsType);
    }
    FUZZ_CHECK(found);
  }
  return 0;
}
