// File-system and device queries of a drive: attach information, allocation, volume
// label, device parameters.
#include <bsedos.h>
#include <os2lx.h>

#include "blockdev.h"
#include "drivemap.h"
#include "errors.h"
#include "handles.h"
#include "mounts.h"
#include "util.h"
#include "utf8cut.h"

#include <dirent.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace os2dos {
namespace {

// Answers what kind of file system a drive has, how much room it offers, what its volume is called
// and what geometry its device reports. The attach and info calls start from a drive number, the
// device call from a handle opened on a drive; each then takes a fresh snapshot through
// QueryReadyDrive and passes its configuration to a helper that fills the caller's structure.
// Mount lookups go through resolved paths, and a path that cannot be resolved is used as given.
std::string RealPathOr(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out = real;
  std::free(real);
  return out;
}

struct FileSystemFacts {
  std::string typeName;
  bool remote = false;
  std::optional<MountEntry> mount;
};

// The remote test sees the full type, before the "fuse." prefix is cut: "fuse.sshfs" is tested
// whole and reported as "sshfs". A type set in the drive's configuration replaces only the
// reported name; it does not affect the remote test.
FileSystemFacts FactsFor(const DriveConfig& drive) {
  FileSystemFacts facts;
  facts.mount = MountHolding(RealPathOr(drive.root));
  std::string type = facts.mount ? facts.mount->fsType : std::string("unknown");
  facts.remote = drive.remote || IsRemoteFsType(type);
  if (type.rfind("fuse.", 0) == 0) type.erase(0, 5);
  facts.typeName = drive.fsType.empty() ? type : drive.fsType;
  return facts;
}

// Label links escape bytes as \xHH.
std::string DecodeLabel(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // The bound requires all four characters of an escape, so a cut-off one is copied as it
    // stands. "\x20" becomes one space: i moves on by 3 here and by 1 in the loop.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
      out += char(std::strtoul(name.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

// The label of the device under a mount, else the mount point's last component.
std::string VolumeLabel(const MountEntry& mount) {
  // Both sides are resolved before comparing, because the mount source may itself be a link, just
  // as the by-label entries are.
  const std::string device = RealPathOr(mount.source);
  if (DIR* d = ::opendir("/dev/disk/by-label")) {
    std::string found;
    while (const dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      if (RealPathOr(std::string("/dev/disk/by-label/") + e->d_name) == device) {
        found = DecodeLabel(e->d_name);
        break;
      }
    }
    ::closedir(d);
    if (!found.empty()) return found;
  }
  // "/mnt/data" gives "data"; the root mount "/" gives an empty label.
  const size_t slash = mount.mountPoint.rfind('/');
  return slash == std::string::npos ? mount.mountPoint : mount.mountPoint.substr(slash + 1);
}

std::string CutUtf8(std::string text, size_t max) { return std::string(os2text::Utf8Cut(text, max)); }

// The length behind pcb is read as the buffer's size and written as the size needed, also on
// overflow, so a caller can ask again with enough room. For "ext4" that is the offset of szName
// plus 8: "C:" and "ext4", each with its terminator.
APIRET AttachInfo(ULONG disk, PFSQBUFFER2 pfsqb, PULONG pcb) {
  DriveSnapshot drive;
  if (APIRET rc = QueryReadyDrive(disk, &drive)) return rc;
  const FileSystemFacts facts = FactsFor(drive.config);
  // Drive numbers start at 1, so 3 gives 'C'.
  const char name[3] = {char('A' + drive.disk - 1), ':', '\0'};
  const size_t nameOffset = offsetof(FSQBUFFER2, szName);
  const size_t needed = nameOffset + 2 + 1 + facts.typeName.size() + 1;
  if (*pcb < needed) {
    *pcb = ULONG(needed);
    return ERROR_BUFFER_OVERFLOW;
  }
  pfsqb->iType = facts.remote ? FSAT_REMOTEDRV : FSAT_LOCALDRV;
  pfsqb->cbName = 2;
  pfsqb->cbFSDName = USHORT(facts.typeName.size());
  pfsqb->cbFSAData = 0;
  // Both names lie back to back from szName on, so the second starts at byte 3. The cb fields
  // above leave out the terminators, and a reader must step over them.
  auto* bytes = reinterpret_cast<char*>(pfsqb) + nameOffset;
  std::memcpy(bytes, name, 3);
  std::memcpy(bytes + 3, facts.typeName.c_str(), facts.typeName.size() + 1);
  *pcb = ULONG(needed);
  return NO_ERROR;
}

APIRET AllocationInfo(const DriveConfig& drive, FSALLOCATE* out) {
  struct statvfs vfs {};
  if (::statvfs(drive.root.c_str(), &vfs) != 0) return ErrorFromErrno(errno);
  // statvfs counts its blocks in f_frsize units; f_bsize serves only when that field is zero.
  const unsigned long long unitBytes = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // The sector size is a 16-bit field: units are counted in 512-byte sectors where they can be.
  unsigned long long sector = 512, perUnit = unitBytes / 512;
  if (unitBytes % 512 != 0) {
    // A 4096-byte unit is 8 sectors of 512. One of 1000 bytes becomes a single 1000-byte sector,
    // and one of 100000 bytes, too large for the field, becomes 100000 sectors of 1 byte.
    sector = unitBytes <= 0xFFFF ? unitBytes : 1;
    perUnit = unitBytes / sector;
  }
  unsigned long long units = vfs.f_blocks, avail = vfs.f_bavail;
  // Volumes of more than 2^32 units report larger units.
  while (units > 0xFFFFFFFFull && perUnit <= 0x7FFFFFFFull) {
    // Doubling the unit while halving both counts keeps the byte totals, apart from an odd unit
    // lost in rounding. 6,000,000,000 units of 8 sectors become 3,000,000,000 of 16. The loop
    // stops before perUnit would outgrow 32 bits.
    perUnit *= 2;
    units /= 2;
    avail /= 2;
  }
  out->idFileSystem = ULONG(vfs.f_fsid);
  out->cSectorUnit = ULONG(perUnit);
  // Counts still too large after the loop are capped rather than cut to their low 32 bits.
  out->cUnit = units > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(units);
  out->cUnitAvail = avail > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(avail);
  out->cbSector = USHORT(sector);
  return NO_ERROR;
}

APIRET VolumeInfo(const DriveConfig& drive, FSINFO* out) {
  std::memset(out, 0, sizeof *out);
  std::optional<MountEntry> mount = MountHolding(RealPathOr(drive.root));
  // The cut to 11 bytes leaves room for the terminator that the copy below includes. With no mount
  // found the label is empty and the call still succeeds.
  const std::string label = mount ? CutUtf8(VolumeLabel(*mount), 11) : std::string();
  out->vol.cch = BYTE(label.size());
  std::memcpy(out->vol.szVolLabel, label.c_str(), label.size() + 1);
  return NO_ERROR;
}

// Heads and sectors per track are fixed values, not read from the device; the cylinder count is
// derived from them at 255 * 63 = 16065 sectors each. A device of 1,000,000 sectors reports 62
// cylinders, the remainder being dropped.
void FillDeviceParams(const DeviceFacts& device, BIOSPARAMETERBLOCK* bpb) {
  std::memset(bpb, 0, sizeof *bpb);
  constexpr ULONG kHeads = 255, kSectorsPerTrack = 63;
  bpb->usBytesPerSector = device.bytesPerSector;
  bpb->bSectorsPerCluster = 8;
  bpb->cFATs = 0;
  bpb->bMedia = (device.attributes & DEVATTR_NONREMOVABLE) ? 0xF8 : 0xF0;
  bpb->usSectorsPerTrack = kSectorsPerTrack;
  bpb->cHeads = kHeads;
  // Only one of the two sector fields is filled; the other keeps the zero from memset. 65535
  // sectors still fit the 16-bit field, 65536 go to the large one.
  if (device.sectors < 0x10000) {
    bpb->cSectors = USHORT(device.sectors);
  } else {
    bpb->cLargeSectors = device.sectors > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(device.sectors);
  }
  const unsigned long long cylinders = device.sectors / (kHeads * kSectorsPerTrack);
  bpb->cCylinders = USHORT(cylinders > 0xFFFF ? 0xFFFF : cylinders);
  bpb->bDeviceType = device.deviceType;
  bpb->fsDeviceAttr = device.attributes;
}

}  // namespace
}  // namespace os2dos

using namespace os2dos;

APIRET APIENTRY DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                                 PULONG pcbBuffLength) {
  OS2_FAULT_POINT("DosQueryFSAttach");
  if (!pfsqb || !pcbBuffLength) return ERROR_INVALID_PARAMETER;
  ULONG disk = 0;
  switch (ulFSAInfoLevel) {
    case FSAIL_QUERYNAME: {
      if (!pszDeviceName) return ERROR_INVALID_PARAMETER;
      const size_t len = std::strlen(pszDeviceName);
      const char letter = AsciiUpper(pszDeviceName[0]);
      // Accepts "C:", "c:\" and "C:/", and nothing longer, so a path on the drive is refused. The
      // length is tested first, which keeps the index reads inside the string.
      const bool driveName = (len == 2 || (len == 3 && (pszDeviceName[2] == '\\' || pszDeviceName[2] == '/'))) &&
                             pszDeviceName[1] == ':' && letter >= 'A' && letter <= 'Z';
      if (!driveName) return ERROR_INVALID_DRIVE;
      disk = ULONG(letter - 'A' + 1);
      break;
    }
    case FSAIL_DRVNUMBER:
      if (ulOrdinal < 1 || ulOrdinal > kDriveCount) return ERROR_INVALID_DRIVE;
      disk = ulOrdinal;
      break;
    default: return ERROR_INVALID_LEVEL;
  }
  return AttachInfo(disk, pfsqb, pcbBuffLength);
}

APIRET APIENTRY DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
  OS2_FAULT_POINT("DosQueryFSInfo");
  // The level is checked before the drive is looked up, and the drive before the buffer: a drive
  // that is not ready is reported even when pBuf is null.
  if (infolevel != FSIL_ALLOC && infolevel != FSIL_VOLSER) return ERROR_INVALID_LEVEL;
  DriveSnapshot drive;
  if (APIRET rc = QueryReadyDrive(disknum, &drive)) return rc;
  if (!pBuf) return ERROR_INVALID_PARAMETER;
  if (infolevel == FSIL_ALLOC) {
    if (cbBuf < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
    return AllocationInfo(drive.config, static_cast<FSALLOCATE*>(pBuf));
  }
  if (cbBuf < sizeof(FSINFO)) return ERROR_BUFFER_OVERFLOW;
  return VolumeInfo(drive.config, static_cast<FSINFO*>(pBuf));
}

APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                            PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen) {
  OS2_FAULT_POINT("DosDevIOCtl");
  std::shared_ptr<OpenFile> file = FindHandle(hDevice);
  if (!file) return ERROR_INVALID_HANDLE;
  if (category != IOCTL_DISK) return ERROR_INVALID_CATEGORY;
  if (function != DSK_GETDEVICEPARAMS) return ERROR_INVALID_FUNCTION;
  // Disk requests go to a drive opened for direct access.
  if (file->dasdDisk == 0) return ERROR_INVALID_HANDLE;
  if (!pParams || cbParmLenMax < 1 || !pData) return ERROR_INVALID_PARAMETER;
  // Command 0: the drive's recommended parameters; 1: those of the medium in it. Both come
  // from the same device here.
  const BYTE command = *static_cast<const BYTE*>(pParams);
  if (command > 1) return ERROR_INVALID_PARAMETER;
  if (cbDataLenMax < sizeof(BIOSPARAMETERBLOCK)) return ERROR_BUFFER_OVERFLOW;
  // The handle keeps only the drive number, so the drive is looked up again on each request and
  // one no longer ready since the open gives its error here.
  DriveSnapshot drive;
  if (APIRET rc = QueryReadyDrive(file->dasdDisk, &drive)) return rc;
  FillDeviceParams(DeviceFactsFor(drive.config), static_cast<BIOSPARAMETERBLOCK*>(pData));
  // Both lengths are optional and are written only on success.
  if (pcbParmLen) *pcbParmLen = 1;
  if (pcbDataLen) *pcbDataLen = sizeof(BIOSPARAMETERBLOCK);
  return NO_ERROR;
}
