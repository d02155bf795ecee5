// Small helpers shared by the services.
#pragma once

#include <os2def.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <string_view>

namespace os2dos {

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

inline std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

inline bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies text and its terminator into a caller's buffer; false when it does not fit.
inline bool CopyOut(std::string_view text, char* buf, size_t cb) {
  if (!buf || text.size() + 1 > cb) return false;
  std::memcpy(buf, text.data(), text.size());
  buf[text.size()] = '\0';
  return true;
}

}  // namespace os2dos

// Every service asks the fault injector first; a due fault ends the call with its code.
#define OS2_FAULT_POINT(name)                      \
  do {                                             \
    APIRET faultRc_;                               \
    if (LxFaultHit(name, &faultRc_)) return faultRc_; \
  } while (0)
