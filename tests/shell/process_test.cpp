// The program as a process: exit codes, standard error, installation.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  bool exited = false;  // false: killed by a signal or by the timeout
  int code = -1;
  int signal = 0;
  bool timedOut = false;
  std::string out, err;
};

// Environment changes: a value sets the variable, std::nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

std::vector<std::string> Environment(const EnvChanges& changes) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; e++) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (auto& [name, value] : changes) {
    if (value)
      env[name] = *value;
    else
      env.erase(name);
  }
  std::vector<std::string> list;
  for (auto& [name, value] : env) list.push_back(name + "=" + value);
  return list;
}

// Runs argv in cwd; waits at most timeoutMs, then kills it. Also returns what it printed.
Outcome RunChild(const std::vector<std::string>& argv, const EnvChanges& changes, const fs::path& cwd,
            int timeoutMs = 20000, pid_t* started = nullptr) {
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {};
  std::vector<std::string> envList = Environment(changes);
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : envList) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  if (started) *started = pid;
  close(outPipe[1]);
  close(errPipe[1]);
  Outcome outcome;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) {
      outcome.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, left) <= 0) continue;
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        open--;
      } else {
        (i == 0 ? outcome.out : outcome.err).append(buffer, size_t(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.exited = WIFEXITED(status);
  outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

fs::path BuildDir() { return fs::path(std::getenv("TARNVEL_BUILD_DIR")); }
fs::path Program() { return BuildDir() / "bin" / "tarnvel"; }

struct Scratch {
  testfiles::TempDir temp{"tarnvel-process"};
  fs::path dir{temp.path()};
};

// Exit codes must stay meaningful in a sanitizer build: no leak report at exit, and no strict string
// checks, which the X keyboard library fails in the toolkit's start-up.
std::string SanitizerOptions() {
  const char* old = std::getenv("ASAN_OPTIONS");
  return std::string(old ? old : "") + (old && *old ? ":" : "") + "detect_leaks=0:strict_string_checks=0";
}

int LineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (!text.empty() && text.back() != '\n');
}

std::string Describe(const Outcome& o) {
  std::ostringstream s;
  s << "exited=" << o.exited << " code=" << o.code << " signal=" << o.signal << " timedOut=" << o.timedOut
    << "\nstdout: " << o.out << "\nstderr: " << o.err;
  return s.str();
}

// Without a display: one clear line on standard error and exit code 1, never an abort.
void ExpectNoDisplayExit(const fs::path& program, const fs::path& cwd, const std::optional<std::string>& platform) {
  Outcome o = RunChild({program.string(), "-platform", "offscreen"},
                  {{"DISPLAY", std::nullopt},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"QT_QPA_PLATFORM", platform},
                   {"LD_LIBRARY_PATH", std::nullopt},
                   {"ASAN_OPTIONS", SanitizerOptions()}},
                  cwd);
  EXPECT_TRUE(o.exited) << Describe(o);
  EXPECT_EQ(o.code, 1) << Describe(o);
  EXPECT_EQ(LineCount(o.err), 1) << Describe(o);
  EXPECT_NE(o.err.find("display"), std::string::npos) << Describe(o);
  EXPECT_EQ(o.out, "");
}

}  // namespace

