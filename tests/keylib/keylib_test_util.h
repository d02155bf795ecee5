// Shared helpers of the key library's tests: temporary directories and files.
#pragma once

#include <string>

#include "shell/records.h"

namespace keylib_test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);
// Names in a directory, sorted, without "." and "..".
std::string ListDir(const std::string& path);

// Field-by-field equality (the record has a padding byte).
bool SameSettings(const SettingsRecord& a, const SettingsRecord& b);
std::string Describe(const SettingsRecord& r);

// Makes a directory one that no one, root included, can create files in (read-only mode,
// and for root also the immutable attribute). False when this system cannot do it.
bool MakeUnwritable(const std::string& dir);
void MakeWritable(const std::string& dir);

}  // namespace keylib_test
