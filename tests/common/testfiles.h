// Temporary directories, whole-file reads and writes and sparse files, shared by the tests.
#pragma once

#include <string>

namespace testfiles {

// A fresh directory under the system's temporary directory, removed with everything in it at
// the end, also what a test made read-only.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "tarnvel");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return file(name); }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);  // empty when it cannot be read
// Replaces the file's contents; throws std::runtime_error when it cannot be written.
void WriteFile(const std::string& path, const std::string& bytes);
// A new file of size bytes that takes no disk space; throws std::runtime_error when it cannot be made.
void MakeSparseFile(const std::string& path, long long size);

// A helper program built beside the running test program ("./name" when that cannot be told).
std::string BesideTestProgram(const std::string& name);

}  // namespace testfiles
