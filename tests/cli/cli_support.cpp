#include "cli_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>

#include <gost89.h>

namespace clitest {

namespace {
// A child that ends early must fail a test, not kill the test process by SIGPIPE.
const bool kPipesFail = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}  // namespace

const char kKeyWords[] = "1981A28B 0BF29905 D348FD26 F924A58A 68FB3FFD 42DD8309 66E0A046 A4E65897\n";
const unsigned char kKey[32] = {0x8B, 0xA2, 0x81, 0x19, 0x05, 0x99, 0xF2, 0x0B, 0x26, 0xFD, 0x48,
                                0xD3, 0x8A, 0xA5, 0x24, 0xF9, 0xFD, 0x3F, 0xFB, 0x68, 0x09, 0x83,
                                0xDD, 0x42, 0x46, 0xA0, 0xE0, 0x66, 0x97, 0x58, 0xE6, 0xA4};

std::string CliPath() {
  const char* build = std::getenv("TARNVEL_BUILD_DIR");
  return std::string(build ? build : "..") + "/bin/tarnvel-cli";
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i += 8) {
    uint64_t v = random();
    for (size_t b = 0; b < 8 && i + b < n; ++b) s[i + b] = char(v >> (8 * b));
  }
  return s;
}

std::string ReferenceEncrypt(const std::string& plain, const unsigned char key[32]) {
  kboxinit();
  std::string out(plain.size(), '\0');
  for (size_t at = 0; at < plain.size(); at += 4096) {
    uint32_t n = uint32_t(std::min<size_t>(4096, plain.size() - at)), length = 0;
    gostEncryptStr(plain.data() + at, n, out.data() + at, &length, key);
  }
  return out;
}

pid_t StartCli(const std::vector<std::string>& args, int in, int out, int err) {
  std::vector<std::string> all{CliPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    int fds[3] = {in, out, err};
    for (int i = 0; i < 3; ++i) {
      if (fds[i] == kClosed) close(i);
      else dup2(fds[i] >= 0 ? fds[i] : null, i);
    }
    // The signals the test process blocks or ignores come back to their defaults.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

Result WaitCli(pid_t pid) {
  Result r;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) r.exit = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

void WriteSecretFile(const std::string& path, const std::string& bytes) {
  WriteFile(path, bytes);
  if (chmod(path.c_str(), 0600) != 0) throw std::runtime_error("cannot chmod " + path);
}

std::string Drain(int fd) {
  std::string s;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return s;
    s.append(buffer, size_t(n));
  }
}

Result RunCli(const std::vector<std::string>& args, const std::string& input, int stdoutFd) {
  int in[2], out[2] = {-1, -1}, err[2];
  const bool collect = stdoutFd == -1;
  if (pipe2(in, O_CLOEXEC) || pipe2(err, O_CLOEXEC) || (collect && pipe2(out, O_CLOEXEC))) std::abort();
  pid_t pid = StartCli(args, in[0], collect ? out[1] : stdoutFd, err[1]);
  close(in[0]);
  close(err[1]);
  if (out[1] >= 0) close(out[1]);
  // One poll loop feeds stdin and collects both outputs, so no pipe fills up and blocks.
  Result collected;
  size_t fed = 0;
  int inFd = in[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  int outFd = out[0], errFd = err[0];
  while (inFd >= 0 || outFd >= 0 || errFd >= 0) {
    pollfd fds[3] = {{inFd, POLLOUT, 0}, {outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (inFd >= 0 && fds[0].revents) {
      ssize_t n = write(inFd, input.data() + fed, input.size() - fed);
      if (n > 0) fed += size_t(n);
      if ((n < 0 && errno != EAGAIN) || fed == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
    std::string* sinks[3] = {nullptr, &collected.out, &collected.err};
    int* fdOf[3] = {nullptr, &outFd, &errFd};
    for (int i = 1; i < 3; ++i) {
      if (*fdOf[i] < 0 || !fds[i].revents) continue;
      char buffer[65536];
      ssize_t n = read(*fdOf[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, size_t(n));
      } else if (n == 0 || errno != EINTR) {
        close(*fdOf[i]);
        *fdOf[i] = -1;
      }
    }
  }
  Result r = WaitCli(pid);
  r.out = std::move(collected.out);
  r.err = std::move(collected.err);
  return r;
}

std::string Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (e.is_symlink()) entries[name] = "-> " + std::filesystem::read_symlink(e.path()).string();
    else if (e.is_regular_file()) entries[name] = ReadFile(e.path().string());
    else entries[name] = "(other)";
  }
  std::string s;
  for (auto& [name, content] : entries)
    s += name + " [" + std::to_string(content.size()) + "] " + std::to_string(std::hash<std::string>{}(content)) + "\n";
  return s;
}

}  // namespace clitest
