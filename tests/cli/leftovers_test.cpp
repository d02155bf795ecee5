// What a job leaves when it cannot finish: after SIGKILL at any moment no file holds plaintext
// and the next run into the folder removes the temporaries; an input that changes while it is
// read fails the job. Both paths (in place and the stream) on a FUSE file system, which has no
// unnamed files, and on the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <cstring>
#include <random>

#include "cli_support.h"

using namespace clitest;

namespace {

constexpr char kMarker[] = "plaintext marker: never in an output";

// Random bytes with the marker at the start of every 512 bytes, so any page of it shows.
std::string MarkedPlaintext(size_t n) {
  std::string s = RandomBytes(n, 11);
  for (size_t at = 0; at + sizeof kMarker <= n; at += 512) std::memcpy(&s[at], kMarker, sizeof kMarker - 1);
  return s;
}

// The names in dir holding the marker, and the names that look like our temporaries.
struct Left {
  std::vector<std::string> with_plaintext, temporaries;
};

Left Inspect(const std::string& dir) {
  Left left;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".tarnvel-cli-") != std::string::npos) left.temporaries.push_back(name);
    if (e.is_regular_file() && ReadFile(e.path().string()).find(kMarker) != std::string::npos)
      left.with_plaintext.push_back(name);
  }
  return left;
}

std::string Join(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// Runs body in a child in its own mount namespace with the FUSE file system of these tests on
// dir, over the folder backing. Returns what body reports ("" when all held), or nullopt when
// it cannot be mounted here (needs root, /dev/fuse and the helper built with libfuse).
std::optional<std::string> InFuseFilesystem(const std::string& backing, const std::string& dir,
                                            const std::function<std::string()>& body) {
  const std::string helper = testfiles::BesideTestProgram("passthroughfs");
  if (geteuid() != 0 || access(helper.c_str(), X_OK) != 0 || access("/dev/fuse", R_OK | W_OK) != 0)
    return std::nullopt;
  int report[2];
  if (pipe2(report, O_CLOEXEC)) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    pid_t server = fork();
    if (server == 0) {
      execl(helper.c_str(), helper.c_str(), backing.c_str(), dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    bool mounted = false;
    for (int tries = 0; tries < 200 && !mounted; ++tries) {
      struct statfs fs;
      mounted = statfs(dir.c_str(), &fs) == 0 && fs.f_type == FUSE_SUPER_MAGIC;
      if (!mounted) usleep(25000);
    }
    std::string text = mounted ? body() : "";
    umount2(dir.c_str(), MNT_DETACH);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    if (!mounted) _exit(77);
    (void)!write(report[1], text.data(), text.size());
    _exit(0);
  }
  close(report[1]);
  std::string text = Drain(report[0]);
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + text;
  return text;
}

class Leftovers : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSecretFile(dir_ / "key", kKeyWords);
    const std::string plain = MarkedPlaintext(24u << 20);
    WriteFile(dir_ / "plain", plain);
    cipher_ = ReferenceEncrypt(plain, kKey);
  }

  // Kills encryptions into out at random moments, by both paths, half of them replacing an
  // old file; then checks what each left and that the next run removes it. Returns the
  // problems found.
  std::string KillAtRandom(const std::string& out) {
    std::string problems;
    std::mt19937 random(7);
    const std::string folder = std::filesystem::path(out).parent_path().string();
    WriteFile(folder + "/old", "old output\n");
    size_t temporaries = 0;
    for (int i = 0; i < 16; ++i) {
      const bool inPlace = i % 2 == 0, replace = i % 4 < 2;
      const std::string target = replace ? folder + "/old" : out;
      const std::string what = std::string(inPlace ? "in place" : "stream") + (replace ? ", replacing" : "") +
                               ", kill " + std::to_string(i) + ": ";
      setenv("TARNVEL_CLI_PATH", inPlace ? "in-place" : "stream", 1);
      std::vector<std::string> args{"encrypt", "-q", "-j", "8", "-k", dir_ / "key", dir_ / "plain", "-o", target};
      if (replace) args.push_back("--force");
      pid_t pid = StartCli(args, -1, -1, -1);
      usleep(std::uniform_int_distribution<useconds_t>(0, 150000)(random));
      kill(pid, SIGKILL);
      Result r = WaitCli(pid);
      if (r.signal != SIGKILL && r.exit != 0) problems += what + "ended with " + std::to_string(r.exit) + "\n";
      const Left left = Inspect(folder);
      temporaries += left.temporaries.size();
      if (!left.with_plaintext.empty()) problems += what + "plaintext in " + Join(left.with_plaintext) + "\n";
      if (left.temporaries.size() > 1) problems += what + "earlier temporaries stayed: " + Join(left.temporaries) + "\n";
      // A kill after the rename finds the new file whole in its place.
      const std::string now = ReadFile(folder + "/old");
      if (now != "old output\n" && now != cipher_) problems += what + "the old file is neither old nor new\n";
      WriteFile(folder + "/old", "old output\n");
      unlink(out.c_str());
    }
    unsetenv("TARNVEL_CLI_PATH");
    // Any run into the folder removes what dead writers left.
    Result r = RunCli({"encrypt", "-k", dir_ / "key", dir_ / "key", "-o", folder + "/next"});
    if (r.exit != 0) problems += "the next run failed: " + r.err;
    const Left left = Inspect(folder);
    if (!left.temporaries.empty()) problems += "left after the next run: " + Join(left.temporaries) + "\n";
    std::printf("%zu temporaries seen after the kills in %s\n", temporaries, folder.c_str());
    std::fflush(stdout);
    return problems;
  }

  TempDir dir_;
  std::string cipher_;
};

}  // namespace

