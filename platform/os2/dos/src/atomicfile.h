// Replacing a file whole: the one way this layer stores a file that others read back.
#pragma once

#include <os2def.h>

#include <string>
#include <string_view>

namespace os2dos {

// Replaces the native file path with bytes so that a reader sees either the old file or the
// whole new one, and both the data and the new directory entry are on disk on NO_ERROR.
// The data go to an unnamed file (O_TMPFILE) where the file system has one, else to
// "<name>.tmp<pid>.<n>" beside it; temporaries that dead processes left behind are removed.
// The file keeps the permissions of the one it replaces (new files: 0666 less the umask).
// A symbolic link in path's place is replaced itself, never its target. On failure the old
// file stays as it was and no temporary remains.
APIRET ReplaceFile(const std::string& path, std::string_view bytes);

// The temporary names ReplaceFile uses for path's base name, and whether name is one of them
// with the writer's pid.
std::string TemporaryName(std::string_view base, long pid, unsigned attempt);
bool IsTemporaryOf(std::string_view name, std::string_view base, long* pid);

}  // namespace os2dos
