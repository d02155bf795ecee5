/* Two running copies of the program each stop their own worker: the stop
 * semaphore's name is the same in both, its name space is per process. */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <poll.h>

#include <chrono>
#include <string>

#include "worker_support.h"

extern char** environ;

using namespace jobtest;

namespace {

// Whether the file grows past size within the limit.
bool GrowsPast(const std::string& path, long long size, int msLimit)
{
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(msLimit);
  while (FileSize(path) <= size) {
    if (std::chrono::steady_clock::now() >= limit)
      return false;
    usleep(1000);
  }
  return true;
}

struct ChildProcess {
  pid_t pid = -1;
  FILE* out = nullptr;
  int in = -1;
};

bool Spawn(ChildProcess* child, const std::string& source, const std::string& target)
{
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  std::string path = testfiles::BesideTestProgram("jobs_child");
  std::string sourceArg = source, targetArg = target;
  char* argv[] = {path.data(), sourceArg.data(), targetArg.data(), nullptr};
  int rc = posix_spawn(&child->pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  child->in = toChild[1];
  child->out = fdopen(fromChild[0], "r");
  return rc == 0;
}

// A line that starts with word, within the time limit; other lines are skipped.
// Read byte by byte from the descriptor, so poll sees everything not yet read.
std::string ReadWord(ChildProcess* child, const char* word, int msTimeout)
{
  const int fd = fileno(child->out);
  std::string line;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    char c;
    if (poll(&p, 1, msTimeout) <= 0 || read(fd, &c, 1) != 1)
      return "";
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.rfind(word, 0) == 0)
      return line;
    line.clear();
  }
}

void Finish(ChildProcess* child)
{
  if (child->pid > 0) {
    int status = 0;
    if (waitpid(child->pid, &status, WNOHANG) == 0) {
      kill(child->pid, SIGKILL);
      waitpid(child->pid, &status, 0);
    }
  }
  if (child->out)
    fclose(child->out);
  if (child->in >= 0)
    close(child->in);
}

TEST(TwoProcesses, EachStopsItsOwnWorker)
{
  TempDir dir;
  // Sparse inputs far too large to finish while the test runs.
  for (const char* name : {"a.in", "b.in"})
    MakeSparseFile(dir.file(name), 64LL << 30);
  ChildProcess a, b;
  ASSERT_TRUE(Spawn(&a, dir.file("a.in"), dir.file("a.out")));
  ASSERT_TRUE(Spawn(&b, dir.file("b.in"), dir.file("b.out")));
  EXPECT_EQ(ReadWord(&a, "running", 20000), "running 0");
  EXPECT_EQ(ReadWord(&b, "running", 20000), "running 0");

  ASSERT_EQ(write(a.in, "stop\n", 5), 5);
  EXPECT_EQ(ReadWord(&a, "stopped", 20000), "stopped FIle Encryption : Incomplete");
  // B's worker goes on: its output keeps growing after A has stopped.
  const long long before = FileSize(dir.file("b.out"));
  EXPECT_TRUE(GrowsPast(dir.file("b.out"), before, 20000)) << "B's output stayed at " << before << " bytes";
  ASSERT_EQ(write(b.in, "stop\n", 5), 5);
  EXPECT_EQ(ReadWord(&b, "stopped", 20000), "stopped FIle Encryption : Incomplete");
  Finish(&a);
  Finish(&b);
  EXPECT_EQ(FileSize(dir.file("a.out")) % 4096, 0);
  EXPECT_EQ(FileSize(dir.file("b.out")) % 4096, 0);
}

}  // namespace
