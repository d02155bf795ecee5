// Shared by the fuzz targets: a failed property aborts, saying which, so libFuzzer keeps the
// input; a scratch directory for targets that work on real files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#define FUZZ_CHECK(condition)                                                      \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

// A fresh directory under $TMPDIR, made on the first call and removed (with "<dir>.drives") when
// the run ends.
inline const std::string& ScratchDirectory() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnvel-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    return pattern;
  }();
  static const bool removeAtExit = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
      std::filesystem::remove(dir + ".drives", ignored);
    });
    return true;
  }();
  (void)removeAtExit;
  return dir;
}
