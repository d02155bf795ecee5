// Running tarnvel-cli as a real process from the tests, and the bytes the tests feed it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "testfiles.h"

namespace clitest {

using testfiles::ReadFile;
using testfiles::TempDir;
using testfiles::WriteFile;

// The test key: its words as a key file holds them, and its 32 bytes (word i little-endian).
extern const char kKeyWords[];
extern const unsigned char kKey[32];

std::string CliPath();
// A key or pass-phrase file as a careful user keeps it: readable by its owner only.
void WriteSecretFile(const std::string& path, const std::string& bytes);
std::string RandomBytes(size_t n, unsigned seed);
// The job format computed with the serial single-chunk calls, chunk by chunk.
std::string ReferenceEncrypt(const std::string& plain, const unsigned char key[32]);

struct Result {
  int exit = -1;   // the exit status, -1 when a signal ended it
  int signal = 0;  // the signal that ended it
  std::string out, err;
};

// As a descriptor for a standard stream: the stream is closed in the child.
inline constexpr int kClosed = -2;

// Runs tarnvel-cli with args; stdin gets the given bytes through a pipe and is then closed.
// stdout is collected through a pipe unless stdoutFd is given.
Result RunCli(const std::vector<std::string>& args, const std::string& input = "", int stdoutFd = -1);

// Starts tarnvel-cli with the given descriptors as its standard streams (-1: /dev/null,
// kClosed: none).
pid_t StartCli(const std::vector<std::string>& args, int in, int out, int err);
// Waits for the child and describes how it ended.
Result WaitCli(pid_t pid);

// What tarnvel-cli prints on standard error for a failure: the message on a line of its own.
inline std::string Message(const std::string& text) { return "tarnvel-cli: " + text + "\n"; }

// Reads everything from fd until end of file.
std::string Drain(int fd);

// The names in a directory (sorted) with their contents, to show that nothing changed.
std::string Snapshot(const std::string& dir);

}  // namespace clitest
