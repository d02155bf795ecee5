// Shared helpers of the key library's tests: temporary directories and files.
#pragma once

#include <string>

#include "records.h"
#include "testfiles.h"

namespace keylib_test {

using testfiles::ReadFile;
using testfiles::TempDir;
using testfiles::WriteFile;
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
