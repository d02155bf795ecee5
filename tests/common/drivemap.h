// A drive map of temporary directories, installed through OS2_DRIVEMAP for one test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testfiles.h"

namespace testfiles {

struct DriveEntry {
  char letter;
  std::string dir;      // absolute, or relative to the map's temporary root; empty: <root>/<letter>
  std::string options;  // "removable", "remote", "fstype=NAME", ...
  bool create = true;   // false: the directory is left missing (never made for an absolute one)
};

// Writes the map, points OS2_DRIVEMAP at it and reloads it; at the end restores the current
// directory and the test run's own map, never the user's stored one.
class TempDriveMap {
 public:
  explicit TempDriveMap(const std::vector<DriveEntry>& drives);
  ~TempDriveMap();
  TempDriveMap(const TempDriveMap&) = delete;
  TempDriveMap& operator=(const TempDriveMap&) = delete;

  std::filesystem::path root() const { return root_.path(); }
  std::filesystem::path dirOf(char letter) const;
  std::filesystem::path mapFile() const { return root() / "drives.map"; }

 private:
  TempDir root_;
  std::filesystem::path oldCwd_;
  std::string oldDriveMap_;
  bool hadDriveMap_ = false;
  std::vector<DriveEntry> drives_;
};

// The current directory of the current drive as DosQueryCurrentDir gives it (no leading backslash).
std::string CurrentDir();

}  // namespace testfiles
