// The name mapping, over a drive D: on a temporary directory: a drive-letter name that resolves
// stays below its drive's root and maps back to itself; a native name below the root that maps
// to a drive-letter name comes back as the same file; case folding is stable.
#include <os2.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "casefold.h"
#include "fuzz_support.h"
#include "mounts.h"

namespace {

const std::string& Root() {
  static const std::string root = [] {
    const std::string pattern = ScratchDirectory();
    const std::string map = pattern + ".drives";
    std::ofstream(map) << "D: " << pattern << "\n";
    ::setenv("OS2_DRIVEMAP", map.c_str(), 1);
    // The process follows the current drive; libFuzzer's relative corpus names must not.
    char cwd[4096];
    FUZZ_CHECK(::getcwd(cwd, sizeof cwd) != nullptr);
    FUZZ_CHECK(LxReloadDriveMap() == NO_ERROR);
    FUZZ_CHECK(DosSetDefaultDisk(4) == NO_ERROR);
    FUZZ_CHECK(::chdir(cwd) == 0);
    return pattern;
  }();
  return root;
}

std::string ToNative(const std::string& os2Name, APIRET* rc) {
  char buf[4096];
  *rc = LxPathToNative(os2Name.c_str(), buf, sizeof buf);
  return *rc ? std::string() : std::string(buf);
}

std::string FromNative(const std::string& native, APIRET* rc) {
  char buf[CCHMAXPATH];
  *rc = LxPathFromNative(native.c_str(), buf, sizeof buf);
  return *rc ? std::string() : std::string(buf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string& root = Root();
  const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));

  const std::string folded = os2dos::FoldCase(text);
  FUZZ_CHECK(os2dos::FoldCase(folded) == folded);

  APIRET rc = 0;
  const std::string native = ToNative(text, &rc);
  if (rc == NO_ERROR) {
    FUZZ_CHECK(os2dos::PathWithin(native, root));
    const std::string os2Name = FromNative(native, &rc);
    FUZZ_CHECK(rc == NO_ERROR);
    FUZZ_CHECK(ToNative(os2Name, &rc) == native);
  }

  const std::string below = os2dos::NormalisePath(root + "/" + text);
  const std::string os2Name = FromNative(below, &rc);
  if (rc == NO_ERROR) FUZZ_CHECK(ToNative(os2Name, &rc) == below);
  return 0;
}
