// Name translation: drive-letter names to native paths and back.
#pragma once

#include <os2def.h>

#include <string>
#include <string_view>

namespace os2dos {

// The longest drive-letter name the platform takes, in bytes.
constexpr size_t kMaxNameBytes = 259;

struct ResolvedName {
  ULONG disk = 0;
  std::string native;    // absolute native path
  std::string os2Path;   // '\'-separated below the drive's root, no leading '\', as found on disk
};

// Resolves X:\dir\file, \dir\file, dir\file and X:file ('\' or '/' separate) against the
// per-drive current directories. Components that exist in another case are taken as found;
// trailing dots of a component are dropped. Errors: ERROR_INVALID_NAME (empty),
// ERROR_FILENAME_EXCED_RANGE (over 259 bytes), ERROR_INVALID_DRIVE, ERROR_NOT_READY.
APIRET ResolveName(std::string_view os2Name, ResolvedName* out);

}  // namespace os2dos
