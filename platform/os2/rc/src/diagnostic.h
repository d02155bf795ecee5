// Errors of the resource compiler: a place in a script and what is wrong there.
#pragma once

#include <stdexcept>
#include <string>

namespace os2rc {

struct Location {
  std::string file;
  int line = 0;
};

// Thrown inside the compiler and caught at its surface, which returns it as a message.
class Error : public std::runtime_error {
 public:
  Error(const Location& where, const std::string& what)
      : std::runtime_error(where.file.empty() ? what : where.file + ":" + std::to_string(where.line) + ": " + what) {}
};

}  // namespace os2rc
