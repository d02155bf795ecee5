// Replacing a file whole: the one way this layer stores a file that others read back.
#pragma once

#include <os2def.h>

#include <memory>
#include <string>
#include <string_view>

namespace os2dos {

// New contents for a native file name, written through a temporary in the name's folder: an
// unnamed file (O_TMPFILE) where the file system has one, else "<name>.tmp<pid>.<n>" beside
// it. Until Commit() the name keeps what it holds; a Replacement that is destroyed or
// discarded uncommitted leaves no temporary behind. A process killed meanwhile leaves none
// where unnamed files work, else a named one that the next Replacement of that name removes.
class Replacement {
 public:
  // keptMode: the new file's permissions, or -1 for 0666 less the umask. A symbolic link in
  // path's place is replaced itself, never its target. Temporaries that dead processes left
  // beside path are removed first.
  static APIRET Create(const std::string& path, int keptMode, std::unique_ptr<Replacement>* out);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // The temporary, open for writing.
  int fd() const { return fd_; }
  // Syncs the data, puts the file in the name's place and syncs the folder, so that the new
  // file is on disk under its name on NO_ERROR. On failure the name keeps its old file.
  APIRET Commit();
  // Drops the temporary; the name keeps its old file.
  void Discard();

 private:
  Replacement() = default;
  int dirFd_ = -1;
  int fd_ = -1;
  std::string base_;
  std::string tempName_;  // the named temporary, while there is one
};

// Replaces the native file path with bytes so that a reader sees either the old file or the
// whole new one, and both the data and the new directory entry are on disk on NO_ERROR.
// The file keeps the permissions of the one it replaces (new files: 0666 less the umask).
// On failure the old file stays as it was and no temporary remains.
APIRET ReplaceFile(const std::string& path, std::string_view bytes);

// The temporary names a Replacement uses for path's base name, and whether name is one of
// them with the writer's pid.
std::string TemporaryName(std::string_view base, long pid, unsigned attempt);
bool IsTemporaryOf(std::string_view name, std::string_view base, long* pid);

}  // namespace os2dos
