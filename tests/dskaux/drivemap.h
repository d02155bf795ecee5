// A drive map of temporary directories, installed through OS2_DRIVEMAP for one test.
#pragma once

#include <os2.h>

#include <filesystem>
#include <string>
#include <vector>

struct DriveEntry {
  char letter;
  std::string dir;      // relative to the map's temporary root; empty: the root itself
  std::string options;  // "removable", "remote", "fstype=NAME", ...
  bool create = true;   // false: the directory is left missing
};

class TempDriveMap {
 public:
  explicit TempDriveMap(const std::vector<DriveEntry>& drives);
  ~TempDriveMap();
  TempDriveMap(const TempDriveMap&) = delete;
  TempDriveMap& operator=(const TempDriveMap&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path dirOf(char letter) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path oldCwd_;
  std::string oldDriveMap_;
  std::vector<DriveEntry> drives_;
};

// The current directory of the current drive as DosQueryCurrentDir gives it (no leading backslash).
std::string CurrentDir();
