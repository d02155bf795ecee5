// The layer's tables of a script as a C source file.
#pragma once

#include <string>

#include "model.h"

namespace os2rc {

struct EmitOptions {
  std::string source;    // the script's name, for the file's first line
  std::string function;  // registers under the module given to it; empty: under the program's own module at start
};

std::string EmitC(const Script& script, const EmitOptions& options);

}  // namespace os2rc
