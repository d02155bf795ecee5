/*
 * Parses the kernel's mount table and answers questions about paths from it. ReadMounts reads the
 * table anew on each call, and MountHolding and IsMountPoint scan that result, so a loop over them
 * rereads the table each time. The path functions work on text alone and do not follow symbolic
 * links. If the table cannot be opened, the list is empty and no mount is found.
 */
#include "mounts.h"

#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace os2dos {

std::string UnescapeOctal(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
      if (a >= '0' && a <= '7' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
        out += char((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::vector<MountEntry> ReadMounts() {
  std::vector<MountEntry> mounts;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mount-point options [optional...] - fstype source super-options
    std::istringstream fields(line);
    std::string id, parent, majmin, root, mountPoint, options, field;
    if (!(fields >> id >> parent >> majmin >> root >> mountPoint >> options)) continue;
    // The number of optional fields varies, so the type can only be located after the "-". A line
    // without one runs out here and is skipped below.
    while (fields >> field && field != "-") {
    }
    MountEntry entry;
    if (!(fields >> entry.fsType)) continue;
    fields >> entry.source;
    // Unescaping waits until the fields are split, since a decoded space would cut a path in two.
    entry.mountPoint = UnescapeOctal(mountPoint);
    entry.source = UnescapeOctal(entry.source);
    unsigned major = 0, minor = 0;
    if (std::sscanf(majmin.c_str(), "%u:%u", &major, &minor) == 2) entry.device = makedev(major, minor);
    mounts.push_back(std::move(entry));
  }
  return mounts;
}

std::optional<MountEntry> MountHolding(const std::string& path) {
  std::optional<MountEntry> best;
  for (MountEntry& m : ReadMounts()) {
    if (!PathWithin(path, m.mountPoint)) continue;
    // With >=, a later mount on the same point replaces the earlier one it covers.
    if (!best || m.mountPoint.size() >= best->mountPoint.size()) best = std::move(m);
  }
  return best;
}

bool IsMountPoint(const std::string& path) {
  const std::string normal = NormalisePath(path);
  for (const MountEntry& m : ReadMounts()) {
    if (m.mountPoint == normal) return true;
  }
  return false;
}

bool IsRemoteFsType(const std::string& fsType) {
  static const char* const kRemote[] = {"nfs",  "nfs4",      "cifs",      "smb3",  "smbfs", "ncpfs", "9p",
                                        "afs",  "ceph",      "glusterfs", "davfs", "coda",  "lustre",
                                        "gfs2", "fuse.sshfs", "fuse.rclone", "fuse.davfs2", "fuse.glusterfs"};
  for (const char* name : kRemote) {
    if (fsType == name) return true;
  }
  return false;
}

std::string NormalisePath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root ".." has nothing to remove, so "/a/../../b" becomes "/b".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

bool PathWithin(const std::string& path, const std::string& root) {
  // The root needs its own case: the test below would look for a second '/' at path[1] and reject
  // "/home".
  if (root == "/") return !path.empty() && path[0] == '/';
  if (path.compare(0, root.size(), root) != 0) return false;
  // The '/' check keeps "/mnt2" from counting as below "/mnt".
  return path.size() == root.size() || path[root.size()] == '/';
}

}  // namespace os2dos
