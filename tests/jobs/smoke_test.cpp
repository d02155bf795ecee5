/* The real program as a user meets it: build/bin/tarnvel under an X server of
 * its own, driven by keyboard events, encrypts and decrypts a file, and takes a
 * file dragged from another program. */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "worker_support.h"

extern char** environ;

using namespace jobtest;

namespace {

bool OnPath(const char* tool)
{
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& cwd)
{
  // extraEnv replaces what the environment holds under the same names.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& x : extraEnv)
      replaced = replaced || x.rfind(name, 0) == 0;
    if (!replaced)
      env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp, argv;
  for (std::string& s : env)
    envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> a = args;
  for (std::string& s : a)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
      _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid)
{
  if (pid <= 0)
    return;
  int status;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
      usleep(20000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
}

class Smoke : public ::testing::Test {
 protected:
  void SetUp() override
  {
    const char* build = getenv("TARNVEL_BUILD_DIR");
    program_ = std::string(build ? build : ".") + "/bin/tarnvel";
    struct stat st;
    if (stat(program_.c_str(), &st) != 0)
      GTEST_SKIP() << "no program at " << program_;
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool missing";
    // A display number nobody holds.
    for (int n = 90 + getpid() % 50; n < 250; ++n) {
      if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) != 0 &&
          access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0) {
        display_ = ":" + std::to_string(n);
        break;
      }
    }
    xvfb_ = Spawn({"/usr/bin/Xvfb", display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, "");
    for (int i = 0; i < 100 && !XdoOk("getdisplaygeometry"); ++i)
      usleep(50000);
    ASSERT_TRUE(XdoOk("getdisplaygeometry")) << "Xvfb did not come up on " << display_;
  }

  void TearDown() override
  {
    Stop(source_pid_);
    Stop(program_pid_);
    Stop(xvfb_);
  }

  // The centre of the visible window with that exact title; false when there is none.
  bool Centre(const std::string& title, int* x, int* y)
  {
    const std::string cmd = "DISPLAY=" + display_ + " timeout 20 xdotool search --sync --onlyvisible --name '^" +
                            title + "$' getwindowgeometry --shell 2>/dev/null";
    FILE* out = popen(cmd.c_str(), "r");
    if (!out)
      return false;
    int left = -1, top = -1, width = -1, height = -1;
    char line[256];
    while (fgets(line, sizeof line, out)) {
      sscanf(line, "X=%d", &left);
      sscanf(line, "Y=%d", &top);
      sscanf(line, "WIDTH=%d", &width);
      sscanf(line, "HEIGHT=%d", &height);
    }
    pclose(out);
    *x = left + width / 2;
    *y = top + height / 2;
    return left >= 0 && top >= 0 && width > 0 && height > 0;
  }

  // Presses the mouse in one window, moves it over to the other in steps and lets go there.
  bool DragAndDrop(const std::string& from, const std::string& to)
  {
    int x0, y0, x1, y1;
    if (!Centre(from, &x0, &y0) || !Centre(to, &x1, &y1))
      return false;
    bool ok = XdoOk("mousemove " + std::to_string(x0) + " " + std::to_string(y0)) && XdoOk("mousedown 1");
    for (int step = 1; ok && step <= 8; ++step) {
      usleep(100000);  // the drag source and the target answer each move before the next
      ok = XdoOk("mousemove " + std::to_string(x0 + (x1 - x0) * step / 8) + " " +
                 std::to_string(y0 + (y1 - y0) * step / 8));
    }
    usleep(200000);
    return XdoOk("mouseup 1") && ok;
  }

  bool XdoOk(const std::string& args)
  {
    std::string cmd = "DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
  }

  // Waits for a window whose title is exactly title and gives it the keyboard focus.
  bool FocusWindow(const std::string& title)
  {
    const std::string search = "search --sync --onlyvisible --name '^" + title + "$'";
    std::string cmd = "DISPLAY=" + display_ + " timeout 20 xdotool " + search + " windowfocus --sync >/dev/null 2>&1";
    bool ok = system(cmd.c_str()) == 0;
    usleep(300000);  // the window takes the focus and draws before keys arrive
    if (!ok)
      ScreenshotRoot("smoke_no_" + title);
    return ok;
  }

  // The whole screen, to see what the user would have seen when a step fails.
  void ScreenshotRoot(std::string name)
  {
    for (char& c : name)
      if (c == ' ')
        c = '_';
    const char* dir = getenv("TARNVEL_SCREENSHOTS");
    if (!dir || !OnPath("import"))
      return;
    mkdir(dir, 0755);
    std::string cmd = "import -display " + display_ + " -window root '" + dir + "/" + name + ".png' >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0)
      fprintf(stderr, "no screenshot %s\n", name.c_str());
  }

  bool WindowGone(const std::string& title)
  {
    for (int i = 0; i < 200; ++i) {
      if (!XdoOk("search --onlyvisible --name '^" + title + "$'"))
        return true;
      usleep(100000);
    }
    return false;
  }

  // Starts the program in home/work with an empty home: the first start writes its profile
  // there, and the default names lie in the home directory. Then makes the selected keys from a
  // pass phrase (Generate keys, Alt+G).
  void StartWithKeys(const TempDir& home)
  {
    mkdir(home.file("work").c_str(), 0700);
    WriteFile(home.file("drives"), "C: /\nH: " + home.path() + "\n");
    program_pid_ = Spawn({program_},
                         {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "HOME=" + home.path(),
                          "XDG_CONFIG_HOME=" + home.file(".config"), "OS2_DRIVEMAP=" + home.file("drives")},
                         home.file("work"));
    ASSERT_TRUE(FocusWindow("Tarnvel")) << "main window";
    ASSERT_TRUE(Keys("alt+g"));
    ASSERT_TRUE(FocusWindow("Tarnvel - Generate keys")) << "key dialog";
    ASSERT_TRUE(TypeText("smoke test pass phrase"));
    ASSERT_TRUE(Keys("Return"));
    ASSERT_TRUE(WindowGone("Tarnvel - Generate keys"));
  }

  // F3 in the main window; true when the program then ends with 0.
  bool Exit()
  {
    if (!FocusWindow("Tarnvel") || !Keys("F3"))
      return false;
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 100 && (ended = waitpid(program_pid_, &status, WNOHANG)) == 0; ++i)
      usleep(100000);
    if (ended != program_pid_)
      return false;  // still running: TearDown stops it
    program_pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The menu keys in the main window, and the job dialog they open has the keyboard.
  bool OpenJobDialog(const std::string& keys, const std::string& title)
  {
    return FocusWindow("Tarnvel") && Keys(keys) && FocusWindow(title);
  }

  // The job in the dialog ends with the completion box; OK, then Cancel closes the dialog.
  bool CompleteAndClose(const std::string& title)
  {
    return FocusWindow("Completion status") && Keys("Return") && WindowGone("Completion status") &&
           FocusWindow(title) && Keys("alt+c") && WindowGone(title);
  }

  // What a command run against the display prints.
  std::string Output(const std::string& args)
  {
    std::string cmd = "DISPLAY=" + display_ + " " + args + " 2>/dev/null", out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
      return out;
    char chunk[512];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
      out.append(chunk, n);
    pclose(pipe);
    return out;
  }

  // The X window with exactly that title, as a number; 0 if none.
  unsigned long WindowId(const std::string& title)
  {
    return strtoul(Output("xdotool search --onlyvisible --name '^" + title + "$'").c_str(), nullptr, 10);
  }

  bool Keys(const std::string& keys) { return XdoOk("key --delay 60 " + keys); }
  bool TypeText(const std::string& text) { return XdoOk("type --delay 20 '" + text + "'"); }

  std::string program_, display_;
  pid_t xvfb_ = -1, program_pid_ = -1, source_pid_ = -1;
};

// The window manager is told that a dialog is modal and whose it is; the windows' class is the
// desktop entry's, and the program takes up the launcher's startup notification.
TEST_F(Smoke, DialogsAreModalAndTheWindowsMatchTheDesktopEntry)
{
  if (!OnPath("xprop") || !OnPath("xev"))
    GTEST_SKIP() << "xprop or xev missing";
  TempDir home;
  // The launcher's notification ends with a message to the root window once a window shows.
  const std::string rootEvents = home.file("root-events");
  ASSERT_EQ(system(("DISPLAY=" + display_ + " timeout 8 xev -root -event property >'" + rootEvents + "' 2>&1 &").c_str()), 0);
  usleep(300000);
  mkdir(home.file("work").c_str(), 0700);
  WriteFile(home.file("drives"), "C: /\nH: " + home.path() + "\n");
  program_pid_ = Spawn({program_},
                       {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "HOME=" + home.path(),
                        "XDG_CONFIG_HOME=" + home.file(".config"), "OS2_DRIVEMAP=" + home.file("drives"),
                        "DESKTOP_STARTUP_ID=smoke-launch_TIME0"},
                       home.file("work"));
  ASSERT_TRUE(FocusWindow("Tarnvel")) << "main window";
  const unsigned long main = WindowId("Tarnvel");
  ASSERT_NE(main, 0u);
  std::string mainProps = Output("xprop -id " + std::to_string(main) + " WM_CLASS");
  EXPECT_NE(ReadFile(rootEvents).find("_NET_STARTUP_INFO_BEGIN"), std::string::npos) << "startup not completed";

  const char* source = getenv("TARNVEL_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string entry = ReadFile(std::string(source) + "/packaging/org.tarnvel.Tarnvel.desktop.in");
  const size_t key = entry.find("\nStartupWMClass=");
  ASSERT_NE(key, std::string::npos) << entry;
  const size_t from = key + 16;
  const std::string windowClass = entry.substr(from, entry.find('\n', from) - from);
  // WM_CLASS(STRING) = "instance", "class"
  EXPECT_NE(mainProps.find(", \"" + windowClass + "\"\n"), std::string::npos) << mainProps;

  ASSERT_TRUE(OpenJobDialog("alt+f e", "Tarnvel - Encypt file")) << "encrypt dialog";
  const unsigned long dialog = WindowId("Tarnvel - Encypt file");
  std::string props = Output("xprop -id " + std::to_string(dialog) + " _NET_WM_STATE WM_TRANSIENT_FOR");
  EXPECT_NE(props.find("_NET_WM_STATE_MODAL"), std::string::npos) << props;
  const size_t hash = props.find("WM_TRANSIENT_FOR(WINDOW): window id # ");
  ASSERT_NE(hash, std::string::npos) << props;
  EXPECT_EQ(strtoul(props.c_str() + hash + 38, nullptr, 16), main) << props;
  ASSERT_TRUE(Keys("alt+c") && WindowGone("Tarnvel - Encypt file"));
  EXPECT_TRUE(Exit());
}

TEST_F(Smoke, EncryptAndDecryptAFileWithTheKeyboard)
{
  TempDir home;
  const std::string plain = PatternBytes(3 * 4096 + 777, 21);
  WriteFile(home.file("plain.bin"), plain);
  StartWithKeys(home);
  if (HasFatalFailure())
    return;

  // File, Encrypt: the source typed, the default target, Enter starts.
  ASSERT_TRUE(OpenJobDialog("alt+f e", "Tarnvel - Encypt file")) << "encrypt dialog";
  ASSERT_TRUE(TypeText("H:\\plain.bin"));
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(CompleteAndClose("Tarnvel - Encypt file")) << "encryption did not complete";

  // File, Decrypt: both default names, Enter starts.
  ASSERT_TRUE(OpenJobDialog("alt+f d", "Tarnvel - Decrypt file")) << "decrypt dialog";
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(CompleteAndClose("Tarnvel - Decrypt file")) << "decryption did not complete";
  EXPECT_TRUE(Exit());

  const std::string cipher = ReadFile(home.file("UNTITLED.TNV"));
  EXPECT_EQ(cipher.size(), plain.size());
  EXPECT_FALSE(cipher == plain);
  EXPECT_TRUE(ReadFile(home.file("Decrypt")) == plain);
  EXPECT_TRUE(FileExists(home.file("work/Tarnvel.ini")));
}

TEST_F(Smoke, AFileDraggedFromAnotherProgramOntoTheEncryptDialogIsEncrypted)
{
  TempDir home;
  const std::string plain = PatternBytes(2 * 4096 + 5, 7);
  WriteFile(home.file("dropped.bin"), plain);
  StartWithKeys(home);
  if (HasFatalFailure())
    return;
  ASSERT_TRUE(OpenJobDialog("alt+f e", "Tarnvel - Encypt file")) << "encrypt dialog";

  const char* build = getenv("TARNVEL_BUILD_DIR");
  source_pid_ = Spawn({std::string(build ? build : ".") + "/tests/jobs_drag_source", home.file("dropped.bin")},
                      {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb"}, "");
  ASSERT_TRUE(DragAndDrop("tarnvel-drag-source", "Tarnvel - Encypt file"));

  // The dropped file is the source: Enter encrypts it to the default name.
  ASSERT_TRUE(FocusWindow("Tarnvel - Encypt file"));
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(CompleteAndClose("Tarnvel - Encypt file")) << "the dropped file was not encrypted";
  EXPECT_TRUE(Exit());

  const std::string cipher = ReadFile(home.file("UNTITLED.TNV"));
  EXPECT_EQ(cipher.size(), plain.size());
  EXPECT_FALSE(cipher == plain);
}

// SIGTERM, SIGINT or SIGHUP during a job: the job stops at a chunk and the program ends as
// Exit ends it, writing its profile; a file the job was to replace stays whole, and a name that
// was free gets no partial file.
TEST_F(Smoke, ASignalDuringAJobEndsTheProgramAsExitDoes)
{
  const std::string old = "the file the user agreed to overwrite";
  const struct {
    int sig;
    bool existed;
  } cases[] = {{SIGTERM, true}, {SIGINT, false}, {SIGHUP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sig) + (c.existed ? " over a file" : " new name"));
    TempDir home;
    MakeSparseFile(home.file("big.bin"), 64LL << 30);
    if (c.existed)
      WriteFile(home.file("UNTITLED.TNV"), old);
    StartWithKeys(home);
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(OpenJobDialog("alt+f e", "Tarnvel - Encypt file")) << "encrypt dialog";
    ASSERT_TRUE(TypeText("H:\\big.bin"));
    ASSERT_TRUE(Keys("Return"));
    if (c.existed) {
      ASSERT_TRUE(FocusWindow("Error")) << "overwrite question";
      ASSERT_TRUE(Keys("Return"));  // Yes
    }
    bool running = false;
    for (int i = 0; i < 200 && !running; ++i) {
      running = OutputSize(program_pid_, home.path()) > 4096;
      usleep(50000);
    }
    ASSERT_TRUE(running) << "the job did not start";
    // Exit writes the profile again: take it away to see it come back.
    ASSERT_EQ(unlink(home.file("work/Tarnvel.ini").c_str()), 0);
    ASSERT_EQ(kill(program_pid_, c.sig), 0);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 200 && (ended = waitpid(program_pid_, &status, WNOHANG)) == 0; ++i)
      usleep(50000);
    ASSERT_EQ(ended, program_pid_) << "the program did not end";
    program_pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(FileExists(home.file("work/Tarnvel.ini")));
    EXPECT_EQ(FileExists(home.file("UNTITLED.TNV")), c.existed);
    if (c.existed) {
      EXPECT_EQ(ReadFile(home.file("UNTITLED.TNV")), old);
    }
    EXPECT_EQ(ListDir(home.path()).find("UNTITLED.TNV."), std::string::npos) << ListDir(home.path());
  }
}

}  // namespace

