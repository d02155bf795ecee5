#include "dostest.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace dostest {
namespace {

// Before anything in the process asks for a drive: a private map and configuration
// directory, so that no test reads or writes the user's own.
struct PrivateEnvironment {
  std::string dir;
  PrivateEnvironment() {
    char pattern[] = "/tmp/dostest-env-XXXXXX";
    dir = ::mkdtemp(pattern);
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    const std::string map = dir + "/drives";
    std::ofstream(map) << "C: /\n";
    ::setenv("OS2_DRIVEMAP", map.c_str(), 1);
  }
  ~PrivateEnvironment() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

PrivateEnvironment& Environment() {
  static PrivateEnvironment env;
  return env;
}

const PrivateEnvironment& kEnvironmentAtStart = Environment();

int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int* toChild,
          int* fromChild) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> argStore = {testfiles::BesideTestProgram("dos_child")};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int err = posix_spawn(&pid, argStore[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (err != 0) throw std::runtime_error("cannot start " + argStore[0]);
  *toChild = in[1];
  *fromChild = out[0];
  return pid;
}

int WaitExit(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

APIRET UseDriveMap(const std::string& mapText) {
  const std::string map = Environment().dir + "/drives";
  std::ofstream(map, std::ios::trunc) << mapText;
  ::setenv("OS2_DRIVEMAP", map.c_str(), 1);
  return LxReloadDriveMap();
}

int RunChild(const std::vector<std::string>& args, std::string* out, const std::vector<std::string>& extraEnv) {
  int toChild = -1, fromChild = -1;
  const int pid = Spawn(args, extraEnv, &toChild, &fromChild);
  ::close(toChild);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fromChild, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  ::close(fromChild);
  if (out) *out = text;
  return WaitExit(pid);
}

HeldChild::HeldChild(const std::vector<std::string>& args) {
  pid_ = Spawn(args, {}, &toChild_, &fromChild_);
  char c;
  while (::read(fromChild_, &c, 1) == 1 && c != '\n') line_ += c;
}

HeldChild::~HeldChild() { Release(); }

std::string HeldChild::NextLine(int msTimeout) {
  std::string line;
  for (;;) {
    struct pollfd p = {fromChild_, POLLIN, 0};
    char c;
    if (::poll(&p, 1, msTimeout) <= 0 || ::read(fromChild_, &c, 1) != 1) return "";
    if (c == '\n') return line;
    line += c;
  }
}

int HeldChild::WaitForEnd() {
  if (pid_ < 0) return -1;
  const int rc = WaitExit(pid_);
  pid_ = -1;
  ::close(toChild_);
  ::close(fromChild_);
  return rc;
}

int HeldChild::Release() {
  if (pid_ < 0) return -1;
  ::close(toChild_);
  ::close(fromChild_);
  const int rc = WaitExit(pid_);
  pid_ = -1;
  return rc;
}

}  // namespace dostest
