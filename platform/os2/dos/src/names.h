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
  std::string native;     // absolute native path
  std::string belowRoot;  // native, '/'-separated below the drive's root, no leading '/', as found on disk
};

// The one rule for a name's component on both sides of the mapping: it maps to the other side
// and back only when it is not empty, holds no control character and no '\' or '/', does not
// end in '.' (the drive-letter side drops trailing dots); ERROR_INVALID_NAME otherwise.
APIRET CheckComponent(std::string_view part);

// Resolves X:\dir\file, \dir\file, dir\file and X:file ('\' or '/' separate) against the
// per-drive current directories, which are taken exactly as they are on disk. Components that
// exist in another case (Unicode simple case folding) are taken as found; trailing dots of a
// component are dropped.
// Errors: ERROR_INVALID_NAME (empty, a control character), ERROR_FILENAME_EXCED_RANGE (the
// name given or the full name it resolves to is over 259 bytes), ERROR_INVALID_DRIVE,
// ERROR_NOT_READY.
APIRET ResolveName(std::string_view os2Name, ResolvedName* out);

// Whether the directory that would hold the native path exists: an ENOENT with it there means
// the file system refused the name, not that a directory on the way is missing.
bool ParentIsDirectory(const std::string& native);

// The drive-letter name of a native path; ERROR_INVALID_NAME for one with a component that
// would not come back (see CheckComponent), ERROR_PATH_NOT_FOUND for one on no drive.
APIRET NameFromNative(std::string_view native, std::string* os2Name);

// The drive-letter name ("X:\...") of a normalised native path below the root of that disk,
// under the same rules as NameFromNative (ERROR_INVALID_NAME, ERROR_FILENAME_EXCED_RANGE).
APIRET NameBelowRoot(const std::string& native, ULONG disk, std::string* os2Name);

}  // namespace os2dos
