// Test support: a private drive map over temporary directories, and a second process.
#pragma once

#include <os2.h>

#include <string>
#include <vector>

namespace dostest {

// A temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes the map text to a file that OS2_DRIVEMAP names, and reloads the map.
APIRET UseDriveMap(const std::string& mapText);

void WriteFile(const std::string& nativePath, const std::string& content);
std::string ReadFile(const std::string& nativePath);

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
  int Release();  // closes its input; returns its exit code

 private:
  int pid_ = -1;
  int toChild_ = -1;
  std::string line_;
};

}  // namespace dostest
