// The second process of the two-process job test:
//   jobs_child SOURCE TARGET   encrypts the native file SOURCE into TARGET; at the worker's first
//                              progress message prints "running <rc of creating the stop
//                              semaphore>"; when "stop" arrives on stdin stops the worker and
//                              prints "stopped <the completion message>".
#include <os2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "crypt.h"
#include "transfer.h"
#include "globals.h"

namespace {

bool SetName(const char* native, CHAR* name, size_t size) {
  return LxPathFromNative(native, name, ULONG(size)) == NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: jobs_child SOURCE TARGET\n");
    return 2;
  }
  kboxinit();
  workingKeys.valid = 1;
  std::memset(workingKeys.keyMaterial, 0x5a, sizeof(workingKeys.keyMaterial));
  settings.showProgress = 0;
  settings.informOnCompletion = 1;
  transferJob.hwndDialog = LxCreateQueueWindow();
  std::strcpy(transferJob.stopSemName, "\\SEM32\\stopFlag");
  const APIRET rcCreate = DosCreateEventSem(transferJob.stopSemName, &transferJob.hevStop, 0, FALSE);
  if (!SetName(argv[1], transferJob.sourceName, sizeof(transferJob.sourceName)) ||
      !SetName(argv[2], transferJob.targetName, sizeof(transferJob.targetName))) {
    std::fprintf(stderr, "jobs_child: no drive-letter name for %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  DosCreateThread(&transferJob.tidWorker, EncryptThread, 0, 0, 4096);

  QMSG q;
  bool finished = false;
  while (LxTakePostedMsg(&q, 20000)) {
    if (q.msg == WM_JOB_PROGRESS)
      break;
    if (q.msg == WM_JOB_FINISHED) {
      finished = true;
      break;
    }
  }
  std::printf("running %u\n", unsigned(rcCreate));
  std::fflush(stdout);
  char line[32] = "";
  if (std::fgets(line, sizeof(line), stdin) == nullptr || std::strncmp(line, "stop", 4) != 0)
    return 1;
  DosPostEventSem(transferJob.hevStop);
  TID tid = transferJob.tidWorker;
  DosWaitThread(&tid, DCWW_WAIT);
  std::string completion = "none";
  while (!finished && LxTakePostedMsg(&q, 0)) {
    if (q.msg == WM_JOB_MESSAGE)
      completion = static_cast<const char*>(q.mp1);
    finished = q.msg == WM_JOB_FINISHED;
  }
  std::printf("stopped %s\n", completion.c_str());
  std::fflush(stdout);
  return 0;
}
