#include "compiler.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "image.h"
#include "lexer.h"
#include "parser.h"

namespace os2rc {

namespace {

namespace fs = std::filesystem;

// A name as a script written for the platform spells it: '\' separates, and case does not matter.
// The path as it is when it exists, else the one whose components match it ignoring case.
fs::path FindIgnoringCase(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  fs::path found = path.root_path();
  for (const auto& part : path.relative_path()) {
    fs::path next = found / part;
    if (!fs::exists(next, ec)) {
      const std::string want = part.string();
      bool matched = false;
      for (const auto& entry : fs::directory_iterator(found.empty() ? fs::path(".") : found, ec)) {
        const std::string have = entry.path().filename().string();
        if (have.size() == want.size() && strncasecmp(have.c_str(), want.c_str(), want.size()) == 0) {
          next = found / have;
          matched = true;
          break;
        }
      }
      if (!matched) return path;
    }
    found = next;
  }
  return found;
}

// Image files are found beside the script that names them, then in the include directories.
std::vector<Image> ReadImage(const std::string& written, const Location& where,
                             const std::vector<std::string>& includes) {
  std::string name = written;
  std::replace(name.begin(), name.end(), '\\', '/');
  std::vector<fs::path> tries;
  fs::path p(name);
  if (p.is_absolute()) {
    tries.push_back(p);
  } else {
    tries.push_back(fs::path(where.file).parent_path() / p);
    for (const auto& d : includes) tries.push_back(fs::path(d) / p);
  }
  for (const auto& t : tries) {
    std::ifstream in(FindIgnoringCase(t), std::ios::binary);
    if (!in) continue;
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string error;
    std::vector<Image> images = DecodeImages(bytes.str(), error);
    if (images.empty()) throw Error(where, written + ": " + error);
    return images;
  }
  throw Error(where, written + ": no such file");
}

}  // namespace

bool Read(const std::string& script, const PreprocessOptions& options, Script& output, std::string& error) {
  std::string preprocessed;
  if (!Preprocess(script, HeaderSymbols(), options, preprocessed, error)) return false;
  try {
    SymbolLines symbolLines;
    symbolLines.file = options.symbolFile;
    std::vector<Token> tokens = Tokenize(preprocessed, symbolLines);
    std::map<std::string, std::vector<Token>> symbols;
    const auto& names = HeaderSymbols();
    for (size_t i = 0; i < names.size() && i < symbolLines.lines.size(); ++i) symbols[names[i]] = symbolLines.lines[i];
    output = Parse(tokens, symbols, [&](const std::string& name, const Location& where) {
      return ReadImage(name, where, options.includes);
    });
    return true;
  } catch (const Error& e) {
    error = e.what();
    return false;
  }
}

bool Compile(const std::string& script, const CompileOptions& options, std::string& output, std::string& error) {
  Script parsed;
  if (!Read(script, options.preprocess, parsed, error)) return false;
  output = EmitC(parsed, options.emit);
  return true;
}

}  // namespace os2rc
