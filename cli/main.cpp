// tarnvel-cli: the desktop program's files and keys from the command line.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>

#include "failure.h"
#include <hardening.h>
#include "files.h"
#include "keysource.h"
#include "options.h"
#include "pipeline.h"
#include "progress.h"
#include "sealed_job.h"
#include "secret.h"
#include "stop_request.h"

using namespace tarnvelcli;

namespace {

constexpr size_t kProgramStack = std::max<size_t>(1024 * 1024, SecretThread::kDefaultStack);

// A closed standard stream must not be reused by the next open (the output would land in a key
// file or a pipe of ours): each is held by /dev/null opened the wrong way round, so using it
// fails with EBADF and is reported.
void HoldClosedStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

void PrintLine(const std::string& text) {
  std::string line = text + "\n";
  if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0)
    FailSystem("write", "standard output", errno);
}

// TARNVEL_CLI_PATH=in-place or stream overrides the choice by file system, to measure both.
std::optional<JobPath> PathAsked() {
  const char* asked = getenv("TARNVEL_CLI_PATH");
  if (!asked) return std::nullopt;
  if (std::string(asked) == "in-place") return JobPath::kInPlace;
  if (std::string(asked) == "stream") return JobPath::kStream;
  return std::nullopt;
}

void Transfer(const Options& o, StopRequest& stop) {
  const bool encrypt = o.command == Command::kEncrypt;
  Input input(o.input, stop);
  Output output(o.output, input, OutputPolicy{o.force, encrypt}, stop);
  std::unique_ptr<Secret> key = ObtainKey({o.passphrase_file, o.key_file, encrypt}, stop);
  std::optional<Progress> progress;
  if (o.progress.value_or(isatty(STDERR_FILENO) && input.size().has_value())) progress.emplace(input.size());
  JobParams params{encrypt ? Direction::kEncrypt : Direction::kDecrypt, key->data(), o.jobs, PathAsked()};
  Progress* shown = progress ? &*progress : nullptr;
  if (o.verbose) {
    const bool inPlace = ChoosePath(input, output, params) == JobPath::kInPlace;
    std::fprintf(stderr, "tarnvel-cli: %s, %u cipher threads\n", inPlace ? "in place" : "stream", o.jobs);
  }
  if (encrypt && o.sealed) {
    RunSealedEncrypt(input, output, params, shown, stop);
  } else if (SealedPeek peek; !encrypt && (peek = PeekSealedHeader(input, stop)).sealed) {
    RunSealedDecrypt(input, peek, &output, params, shown, stop);
  } else {
    RunJob(input, output, params, shown, stop);
  }
  if (stop.requested()) throw Interrupted();
  output.commit();
}

// A sealed file opened to the end without writing anything.
void Verify(const Options& o, StopRequest& stop) {
  Input input(o.input, stop);
  std::unique_ptr<Secret> key = ObtainKey({o.passphrase_file, o.key_file, false}, stop);
  const SealedPeek peek = PeekSealedHeader(input, stop);
  if (!peek.sealed)
    throw Failure(kExitNotVerified, Quoted(input.name()) + " is not a sealed file: only sealed files can be verified");
  std::optional<Progress> progress;
  if (o.progress.value_or(isatty(STDERR_FILENO) && input.size().has_value())) progress.emplace(input.size());
  JobParams params{Direction::kDecrypt, key->data(), o.jobs};
  const uint64_t bytes = RunSealedDecrypt(input, peek, nullptr, params, progress ? &*progress : nullptr, stop);
  if (stop.requested()) throw Interrupted();
  PrintLine(Quoted(input.name()) + ": verified, " + std::to_string(bytes) + " bytes");
}

int Run(const Options& o, StopRequest& stop) {
  switch (o.command) {
    case Command::kHelp:
      std::fputs(UsageText(), stdout);
      break;
    case Command::kVersion:
      PrintLine("tarnvel-cli " TARNVEL_VERSION);
      break;
    case Command::kKeygen:
      GenerateKeyFile(o.output);
      break;
    case Command::kKcv:
      PrintLine(CheckValueText(*ObtainKey({o.passphrase_file, o.key_file, false}, stop)));
      break;
    case Command::kEncrypt:
    case Command::kDecrypt:
      Transfer(o, stop);
      break;
    case Command::kVerify:
      Verify(o, stop);
      break;
  }
  return kExitOk;
}

void Complain(const std::string& message) { std::fprintf(stderr, "tarnvel-cli: %s\n", message.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStreams();
  hardening::DisableCoreDumps();  // keys live in this process: no core, no ptrace by others
  signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error, reported like any other
  StopRequest stop;
  int status = kExitOk;
  try {
    Options options;
    try {
      options = ParseOptions(argc, argv);
    } catch (const Failure& f) {
      Complain(std::string(f.what()) + "\nTry 'tarnvel-cli --help'.");
      return f.status();
    }
    // The program's own thread derives keys and may encipher a short input itself: its stack
    // is secret memory too.
    OnSecretStack([&] { status = Run(options, stop); }, kProgramStack);
  } catch (const Interrupted&) {
    status = kExitFailure;
  } catch (const Failure& f) {
    Complain(f.what());
    status = f.status();
  } catch (const std::bad_alloc&) {
    Complain("out of memory");
    status = kExitFailure;
  } catch (const std::exception& e) {
    Complain(e.what());
    status = kExitFailure;
  }
  // Everything is cleaned up by now; a stop by signal ends the process by that signal.
  stop.reraise();
  return status;
}
