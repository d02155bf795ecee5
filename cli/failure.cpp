/*
 * Words the program's error messages and throws them as Failure, with the usage status for refused
 * requests and the failure status for system errors and everything else.
 */
#include "failure.h"

#include <cstring>

namespace tarnvelcli {

std::string Quoted(const std::string& name) {
  if (name == "standard input" || name == "standard output") return name;
  return "'" + name + "'";
}

void FailSystem(const std::string& verb, const std::string& name, int err) {
  throw Failure(kExitFailure, "cannot " + verb + " " + Quoted(name) + ": " + std::strerror(err));
}

void FailUsage(const std::string& message) { throw Failure(kExitUsage, message); }

void Fail(const std::string& message) { throw Failure(kExitFailure, message); }

}  // namespace tarnvelcli
