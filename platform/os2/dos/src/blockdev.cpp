/*
 * Works out a drive's device type, removability, sector size and sector count from sysfs text
 * files. DeviceFactsFor resolves the drive's root, finds the mount that holds it and turns that
 * into a sysfs folder, then reads the attributes of the disk and of the partition there. Where
 * that chain yields no folder, the defaults stand: a fixed device, 512 bytes a sector, 0 sectors,
 * and removable only if the configuration says so.
 */
#include "blockdev.h"

#include <bsedos.h>

#include "mounts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace os2dos {
namespace {

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The sysfs folder of the block device that carries a mount, empty when there is none.
std::string SysfsFolder(const MountEntry& mount) {
  dev_t device = mount.device;
  struct stat st {};
  // Some file systems, btrfs among them, report an anonymous device number that has no entry in
  // /sys/dev/block, so a source that is a block node supplies the number instead.
  if (mount.source.rfind("/dev/", 0) == 0 && ::stat(mount.source.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
    device = st.st_rdev;
  }
  const std::string link =
      "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  // The entry is a symbolic link. The caller needs the resolved path, because it takes the disk
  // from the parent folder and looks for a USB part in it.
  return Exists(link) ? RealPath(link) : std::string();
}

}  // namespace

DeviceFacts DeviceFactsFor(const DriveConfig& drive) {
  DeviceFacts facts;
  facts.deviceType = DEVTYPE_FIXED;
  bool removable = drive.removable;

  const std::string real = RealPath(drive.root);
  std::optional<MountEntry> mount = MountHolding(real.empty() ? drive.root : real);
  const std::string partition = mount ? SysfsFolder(*mount) : std::string();
  if (!partition.empty()) {
    // A partition's folder lies inside its disk's.
    const std::string disk = Exists(partition + "/partition") ? partition.substr(0, partition.rfind('/')) : partition;
    const std::string name = disk.substr(disk.rfind('/') + 1);
    if (ReadLine(disk + "/removable") == "1" || disk.find("/usb") != std::string::npos) removable = true;
    if (name.rfind("sr", 0) == 0 || ReadLine(disk + "/device/type") == "5") {
      facts.deviceType = DEVTYPE_OPTICAL;
      removable = true;
    }
    const unsigned long sectorSize = std::strtoul(ReadLine(disk + "/queue/logical_block_size").c_str(), nullptr, 10);
    // A missing attribute parses as 0 and fails this test, so 512 stays and the division below
    // never has a zero divisor.
    if (sectorSize >= 512 && sectorSize <= 0x8000) facts.bytesPerSector = USHORT(sectorSize);
    // sysfs counts sizes in 512-byte units whatever the sector size.
    const unsigned long long units = std::strtoull(ReadLine(partition + "/size").c_str(), nullptr, 10);
    // With 4096-byte sectors, 8000 units become 8000 * 512 / 4096 = 1000 sectors.
    facts.sectors = units * 512 / facts.bytesPerSector;
  }
  facts.attributes = removable ? 0 : DEVATTR_NONREMOVABLE;
  return facts;
}

}  // namespace os2dos
