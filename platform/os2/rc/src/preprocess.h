// Runs the C preprocessor over a script, as PM's resource compiler does: #include and #define
// of the program's ids, conditionals, comments.
#pragma once

#include <string>
#include <vector>

namespace os2rc {

struct PreprocessOptions {
  std::string command = "cc";         // a C compiler or preprocessor that takes -E
  std::vector<std::string> includes;  // -I directories
  std::vector<std::string> defines;   // -D NAME[=VALUE]
  std::string depfile;                // written for the build when set, naming depTarget
  std::string depTarget;
  std::string wrapper;                // where the input the preprocessor reads is written
  std::string symbolFile = "<os2rc symbols>";  // the pseudo-file whose lines hold the header symbols
};

// The preprocessed text of `script` followed by one line for each of `symbols`, or false with
// `error` set. The preprocessor reports its own errors on standard error.
bool Preprocess(const std::string& script, const std::vector<std::string>& symbols, const PreprocessOptions& options,
                std::string& output, std::string& error);

}  // namespace os2rc
