// What tarnvel-cli refuses or fails on leaves every file as it was: the input as its own
// output, an existing output, terminals, full disks, broken pipes, signals mid-job.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "cli_support.h"

using namespace clitest;

namespace {

class Refusal : public ::testing::Test {
 protected:
  void SetUp() override {
    plain_ = RandomBytes(10000, 3);
    WriteFile(dir_ / "in", plain_);
    WriteFile(dir_ / "old", "old output\n");
    WriteSecretFile(dir_ / "key", kKeyWords);
    ASSERT_EQ(symlink("in", (dir_ / "link").c_str()), 0);
    ASSERT_EQ(link((dir_ / "in").c_str(), (dir_ / "hard").c_str()), 0);
    ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0755), 0);
  }

  std::vector<std::string> Encrypt(std::vector<std::string> more) {
    std::vector<std::string> args{"encrypt", "--key-file", dir_ / "key"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  TempDir dir_;
  std::string plain_;
};

}  // namespace

TEST_F(Refusal, RefusalsAndFailuresLeaveEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exit;
    std::string err;  // the whole message
  };
  const std::string d = dir_.path();
  std::vector<Case> cases = {
      {"output is the input by name", {d + "/in", "-o", d + "/in", "--force"}, 1,
       Message("'" + d + "/in' is the input file: choose another output")},
      {"output is the input through a symbolic link", {d + "/in", "-o", d + "/link", "--force"}, 1,
       Message("'" + d + "/link' is the input file: choose another output")},
      {"output is the input through a hard link", {d + "/in", "-o", d + "/hard", "--force"}, 1,
       Message("'" + d + "/hard' is the input file: choose another output")},
      {"existing output without --force", {d + "/in", "-o", d + "/old"}, 1,
       Message("'" + d + "/old' exists (use --force to replace it)")},
      {"missing input", {d + "/absent", "-o", d + "/out"}, 2,
       Message("cannot open '" + d + "/absent': No such file or directory")},
      {"a directory as input", {d + "/sub", "-o", d + "/out"}, 2,
       Message("cannot read '" + d + "/sub': Is a directory")},
      {"an input that fails to read", {"/proc/self/mem", "-o", d + "/out"}, 2,
       Message("cannot read '/proc/self/mem': Input/output error")},
      {"output in a missing directory", {d + "/in", "-o", d + "/nodir/out"}, 2,
       Message("cannot create '" + d + "/nodir/out': No such file or directory")},
      {"a directory as output", {d + "/in", "-o", d + "/sub", "--force"}, 2,
       Message("cannot write '" + d + "/sub': Is a directory")},
      {"a full device", {d + "/in", "-o", "/dev/full"}, 2,
       Message("cannot write '/dev/full': No space left on device")},
      {"a key file that is not there", {d + "/in", "-o", d + "/out", "--key-file", d + "/nokey"}, 2,
       Message("cannot open '" + d + "/nokey': No such file or directory")},
  };
  if (geteuid() != 0) {
    // Root reads any file, so an unreadable input exists only for other users.
    WriteFile(dir_ / "secret", "x");
    chmod((dir_ / "secret").c_str(), 0);
    cases.push_back({"an unreadable input", {d + "/secret", "-o", d + "/out"}, 2,
                     Message("cannot open '" + d + "/secret': Permission denied")});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Snapshot(d);
    // A key option given twice: the last one counts, so --key-file in a case replaces the default.
    Result r = RunCli(Encrypt(c.args));
    EXPECT_EQ(r.exit, c.exit);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Snapshot(d), before);
  }
}

TEST_F(Refusal, StreamsThatFailAreReported) {
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  Result r = RunCli(Encrypt({dir_ / "in"}), "", full);
  close(full);
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.err, Message("cannot write standard output: No space left on device"));

  r = RunCli(Encrypt({dir_ / "in"}), "", kClosed);
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.err, Message("cannot write standard output: Bad file descriptor"));

  int broken[2];
  ASSERT_EQ(pipe2(broken, O_CLOEXEC), 0);
  close(broken[0]);  // nobody reads
  r = RunCli(Encrypt({dir_ / "in"}), "", broken[1]);
  close(broken[1]);
  EXPECT_EQ(r.exit, 2);
  EXPECT_EQ(r.err, Message("cannot write standard output: Broken pipe"));
}

