// The profile parser: any text gives a record whose every field is usable, and that record
// written and parsed again is the same record.
#include <cstring>
#include <string_view>

#include "fuzz_support.h"
#include "profile.h"

namespace {

bool Same(const SettingsRecord& a, const SettingsRecord& b) {
  return !std::strncmp(a.drive, b.drive, sizeof a.drive) && !std::strncmp(a.path, b.path, sizeof a.path) &&
         !std::strncmp(a.extension, b.extension, sizeof a.extension) && a.removeIncomplete == b.removeIncomplete &&
         a.informOnCompletion == b.informOnCompletion && a.showProgress == b.showProgress &&
         a.saveWindowPosition == b.saveWindowPosition && a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  SettingsRecord first;
  keylib::ParseProfile(std::string_view(reinterpret_cast<const char*>(data), size), &first);
  FUZZ_CHECK(first.drive[0] >= 'A' && first.drive[0] <= 'Z' && first.drive[1] == 0);
  FUZZ_CHECK(memchr(first.path, 0, sizeof first.path) && memchr(first.extension, 0, sizeof first.extension));
  FUZZ_CHECK(first.cx >= keylib::kSizeMin && first.cy >= keylib::kSizeMin);
  SettingsRecord again;
  keylib::ParseProfile(keylib::FormatProfile(first), &again);
  FUZZ_CHECK(Same(first, again));
  return 0;
}
