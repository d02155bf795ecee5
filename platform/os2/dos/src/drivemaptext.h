// The drive map's text: one drive a line, "X: /native/dir [removable] [remote] [fstype=NAME]".
#pragma once

#include <os2def.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace os2dos {

constexpr ULONG kDriveCount = 26;  // A to Z; drive numbers are 1-based, 0 is the current drive

struct DriveConfig {
  std::string root;  // native absolute directory, normalised
  bool removable = false;
  bool remote = false;
  std::string fsType;  // overrides the mount table's type when not empty
};

// Drive number (1 = A) and what it stands for.
using DriveEntries = std::vector<std::pair<ULONG, DriveConfig>>;

// Unusable lines are skipped; a later line for a letter replaces an earlier one. '#' outside
// quotes starts a comment. A quoted directory may hold "\ooo" escapes.
DriveEntries ParseDriveMap(std::string_view text);
// Quotes a directory that holds a blank, '#', '"', '\' or a control character, and escapes
// the last three, so that every directory reads back as it was and a line stays a line.
std::string FormatDriveMap(const DriveEntries& drives);

}  // namespace os2dos
