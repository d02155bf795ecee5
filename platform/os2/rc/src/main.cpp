// os2rc: compiles a PM resource script (.rc) into a C file of the window services' tables.
//   os2rc [-I dir]... [-D name[=value]]... [--cpp command] [--function name]
//         [--depfile file] -o output.c script.rc
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "compiler.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: os2rc [-I dir]... [-D name[=value]]... [--cpp command] [--function name]\n"
               "             [--depfile file] -o output.c script.rc\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  os2rc::CompileOptions options;
  std::string output, script;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& to) {
      if (i + 1 >= argc) return false;
      to = argv[++i];
      return true;
    };
    std::string v;
    if (a.rfind("-I", 0) == 0 && a.size() > 2) {
      options.preprocess.includes.push_back(a.substr(2));
    } else if (a == "-I") {
      if (!value(v)) return Usage();
      options.preprocess.includes.push_back(v);
    } else if (a.rfind("-D", 0) == 0 && a.size() > 2) {
      options.preprocess.defines.push_back(a.substr(2));
    } else if (a == "-D") {
      if (!value(v)) return Usage();
      options.preprocess.defines.push_back(v);
    } else if (a == "--cpp") {
      if (!value(options.preprocess.command)) return Usage();
    } else if (a == "--function") {
      if (!value(options.emit.function)) return Usage();
    } else if (a == "--depfile") {
      if (!value(options.preprocess.depfile)) return Usage();
    } else if (a == "-o") {
      if (!value(output)) return Usage();
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (script.empty()) {
      script = a;
    } else {
      return Usage();
    }
  }
  if (script.empty() || output.empty()) return Usage();
  options.preprocess.depTarget = output;
  options.preprocess.wrapper = output + ".rcpp";
  options.preprocess.symbolFile = "<os2rc symbols>";
  options.emit.source = script.substr(script.find_last_of('/') + 1);

  std::string text, error;
  // The wrapper stays beside the output: the depfile names it, and a missing prerequisite
  // would make every build compile the script and relink its program again.
  if (!os2rc::Compile(script, options, text, error)) {
    std::remove(options.preprocess.wrapper.c_str());
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Written whole or not at all: a failed build leaves no half file behind.
  std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot write\n", output.c_str());
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "%s: %s\n", output.c_str(), std::strerror(errno));
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
