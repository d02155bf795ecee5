// The resource compiler: a PM resource script in, the layer's tables as C source out.
#pragma once

#include <string>

#include "emit.h"
#include "model.h"
#include "preprocess.h"

namespace os2rc {

struct CompileOptions {
  PreprocessOptions preprocess;
  EmitOptions emit;
};

// True with the script's resources in `output`, or false with a message "file:line: what" in `error`.
bool Read(const std::string& script, const PreprocessOptions& options, Script& output, std::string& error);

// The same, as the C source of the tables.
bool Compile(const std::string& script, const CompileOptions& options, std::string& output, std::string& error);

}  // namespace os2rc