TEST(Process, WithoutADisplayItSaysSoOnOneLineAndExitsWithOne) {
  Scratch scratch;
  // The arguments ("-platform offscreen") must be ignored, not handed to the toolkit.
  for (auto platform : {std::optional<std::string>("xcb"), std::optional<std::string>()}) {
    SCOPED_TRACE(platform ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM unset");
    ExpectNoDisplayExit(Program(), scratch.dir, platform);
  }
  EXPECT_FALSE(fs::exists(scratch.dir / "Tarnvel.ini"));
  EXPECT_FALSE(fs::exists(scratch.dir / "core"));
}

TEST(Process, ClassRegistrationFailureEndsWithExitCodeOne) {
  Scratch scratch;
  Outcome o = RunChild({Program().string()},
                  {{"QT_QPA_PLATFORM", "offscreen"},
                   {"OS2_FAULTS", "WinRegisterClass:1=0"},
                   {"ASAN_OPTIONS", SanitizerOptions()}},
                  scratch.dir);
  EXPECT_TRUE(o.exited) << Describe(o);
  EXPECT_EQ(o.code, 1) << Describe(o);
  EXPECT_FALSE(fs::exists(scratch.dir / "Tarnvel.ini")) << "registration comes before the profile";
}

// Under an X server (Xvfb) the program starts, shows its window and ends with F3, exit code 0.
TEST(Process, RunsOnAnXServerAndEndsWithF3) {
  if (RunChild({"/bin/sh", "-c", "command -v Xvfb && command -v xdotool"}, {}, "/", 5000).code != 0)
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  Scratch scratch;
  int displayPipe[2];
  ASSERT_EQ(pipe(displayPipe), 0);
  pid_t server = fork();
  if (server == 0) {
    close(displayPipe[0]);
    std::string fd = std::to_string(displayPipe[1]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24", (char*)nullptr);
    _exit(127);
  }
  close(displayPipe[1]);
  std::string number;
  char c;
  while (read(displayPipe[0], &c, 1) == 1 && c != '\n') number += c;
  close(displayPipe[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  std::string display = ":" + number;
  EnvChanges env = {{"DISPLAY", display},
                    {"WAYLAND_DISPLAY", std::nullopt},
                    {"QT_QPA_PLATFORM", "xcb"},
                    {"ASAN_OPTIONS", SanitizerOptions()}};

  pid_t program = 0;
  Outcome result;
  std::thread runner([&] { result = RunChild({Program().string(), "ignored", "arguments"}, env, scratch.dir, 30000, &program); });
  Outcome found = RunChild({"/bin/sh", "-c",
                       "w=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tarnvel$' | head -n 1) && "
                       "xdotool windowactivate --sync $w 2>/dev/null || xdotool windowfocus --sync $w; "
                       "sleep 0.3; xdotool key --clearmodifiers F3"},
                      env, scratch.dir, 25000);
  runner.join();
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  EXPECT_EQ(found.code, 0) << Describe(found);
  EXPECT_TRUE(result.exited) << Describe(result);
  EXPECT_EQ(result.code, 0) << Describe(result);
  EXPECT_TRUE(fs::exists(scratch.dir / "Tarnvel.ini"));
}

// cmake --install puts the program, its libraries, the desktop entry and the icons under a prefix, and
// the installed program finds its libraries from any directory.
TEST(Process, InstalledProgramStartsFromAnyDirectory) {
  Scratch scratch;
  // A blank in the prefix: the desktop entry must quote the program, the loader must still find the libraries.
  fs::path prefix = scratch.dir / "install prefix";
  Outcome install = RunChild({TARNVEL_CMAKE, "--install", BuildDir().string(), "--prefix", prefix.string()}, {}, "/", 120000);
  ASSERT_EQ(install.code, 0) << Describe(install);

  fs::path program = prefix / "bin" / "tarnvel";
  ASSERT_TRUE(fs::exists(program));
  for (const char* library : {"libos2dos.so", "libos2pmq.so", "libos2pm.so", "libos2help.so", "libgost89.so", "libtarnvel.so",
                              "libdskaux.so"})
    EXPECT_TRUE(fs::exists(prefix / "lib" / library)) << library;

  // The help library is installed by its own rules, wherever they put it.
  if (fs::exists(BuildDir() / "bin" / "Tarnvel.hlp")) {
    bool found = false;
    for (auto& entry : fs::recursive_directory_iterator(prefix)) found |= entry.path().filename() == "Tarnvel.hlp";
    EXPECT_TRUE(found) << "Tarnvel.hlp under the prefix";
  }

  EXPECT_TRUE(fs::exists(prefix / "lib" / "libos2help.so"));
  EXPECT_TRUE(fs::exists(prefix / "share" / "tarnvel" / "Tarnvel.hlp")) << "the help library in the data directory";

  std::ifstream desktopFile(prefix / "share" / "applications" / "tarnvel.desktop");
  std::string desktop((std::istreambuf_iterator<char>(desktopFile)), std::istreambuf_iterator<char>());
  EXPECT_EQ(desktop.rfind("[Desktop Entry]\n", 0), 0u) << desktop;
  EXPECT_NE(desktop.find("\nExec=\"" + program.string() + "\"\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=tarnvel\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nType=Application\n"), std::string::npos) << desktop;

  std::ifstream png(prefix / "share" / "icons" / "hicolor" / "32x32" / "apps" / "tarnvel.png", std::ios::binary);
  char header[24] = {};
  png.read(header, sizeof header);
  EXPECT_EQ(std::memcmp(header, "\x89PNG\r\n\x1a\n", 8), 0) << "a PNG file";
  EXPECT_EQ(std::memcmp(header + 16, "\0\0\0\x20\0\0\0\x20", 8), 0) << "32 by 32";

  // Every library of ours resolves inside the prefix, not in the build tree.
  Outcome ldd = RunChild({"/usr/bin/ldd", program.string()}, {{"LD_LIBRARY_PATH", std::nullopt}}, "/");
  EXPECT_EQ(ldd.code, 0) << Describe(ldd);
  EXPECT_EQ(ldd.out.find("not found"), std::string::npos) << ldd.out;
  EXPECT_EQ(ldd.out.find(BuildDir().string()), std::string::npos) << ldd.out;
  for (const char* library : {"libos2dos.so", "libos2pm.so", "libgost89.so", "libtarnvel.so"}) {
    auto at = ldd.out.find(std::string(library) + " => ");
    ASSERT_NE(at, std::string::npos) << library << " in\n" << ldd.out;
    std::string resolved = ldd.out.substr(at, ldd.out.find('\n', at) - at);
    EXPECT_NE(resolved.find(" => " + prefix.string() + "/"), std::string::npos) << resolved;
  }

  // Started from elsewhere it loads and runs up to the display check.
  fs::path elsewhere = scratch.dir / "elsewhere";
  fs::create_directories(elsewhere);
  ExpectNoDisplayExit(program, elsewhere, std::string("xcb"));
}
