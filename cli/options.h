// The command line: a command, its options and at most one input.
#pragma once

#include <optional>
#include <string>

namespace tarnvelcli {

enum class Command { kEncrypt, kDecrypt, kVerify, kKeygen, kKcv, kHelp, kVersion };

struct Options {
  Command command = Command::kHelp;
  std::string input;   // empty or "-": standard input
  std::string output;  // empty or "-": standard output
  std::string passphrase_file;
  std::string key_file;
  bool force = false;
  bool sealed = false;  // encrypt: the sealed format
  unsigned jobs = 0;  // 0: one per processor the process may use
  std::optional<bool> progress;  // unset: when standard error is a terminal
  bool verbose = false;          // tell how the job runs
};

// Throws Failure with kExitUsage on a bad command line.
Options ParseOptions(int argc, char** argv);

const char* UsageText();

// The processors this process may run on.
unsigned AvailableProcessors();

}  // namespace tarnvelcli