TEST_F(Refusal, EncryptedBytesNeverGoToATerminal) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  Result r = RunCli(Encrypt({dir_ / "in"}), "", slave);
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err, Message("refusing to write encrypted data to a terminal (use -o FILE or a redirection)"));
  // Decrypted bytes may go there.
  WriteFile(dir_ / "short", "hello\n");
  r = RunCli({"encrypt", "--key-file", dir_ / "key", dir_ / "short", "-o", dir_ / "short.enc"});
  ASSERT_EQ(r.exit, 0) << r.err;
  r = RunCli({"decrypt", "--key-file", dir_ / "key", dir_ / "short.enc"}, "", slave);
  EXPECT_EQ(r.exit, 0) << r.err;
  close(slave);
  close(master);
}

TEST_F(Refusal, ForceReplacesInPlaceKeepingModeAndLinks) {
  chmod((dir_ / "old").c_str(), 0640);
  ASSERT_EQ(symlink("old", (dir_ / "oldlink").c_str()), 0);
  Result r = RunCli(Encrypt({dir_ / "in", "-o", dir_ / "oldlink", "--force"}));
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_TRUE(ReadFile(dir_ / "old") == ReferenceEncrypt(plain_, kKey));
  struct stat st;
  ASSERT_EQ(lstat((dir_ / "oldlink").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat((dir_ / "old").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Refusal, SignalsMidJobLeaveTheOldOutputAndNoTemporaryFile) {
  // Each start returns once the job is under way, with the end of a pipe to close after it. A
  // pipe goes through the stream; a file into a file with eight workers goes in place, through
  // a mapping of the output.
  struct Started {
    pid_t pid;
    int end;
  };
  auto fromPipe = [&]() -> Started {
    int in[2];
    if (pipe2(in, O_CLOEXEC)) return {-1, -1};
    pid_t pid = StartCli(Encrypt({"-o", dir_ / "old", "--force", "-j", "4"}), in[0], -1, -1);
    close(in[0]);
    // Once these bytes are in the pipe the job has read most of them, and then waits for more
    // input that does not come.
    std::string chunk = RandomBytes(3u << 20, 5);
    EXPECT_EQ(write(in[1], chunk.data(), chunk.size()), ssize_t(chunk.size()));
    return {pid, in[1]};
  };
  TempDir big;
  const std::string sparse = big / "sparse";
  int fd = open(sparse.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t(2) << 30), 0);
  close(fd);
  auto inPlace = [&]() -> Started {
    int err[2];
    if (pipe2(err, O_CLOEXEC)) return {-1, -1};
    pid_t pid = StartCli(Encrypt({sparse, "-o", dir_ / "old", "--force", "-j", "8", "--progress"}), -1, -1, err[1]);
    close(err[1]);
    char first;
    EXPECT_EQ(read(err[0], &first, 1), 1);  // the first megabyte is done
    return {pid, err[0]};
  };
  for (auto [what, start] : {std::pair{"a pipe", std::function<Started()>(fromPipe)}, {"in place", inPlace}}) {
    for (int sig : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(what) + ", " + strsignal(sig));
      const std::string before = Snapshot(dir_.path());
      Started job = start();
      ASSERT_GT(job.pid, 0);
      kill(job.pid, sig);
      Result r = WaitCli(job.pid);
      close(job.end);
      EXPECT_EQ(r.signal, sig);
      EXPECT_EQ(ReadFile(dir_ / "old"), "old output\n");
      EXPECT_EQ(Snapshot(dir_.path()), before);
    }
  }
}

TEST_F(Refusal, SignalsEndWaitsOnFifosWithNothingLeftBehind) {
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(dir_ / "big", RandomBytes(1u << 20, 9));  // more than a pipe holds
  const std::string d = dir_.path();
  // The peer: none (the program waits in its open), or one that opens its end and then does
  // nothing (the program waits in a read or a write).
  enum Peer { kNone, kSilentWriter, kIdleReader };
  const struct {
    const char* what;
    std::vector<std::string> args;
    Peer peer;
  } cases[] = {
      {"pass-phrase file", {"kcv", "--passphrase-file", fifo}, kNone},
      {"pass-phrase file, open", {"encrypt", "--passphrase-file", fifo, d + "/in", "-o", d + "/out"}, kSilentWriter},
      {"key file", {"decrypt", "--key-file", fifo, d + "/in", "-o", d + "/out"}, kNone},
      {"key file, open", {"kcv", "-k", fifo}, kSilentWriter},
      {"input", {"encrypt", "-k", d + "/key", fifo, "-o", d + "/out"}, kNone},
      {"input, open", {"encrypt", "-k", d + "/key", fifo, "-o", d + "/out"}, kSilentWriter},
      {"output", {"encrypt", "-k", d + "/key", d + "/in", "-o", fifo}, kNone},
      {"output, open", {"encrypt", "-k", d + "/key", d + "/big", "-o", fifo}, kIdleReader},
  };
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  int n = 0;
  for (const auto& c : cases) {
    const int sig = signals[n++ % 3];
    SCOPED_TRACE(std::string(c.what) + ", " + strsignal(sig));
    const std::string before = Snapshot(d);
    pid_t pid = StartCli(c.args, -1, -1, -1);
    ASSERT_GT(pid, 0);
    int peer = -1;
    if (c.peer == kSilentWriter) peer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // never writes
    if (c.peer == kIdleReader) peer = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // never reads
    usleep(300 * 1000);  // time to reach the open, read or write that waits
    kill(pid, sig);
    // A wait that no stop can end shows as a process still there seconds later.
    int status = 0;
    pid_t ended = 0;
    for (int tenths = 0; tenths < 50 && ended == 0; ++tenths) {
      ended = waitpid(pid, &status, WNOHANG);
      if (ended == 0) usleep(100 * 1000);
    }
    if (ended == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the signal did not end the wait";
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    }
    if (peer >= 0) close(peer);
    EXPECT_EQ(Snapshot(d), before);
  }
}

namespace {

// Runs body in a child with a private tmpfs of the given size mounted on dir (its own mount
// namespace, through a user namespace when not root). Returns what body reports ("" when all
// held), or nullopt when this system allows no such mount.
std::optional<std::string> InSmallFilesystem(const std::string& dir, const char* size,
                                             const std::function<std::string()>& body) {
  int report[2];
  if (pipe2(report, O_CLOEXEC)) return "pipe failed";
  uid_t uid = getuid();
  gid_t gid = getgid();
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    if (unshare(CLONE_NEWNS) != 0) {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
      WriteFile("/proc/self/setgroups", "deny");
      WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
      WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, (std::string("size=") + size).c_str()) != 0)
      _exit(77);
    std::string text = body();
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

}  // namespace

TEST_F(Refusal, AFullFilesystemKeepsTheOldOutput) {
  WriteFile(dir_ / "big", RandomBytes(8u << 20, 8));
  ASSERT_EQ(RunCli(Encrypt({"--sealed", dir_ / "big", "-o", dir_ / "big.sealed"})).exit, 0);
  const std::string small = dir_ / "small";
  ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
  auto report = InSmallFilesystem(small, "1m", [&]() -> std::string {
    WriteFile(small + "/old", std::string(200000, 'o'));
    const std::string before = Snapshot(small);
    const std::vector<std::string> into{"-o", small + "/old", "--force"};
    const std::vector<std::pair<std::string, std::vector<std::string>>> jobs = {
        {"encrypt", Encrypt({dir_ / "big"})},
        {"encrypt --sealed", Encrypt({"--sealed", dir_ / "big"})},
        {"decrypt of a sealed file", {"decrypt", "--key-file", dir_ / "key", dir_ / "big.sealed"}},
    };
    std::string problems;
    for (const auto& [what, job] : jobs) {
      // Four workers stream through a writer; eight write in place, six of them through a
      // mapping and two through write calls.
      for (const char* workers : {"4", "8"}) {
        std::vector<std::string> args = job;
        args.insert(args.end(), into.begin(), into.end());
        args.insert(args.end(), {"-j", workers});
        Result r = RunCli(args);
        const std::string with = " for " + what + " -j " + workers + "; ";
        if (r.exit != 2) problems += "exit " + std::to_string(r.exit) + with;
        if (r.err != Message("cannot write '" + small + "/old': No space left on device"))
          problems += "message " + r.err + with;
        if (Snapshot(small) != before) problems += "the file system changed" + with;
      }
    }
    return problems;
  });
  if (!report) GTEST_SKIP() << "no private tmpfs can be mounted here (no mount or user namespace)";
  EXPECT_EQ(*report, "");
}
