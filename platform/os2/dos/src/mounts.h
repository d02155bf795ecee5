// The system's mount table, as /proc/self/mountinfo shows it now.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os2dos {

struct MountEntry {
  std::string mountPoint;  // absolute, unescaped
  std::string fsType;      // "ext4", "nfs4", "fuse.sshfs", ...
  std::string source;      // "/dev/sda1", "server:/export", "tmpfs"
  dev_t device = 0;        // the st_dev of files on it
};

std::vector<MountEntry> ReadMounts();

// Undoes the "\ooo" escapes the mount table (and the drive map) use; a backslash without three
// octal digits after it stands for itself.
std::string UnescapeOctal(std::string_view s);

// The mount that holds an absolute path (the longest matching mount point, the later of equals).
std::optional<MountEntry> MountHolding(const std::string& path);

bool IsMountPoint(const std::string& path);

// True for file systems reached over a network.
bool IsRemoteFsType(const std::string& fsType);

// Lexically normalised absolute path: no ".", "..", doubled or trailing slashes.
std::string NormalisePath(const std::string& path);

// True when path is root or lies below it (both normalised).
bool PathWithin(const std::string& path, const std::string& root);

}  // namespace os2dos
