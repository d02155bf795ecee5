// The profile on disk: any file is read without harm, the record stored over it reads back the
// same, and no temporary file is left beside it.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "profile.h"

namespace {

int EntriesIn(const std::string& dir) {
  int n = 0;
  DIR* d = ::opendir(dir.c_str());
  FUZZ_CHECK(d != nullptr);
  while (const dirent* e = ::readdir(d)) n += std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..");
  ::closedir(d);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string name = ScratchDirectory() + "/Tarnvel.ini";
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(::write(fd, data, size) == ssize_t(size));
  ::close(fd);

  SettingsRecord read;
  FUZZ_CHECK(keylib::ReadProfile(name.c_str(), &read) == NO_ERROR);
  FUZZ_CHECK(keylib::WriteProfile(name.c_str(), read) == NO_ERROR);
  SettingsRecord back;
  FUZZ_CHECK(keylib::ReadProfile(name.c_str(), &back) == NO_ERROR);
  FUZZ_CHECK(keylib::FormatProfile(back) == keylib::FormatProfile(read));
  FUZZ_CHECK(EntriesIn(ScratchDirectory()) == 1);
  return 0;
}
