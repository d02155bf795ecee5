// The profile: the settings record as text, "[Tarnvel]" and one name=value line per field,
// replaced atomically on every store. Qt-free.
#pragma once

#include <os2.h>

#include <string>
#include <string_view>

#include "records.h"

namespace keylib {

// At most this much of a profile is read; anything after it is ignored.
inline constexpr size_t kProfileReadLimit = 64 * 1024;

// Accepted ranges; a value outside them takes its default.
inline constexpr LONG kCoordinateMin = -32768, kCoordinateMax = 32767;
inline constexpr LONG kSizeMin = 1, kSizeMax = 32767;

// The defaults: the home directory's drive and directory, extension "TNV", options
// 0/1/0/1 and a window position that lies on any screen.
void DefaultSettings(SettingsRecord* record);

std::string FormatProfile(const SettingsRecord& record);

// Starts from the defaults and takes each field of the [Tarnvel] section that is valid.
void ParseProfile(std::string_view text, SettingsRecord* record);

// Reads a profile file (a native name). On any failure the record holds the defaults and
// the OS/2 return code says why.
APIRET ReadProfile(const char* name, SettingsRecord* record);

// Replaces the profile whole through the Control Program layer (file and directory synced),
// so it is always either the old or the new one. ERROR_ACCESS_DENIED, and nothing touched,
// for a profile that is not a regular file this user may read and write, and for a symbolic
// link unless the user owns the link and its target.
APIRET WriteProfile(const char* name, const SettingsRecord& record);

}  // namespace keylib
