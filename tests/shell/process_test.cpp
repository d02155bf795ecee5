// The program as a process: exit codes and standard error.
#include <gtest/gtest.h>

#include "child_process.h"
#include "testfiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

using childprocess::Describe;
using childprocess::EnvChanges;
using childprocess::Outcome;
using childprocess::SanitizerOptions;

namespace {

Outcome RunChild(const std::vector<std::string>& argv, const EnvChanges& changes, const fs::path& cwd,
                 int timeoutMs = 20000, pid_t* started = nullptr) {
  return childprocess::Run(argv, changes, cwd.string(), timeoutMs, started);
}

fs::path BuildDir() { return fs::path(std::getenv("TARNVEL_BUILD_DIR")); }
fs::path Program() { return BuildDir() / "bin" / "tarnvel"; }

struct Scratch {
  testfiles::TempDir temp{"tarnvel-process"};
  fs::path dir{temp.path()};
};

int LineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines + (!text.empty() && text.back() != '\n');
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

// An X server (Xvfb) of the test's own, ended with the test.
class XServer {
 public:
  XServer() {
    int displayPipe[2];
    if (pipe(displayPipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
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
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }
  EnvChanges env() const {
    return {{"DISPLAY", display_},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"QT_QPA_PLATFORM", "xcb"},
            {"ASAN_OPTIONS", SanitizerOptions()}};
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The program on an X server, and a shell script of X tools that drives it; the program is ended
// with SIGTERM afterwards when asked.
struct XRun {
  Outcome program, script;
};

XRun RunOnXServer(const XServer& server, const fs::path& dir, const std::vector<std::string>& argv,
                  const std::string& script, bool endProgram) {
  XRun run;
  pid_t pid = 0;
  std::thread runner([&] { run.program = RunChild(argv, server.env(), dir, 30000, &pid); });
  run.script = RunChild({"/bin/sh", "-c", script}, server.env(), dir, 25000);
  if (endProgram && pid > 0) kill(pid, SIGTERM);
  runner.join();
  return run;
}

bool HaveXTools(const char* tools) {
  return RunChild({"/bin/sh", "-c", std::string("for t in ") + tools + "; do command -v $t || exit 1; done"}, {}, "/",
                  5000)
             .code == 0;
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
  if (!HaveXTools("Xvfb xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  Scratch scratch;
  XServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  XRun run = RunOnXServer(server, scratch.dir, {Program().string(), "ignored", "arguments"},
                          "w=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tarnvel$' | head -n 1) && "
                          "xdotool windowactivate --sync $w 2>/dev/null || xdotool windowfocus --sync $w; "
                          "pid=$(xdotool getwindowpid $w 2>/dev/null); [ -n \"$pid\" ] && grep '^Max core' /proc/$pid/limits; "
                          "sleep 0.3; xdotool key --clearmodifiers F3",
                          false);
  const Outcome& found = run.script;
  const Outcome& result = run.program;
  EXPECT_EQ(found.code, 0) << Describe(found);
  EXPECT_TRUE(result.exited) << Describe(result);
  EXPECT_EQ(result.code, 0) << Describe(result);
  EXPECT_TRUE(fs::exists(scratch.dir / "Tarnvel.ini"));
  // The running program has no core limit left: soft and hard are 0.
  std::istringstream limits(found.out.substr(std::min(found.out.find("Max core file size"), found.out.size())));
  std::string max, core, file, size, soft, hard;
  limits >> max >> core >> file >> size >> soft >> hard;
  EXPECT_EQ(soft + " " + hard, "0 0") << found.out;
}

// Another X client destroys the main window: the program ends as Exit ends it, storing its
// window position in the profile again.
TEST(Process, AMainWindowDestroyedByAnotherClientEndsTheProgramAsExitDoes) {
  if (!HaveXTools("Xvfb xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  Scratch scratch;
  XServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string destroy = (BuildDir() / "tests" / "shell_destroy_window").string();
  XRun run = RunOnXServer(server, scratch.dir, {Program().string()},
                          "w=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tarnvel$' | head -n 1) && "
                          "sleep 0.3 && rm Tarnvel.ini && '" + destroy + "' $w",
                          false);
  EXPECT_EQ(run.script.code, 0) << Describe(run.script);
  EXPECT_TRUE(run.program.exited) << Describe(run.program);
  EXPECT_EQ(run.program.code, 0) << Describe(run.program);
  EXPECT_TRUE(fs::exists(scratch.dir / "Tarnvel.ini"));
}

// A dialog frame with a title bar and a system menu asks the window manager for exactly those: no
// maximize or minimize button, and a size that cannot change.
TEST(Process, DialogFramesAskForTheirFlagsOnlyAndAFixedSize) {
  if (!HaveXTools("Xvfb xdotool xprop")) GTEST_SKIP() << "Xvfb, xdotool or xprop is not installed";
  Scratch scratch;
  XServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  XRun run = RunOnXServer(server, scratch.dir, {Program().string()},
                          "w=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tarnvel$' | head -n 1) && "
                          "xdotool windowfocus --sync $w && sleep 0.3 && xdotool key --clearmodifiers alt+f && "
                          "sleep 0.3 && xdotool key e && "
                          "d=$(timeout 15 xdotool search --sync --onlyvisible --name 'Encypt file' | head -n 1) && "
                          "xprop -id $d _MOTIF_WM_HINTS WM_NORMAL_HINTS",
                          true);
  const Outcome& found = run.script;
  ASSERT_EQ(found.code, 0) << Describe(found);

  // _MOTIF_WM_HINTS is flags, functions, decorations. Maximize and minimize are neither offered
  // (functions 16, 8) nor drawn (decorations 64, 32); the title (8) and the system menu (16) are.
  std::string hints = found.out.substr(std::min(found.out.find("= "), found.out.size()));
  unsigned long flags = 0, functions = 0, decorations = 0;
  ASSERT_EQ(sscanf(hints.c_str(), "= %lx, %lx, %lx", &flags, &functions, &decorations), 3) << found.out;
  EXPECT_EQ(functions & (16 | 8), 0u) << found.out;
  EXPECT_EQ(decorations & (64 | 32), 0u) << found.out;
  EXPECT_EQ(decorations & (8 | 16), 8u | 16u) << found.out;

  // WM_NORMAL_HINTS: the minimum size is the maximum size.
  auto sizeAfter = [&](const std::string& label) {
    size_t at = found.out.find(label);
    if (at == std::string::npos) return std::string();
    at += label.size();
    return found.out.substr(at, found.out.find('\n', at) - at);
  };
  std::string minimum = sizeAfter("minimum size: ");
  EXPECT_FALSE(minimum.empty()) << found.out;
  EXPECT_EQ(minimum, sizeAfter("maximum size: ")) << found.out;
}
