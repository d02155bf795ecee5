// Failures and exit statuses. Everything below main() throws Failure; main() prints it once.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace tarnvelcli {

enum ExitStatus : int {
  kExitOk = 0,
  kExitUsage = 1,    // bad command line, or a request refused before anything was written
  kExitFailure = 2,  // input/output or key failure
};

class Failure : public std::runtime_error {
 public:
  Failure(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// A stop asked for by SIGINT, SIGTERM or SIGHUP; the job is abandoned like a failure.
class Interrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

// Runs body and hands what it throws to failed: how a thread of a job reports to the others.
template <class Body, class Failed>
void RunReporting(Body body, Failed failed) {
  try {
    body();
  } catch (...) {
    failed(std::current_exception());
  }
}

// "cannot <verb> 'name': <strerror(err)>"; name is quoted unless it is a stream's description.
[[noreturn]] void FailSystem(const std::string& verb, const std::string& name, int err);
[[noreturn]] void FailUsage(const std::string& message);
[[noreturn]] void Fail(const std::string& message);
// "tarnvel-cli: warning: message" on standard error; the job goes on.
void Warn(const std::string& message);

// A file name or argument as messages show it: quoted for the shell with control characters
// escaped (as ls does), or a description such as "standard input" as is.
std::string Quoted(const std::string& name);

}  // namespace tarnvelcli
