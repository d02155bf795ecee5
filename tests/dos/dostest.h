// Test support: a private drive map over temporary directories, and a second process.
#pragma once

#include <os2.h>

#include "testfiles.h"

#include <string>
#include <vector>

namespace dostest {

// Writes the map text to a file that OS2_DRIVEMAP names, and reloads the map.
APIRET UseDriveMap(const std::string& mapText);

using testfiles::ReadFile;
using testfiles::TempDir;
using testfiles::WriteFile;

// Runs the helper program with arguments; returns its exit code, with its output in *out.
int RunChild(const std::vector<std::string>& args, std::string* out = nullptr,
             const std::vector<std::string>& extraEnv = {});

// The helper started and holding something until Release() or destruction.
class HeldChild {
 public:
  explicit HeldChild(const std::vector<std::string>& args);
  ~HeldChild();
  // The first line the child wrote ("ready <rc>").
  const std::string& firstLine() const { return line_; }
  // The next line it writes, waiting up to msTimeout; empty when none comes.
  std::string NextLine(int msTimeout);
  int pid() const { return pid_; }
  int Release();  // closes its input; returns its exit code (128 + the signal that ended it)
  int WaitForEnd();  // waits until it ends by itself; returns as Release() does

 private:
  int pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string line_;
};

}  // namespace dostest
