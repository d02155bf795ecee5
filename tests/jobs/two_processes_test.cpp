/* Two running copies of the program each stop their own worker: the stop
 * semaphore's name is the same in both, its name space is per process. */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <poll.h>

#include <string>

#include "contracts/crypt.h"
#include "jobs/transfer.h"
#include "records/globals.h"
#include "worker_support.h"

extern char** environ;

using namespace jobtest;

namespace {

// The child: runs one job, says "running <rc of the semaphore's creation>" at its first
// progress message, stops its worker when told "stop", and answers with the outcome.
TEST(TwoProcesses, Child)
{
  const char* source = getenv("TARNVEL_JOBS_CHILD_SOURCE");
  const char* target = getenv("TARNVEL_JOBS_CHILD_TARGET");
  if (source == nullptr || target == nullptr)
    GTEST_SKIP() << "runs only as the child of TwoProcesses.EachStopsItsOwnWorker";
  kboxinit();
  workingKeys.valid = 1;
  memset(workingKeys.keyMaterial, 0x5a, sizeof(workingKeys.keyMaterial));
  settings.showProgress = 0;
  settings.informOnCompletion = 1;
  transferJob.hwndDialog = LxCreateQueueWindow();
  strcpy(transferJob.stopSemName, "\\SEM32\\stopFlag");
  APIRET rcCreate = DosCreateEventSem(transferJob.stopSemName, &transferJob.hevStop, 0, FALSE);
  snprintf(transferJob.sourceName, sizeof(transferJob.sourceName), "%s", Os2Name(source).c_str());
  snprintf(transferJob.targetName, sizeof(transferJob.targetName), "%s", Os2Name(target).c_str());
  DosCreateThread(&transferJob.tidWorker, EncryptThread, 0, 0, 4096);

  QMSG q;
  std::string completion = "none";
  bool finished = false;
  while (LxTakePostedMsg(&q, 20000)) {
    if (q.msg == WM_JOB_PROGRESS)
      break;
    if (q.msg == WM_JOB_FINISHED) {
      finished = true;
      break;
    }
  }
  printf("running %u\n", (unsigned)rcCreate);
  fflush(stdout);
  char line[32] = "";
  if (fgets(line, sizeof(line), stdin) == nullptr || strncmp(line, "stop", 4) != 0)
    return;
  DosPostEventSem(transferJob.hevStop);
  TID tid = transferJob.tidWorker;
  DosWaitThread(&tid, DCWW_WAIT);
  while (!finished && LxTakePostedMsg(&q, 0)) {
    if (q.msg == WM_JOB_MESSAGE)
      completion = (const char*)q.mp1;
    finished = q.msg == WM_JOB_FINISHED;
  }
  printf("stopped %s\n", completion.c_str());
  fflush(stdout);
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
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    env.push_back(*e);
  env.push_back("TARNVEL_JOBS_CHILD_SOURCE=" + source);
  env.push_back("TARNVEL_JOBS_CHILD_TARGET=" + target);
  std::vector<char*> envp;
  for (std::string& s : env)
    envp.push_back(s.data());
  envp.push_back(nullptr);
  char exe[] = "/proc/self/exe";
  char filter[] = "--gtest_filter=TwoProcesses.Child";
  char* argv[] = {exe, filter, nullptr};
  int rc = posix_spawn(&child->pid, exe, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  child->in = toChild[1];
  child->out = fdopen(fromChild[0], "r");
  return rc == 0;
}

// A line that starts with word, within the time limit; gtest's own output is skipped.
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
  if (getenv("TARNVEL_JOBS_CHILD_SOURCE"))
    GTEST_SKIP();
  TempDir dir;
  // Sparse inputs far too large to finish while the test runs.
  for (const char* name : {"a.in", "b.in"}) {
    int fd = open(dir.file(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 64LL << 30), 0);
    close(fd);
  }
  ChildProcess a, b;
  ASSERT_TRUE(Spawn(&a, dir.file("a.in"), dir.file("a.out")));
  ASSERT_TRUE(Spawn(&b, dir.file("b.in"), dir.file("b.out")));
  EXPECT_EQ(ReadWord(&a, "running", 20000), "running 0");
  EXPECT_EQ(ReadWord(&b, "running", 20000), "running 0");

  ASSERT_EQ(write(a.in, "stop\n", 5), 5);
  EXPECT_EQ(ReadWord(&a, "stopped", 20000), "stopped FIle Encryption : Incomplete");
  // B's worker goes on: its output keeps growing after A has stopped.
  const long long before = FileSize(dir.file("b.out"));
  usleep(50 * 1000);
  EXPECT_GT(FileSize(dir.file("b.out")), before);
  ASSERT_EQ(write(b.in, "stop\n", 5), 5);
  EXPECT_EQ(ReadWord(&b, "stopped", 20000), "stopped FIle Encryption : Incomplete");
  Finish(&a);
  Finish(&b);
  EXPECT_EQ(FileSize(dir.file("a.out")) % 4096, 0);
  EXPECT_EQ(FileSize(dir.file("b.out")) % 4096, 0);
}

}  // namespace