TEST_F(Leftovers, KilledJobsLeaveNoPlaintextAndTheNextRunRemovesTheirTemporaries) {
  const std::string backing = dir_ / "backing", fuse = dir_ / "fuse";
  ASSERT_EQ(mkdir(backing.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(fuse.c_str(), 0755), 0);
  auto report = InFuseFilesystem(backing, fuse, [&]() -> std::string {
    // The premise: here a temporary needs a name.
    int fd = open(fuse.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return "this file system has unnamed files";
    return KillAtRandom(fuse + "/out");
  });
  EXPECT_EQ(report.value_or(""), "");
  const std::string local = dir_ / "local";
  ASSERT_EQ(mkdir(local.c_str(), 0755), 0);
  EXPECT_EQ(KillAtRandom(local + "/out"), "");
  if (!report) GTEST_SKIP() << "no FUSE file system can be mounted here (needs root, /dev/fuse, libfuse)";
}

TEST_F(Leftovers, OnlyTemporariesOfEndedWritersAreRemoved) {
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string dead = std::to_string(ended), alive = std::to_string(getpid());
  const std::string folder = dir_ / "out";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const struct {
    std::string name;
    bool removed;
  } files[] = {
      {".report.pdf.tarnvel-cli-" + dead + "-0a1b2c3d.tmp", true},
      {".x.tarnvel-cli-" + dead + "-ffffffff.tmp", true},
      {".report.pdf.tarnvel-cli-" + alive + "-0a1b2c3d.tmp", false},  // a writer still at work
      {"report.pdf.tarnvel-cli-" + dead + "-0a1b2c3d.tmp", false},   // not hidden: not ours
      {".report.pdf.tarnvel-cli-" + dead + "-0a1b2c3.tmp", false},
      {".report.pdf.tarnvel-cli-" + dead + "x-0a1b2c3d.tmp", false},
      {".report.pdf.tmp" + dead + ".1", false},  // another program's
  };
  for (const auto& f : files) WriteFile(folder + "/" + f.name, "left\n");
  Result r = RunCli({"encrypt", "-k", dir_ / "key", dir_ / "key", "-o", folder + "/new"});
  ASSERT_EQ(r.exit, 0) << r.err;
  for (const auto& f : files) EXPECT_EQ(access((folder + "/" + f.name).c_str(), F_OK) != 0, f.removed) << f.name;
}

TEST_F(Leftovers, AnInputThatChangesWhileReadFailsTheJob) {
#ifdef TARNVEL_SANITIZE_THREAD
  // A gigabyte through the unoptimised cipher takes minutes; there is no thread to check here.
  GTEST_SKIP() << "runs in the plain and address-sanitizer builds";
#endif
  TempDir inputs;
  const std::string big = inputs / "big";
  struct Case {
    const char* what;
    const char* path;  // TARNVEL_CLI_PATH
    std::string output;
    off_t changed_to;  // the input's new size
  };
  const Case cases[] = {
      {"stream, truncated", "stream", "/dev/null", off_t(1) << 20},
      {"stream, grown", "stream", "/dev/null", off_t(3) << 29},
      {"in place, truncated", "in-place", dir_ / "out", off_t(1) << 20},
      {"in place, grown", "in-place", dir_ / "out", off_t(3) << 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testfiles::MakeSparseFile(big, 1LL << 30);
    const std::string before = Snapshot(dir_.path());
    setenv("TARNVEL_CLI_PATH", c.path, 1);
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    // Two threads: the job outlasts the change, which comes after its first megabyte.
    pid_t pid = StartCli({"encrypt", "--progress", "-j", "2", "-k", dir_ / "key", big, "-o", c.output}, -1, -1, err[1]);
    unsetenv("TARNVEL_CLI_PATH");
    close(err[1]);
    char first;
    EXPECT_EQ(read(err[0], &first, 1), 1);  // the job is under way
    ASSERT_EQ(truncate(big.c_str(), c.changed_to), 0);
    std::string shown = Drain(err[0]);
    close(err[0]);
    Result r = WaitCli(pid);
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(shown.find(Message("cannot read '" + big + "': the file changed while it was read")), std::string::npos)
        << shown;
    EXPECT_EQ(Snapshot(dir_.path()), before);
  }
}
