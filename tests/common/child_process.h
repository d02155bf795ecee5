// Runs a program as a child process with a changed environment, a working directory and a time
// limit, and collects what it printed: the tests of the real program as a process.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace childprocess {

struct Outcome {
  bool exited = false;  // false: killed by a signal or by the time limit
  int code = -1;
  int signal = 0;
  bool timedOut = false;
  std::string out, err;
};

// Environment changes: a value sets the variable, std::nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Runs argv in cwd; waits at most timeoutMs, then kills it. *started receives the child's id.
Outcome Run(const std::vector<std::string>& argv, const EnvChanges& changes, const std::string& cwd,
            int timeoutMs = 20000, pid_t* started = nullptr);

// The outcome in one text, for failure messages.
std::string Describe(const Outcome& outcome);

// ASAN_OPTIONS for a child whose exit code must stay meaningful in a sanitizer build: no leak
// report at exit, and no strict string checks, which the X keyboard library fails in the
// toolkit's start-up.
std::string SanitizerOptions();

}  // namespace childprocess
