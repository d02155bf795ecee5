// The process's file handles: numbers that stand for open files and open drives.
#pragma once

#include <os2def.h>

#include "atomicfile.h"
#include "sharetable.h"

#include <memory>

namespace os2dos {

struct OpenFile {
  ~OpenFile();
  // Closes the descriptor now and reports the close's own error: a write the system
  // delayed can fail there. A replacement takes the name when keep is true, else the name
  // keeps its old file. The claim goes with it.
  APIRET Close(bool keep);
  int fd = -1;
  bool ownsFd = true;    // false for the standard handles 0, 1 and 2
  bool regular = false;  // a regular file: reads fill the buffer up to end of file
  ULONG dasdDisk = 0;    // not 0: a drive opened for direct access, no descriptor
  std::unique_ptr<ShareClaim> share;
  std::unique_ptr<Replacement> replacement;  // OPEN_FLAGS_LX_REPLACE: fd is its temporary
};

HFILE AddHandle(std::shared_ptr<OpenFile> file);
// The open file, kept alive for the caller even when another thread closes the handle.
std::shared_ptr<OpenFile> FindHandle(HFILE h);
std::shared_ptr<OpenFile> RemoveHandle(HFILE h);

}  // namespace os2dos
