// Encrypts and decrypts one file through the real job dialog (offscreen) and
// compares the job's throughput with two peers measured in the same run on the
// same bytes: a chunked copy (4096-byte reads and writes) and the cipher alone.
// Also reports the peak memory the job adds. Environment: TARNVEL_BENCH_MIB
// (file size, default 1024), TARNVEL_BENCH_REPS (runs per case, default 3),
// TARNVEL_BENCH_JOBS ("encrypt" or "decrypt": only those jobs and their peers).
#include <os2.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "crypt.h"
#include "crypt_dec.h"
#include "crypt_enc.h"
#include "jobdlg.h"
#include "transfer.h"
#include <os2test.h>
#include "globals.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
  return std::chrono::duration<double>(b - a).count();
}

// The CPU time of every thread of the process: under a loaded machine this tells what a job costs
// better than the wall clock does.
double CpuSeconds()
{
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

double ThreadCpuSeconds()
{
  struct timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long StatusKiB(const char* field)
{
  FILE* f = fopen("/proc/self/status", "r");
  char line[256];
  long value = -1;
  while (f && fgets(line, sizeof(line), f))
    if (strncmp(line, field, strlen(field)) == 0)
      value = atol(line + strlen(field) + 1);
  if (f)
    fclose(f);
  return value;
}

// Resets the peak resident size to the current one.
void ResetPeak()
{
  FILE* f = fopen("/proc/self/clear_refs", "w");
  if (f) {
    fputs("5", f);
    fclose(f);
  }
}

// Every case starts with nothing left to write back: with files of a gigabyte the
// previous case's dirty pages would otherwise throttle whichever case comes next.
void Settle()
{
  sync();
}

std::string Os2Name(const std::string& native)
{
  CHAR name[CCHMAXPATH] = "";
  LxPathFromNative(native.c_str(), name, sizeof(name));
  return name;
}

void MakeFile(const std::string& path, size_t size)
{
  std::vector<unsigned char> buf(1 << 20);
  uint32_t x = 2463534242u;
  for (auto& b : buf) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = (unsigned char)x;
  }
  int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  for (size_t done = 0; done < size; done += buf.size())
    if (write(fd, buf.data(), std::min(buf.size(), size - done)) < 0)
      break;
  close(fd);
}

// A run's wall-clock seconds and the CPU seconds all the process's threads spent meanwhile.
struct Timed {
  double seconds;
  double cpu;
};

// The jobs write a new target each run, so the copy does too.
double ChunkedCopy(const std::string& from, const std::string& to)
{
  char buf[4096];
  unlink(to.c_str());
  Settle();
  auto t0 = Clock::now();
  int in = open(from.c_str(), O_RDONLY);
  int out = open(to.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ssize_t n;
  while ((n = read(in, buf, sizeof(buf))) > 0)
    if (write(out, buf, (size_t)n) != n)
      break;
  close(in);
  close(out);
  return Seconds(t0, Clock::now());
}

// The mapping is populated before the clock starts: page faults are not the cipher's.
double CipherAlone(const std::string& from, bool decrypt)
{
  int fd = open(from.c_str(), O_RDONLY);
  off_t size = lseek(fd, 0, SEEK_END);
  auto* data =
      (const unsigned char*)mmap(nullptr, (size_t)size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  close(fd);
  static unsigned char out[CRYPT_BUFFER_SIZE];
  Settle();
  auto t0 = Clock::now();
  for (off_t at = 0; at < size; at += CHUNK_SIZE) {
    ULONG n = (ULONG)std::min<off_t>(CHUNK_SIZE, size - at);
    ULONG outLen = 0;
    if (decrypt)
      gostDecryptStr(data + at, n, out, workingKeys.keyMaterial);
    else
      gostEncryptStr(data + at, n, out, &outLen, workingKeys.keyMaterial);
  }
  double s = Seconds(t0, Clock::now());
  munmap((void*)data, (size_t)size);
  return s;
}

// Read, cipher, write on one thread with the raw system calls: the job's own pipeline
// without the platform layer and the messages, so the job's overhead shows against it.
Timed CopyAndCipher(const std::string& from, const std::string& to, bool decrypt)
{
  static unsigned char in[CHUNK_SIZE], out[CRYPT_BUFFER_SIZE];
  unlink(to.c_str());
  Settle();
  auto t0 = Clock::now();
  const double cpu0 = CpuSeconds();
  int fdIn = open(from.c_str(), O_RDONLY);
  int fdOut = open(to.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ssize_t n;
  while ((n = read(fdIn, in, sizeof(in))) > 0) {
    ULONG outLen = (ULONG)n;
    if (decrypt)
      gostDecryptStr(in, (ULONG)n, out, workingKeys.keyMaterial);
    else
      gostEncryptStr(in, (ULONG)n, out, &outLen, workingKeys.keyMaterial);
    if (write(fdOut, out, outLen) != (ssize_t)outLen)
      break;
  }
  close(fdIn);
  close(fdOut);
  return Timed{Seconds(t0, Clock::now()), CpuSeconds() - cpu0};
}

// The bytes the encryption job writes, chunk by chunk, for the decryption peers.
void MakeCipherFile(const std::string& from, const std::string& to)
{
  static unsigned char in[CHUNK_SIZE], out[CRYPT_BUFFER_SIZE];
  int fdIn = open(from.c_str(), O_RDONLY);
  int fdOut = open(to.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ssize_t n;
  while ((n = read(fdIn, in, sizeof(in))) > 0) {
    ULONG outLen = 0;
    gostEncryptStr(in, (ULONG)n, out, &outLen, workingKeys.keyMaterial);
    if (write(fdOut, out, outLen) != (ssize_t)outLen)
      break;
  }
  close(fdIn);
  close(fdOut);
}

// The worker without the dialog: its messages go to a queue window that nobody reads
// until the worker has ended, so no post wakes a thread.
Timed WorkerAlone(bool decrypt, const std::string& from, const std::string& to)
{
  const LONG showProgress = settings.showProgress;
  settings.showProgress = 0;
  HWND hwndDialog = transferJob.hwndDialog;
  transferJob.hwndDialog = LxCreateQueueWindow();
  snprintf(transferJob.sourceName, sizeof(transferJob.sourceName), "%s", Os2Name(from).c_str());
  snprintf(transferJob.targetName, sizeof(transferJob.targetName), "%s", Os2Name(to).c_str());
  ULONG posts = 0;
  if (transferJob.hevStop == NULLHANDLE)
    DosCreateEventSem("\\SEM32\\stopFlag", &transferJob.hevStop, 0, FALSE);
  DosResetEventSem(transferJob.hevStop, &posts);
  unlink(to.c_str());  // a new target, as in the dialog runs
  Settle();
  auto t0 = Clock::now();
  const double cpu0 = CpuSeconds();
  DosCreateThread(&transferJob.tidWorker, decrypt ? DecryptThread : EncryptThread, 0, 0, 4096);
  TID tid = transferJob.tidWorker;
  DosWaitThread(&tid, DCWW_WAIT);
  const Timed s{Seconds(t0, Clock::now()), CpuSeconds() - cpu0};
  QMSG q;
  while (LxTakePostedMsg(&q, 0)) {
  }
  LxDestroyQueueWindow(transferJob.hwndDialog);
  transferJob.hwndDialog = hwndDialog;
  settings.showProgress = showProgress;
  return s;
}

struct JobRun {
  Timed time;
  double guiCpu; /* the GUI thread's share of it */
  long peakDeltaKiB;
};

// The job's end as the dialog sees it: the moment its WM_JOB_FINISHED has been handled. Taken
// on the GUI thread by a subclass, which also tells the script: a script polling the dialog
// would wake the GUI thread every few milliseconds, which no user does, and its polling
// interval would fall into the time.
PFNWP jobDialogProc;
Clock::time_point jobFinishedAt;
double jobFinishedCpu;
double guiCpuAtStart, guiCpuAtFinish;
ULONG jobStartId;
std::mutex jobMutex;
std::condition_variable jobEnded;
bool jobFinished;

MRESULT EXPENTRY TimingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == jobStartId)
    guiCpuAtStart = ThreadCpuSeconds();
  MRESULT result = jobDialogProc(hwnd, msg, mp1, mp2);
  if (msg == WM_JOB_FINISHED) {
    jobFinishedAt = Clock::now();
    jobFinishedCpu = CpuSeconds();
    guiCpuAtFinish = ThreadCpuSeconds();
    std::lock_guard<std::mutex> lock(jobMutex);
    jobFinished = true;
    jobEnded.notify_all();
  }
  return result;
}

// One job through the dialog: names typed, Start clicked, idle again.
JobRun DialogJob(bool decrypt, const std::string& from, const std::string& to)
{
  const ULONG dlgId = decrypt ? DEC_DIALOG : ENC_DIALOG;
  const ULONG source = decrypt ? DEC_SOURCE : ENC_SOURCE, target = decrypt ? DEC_TARGET : ENC_TARGET;
  const ULONG start = decrypt ? DEC_START : ENC_START, cancel = decrypt ? DEC_CANCEL : ENC_CANCEL;
  const ULONG stop = decrypt ? DEC_STOP : ENC_STOP;
  PFNWP proc = decrypt ? DecryptDlgProc : EncryptDlgProc;
  JobRun run = {{0, 0}, 0, 0};
  unlink(to.c_str());
  os2test::RunScript([&] {
    os2test::PostToGui([=] { WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, proc, NULLHANDLE, dlgId, NULL); });
    HWND hwnd = os2test::WaitForDialog(dlgId);
    os2test::Type(hwnd, source, Os2Name(from));
    os2test::Type(hwnd, target, Os2Name(to));
    jobStartId = start;
    os2test::OnGui([=] { jobDialogProc = WinSubclassWindow(hwnd, TimingProc); });
    long rssBefore = StatusKiB("VmRSS:");
    Settle();
    ResetPeak();
    auto t0 = Clock::now();
    const double cpu0 = CpuSeconds();
    jobFinished = false;
    os2test::Click(hwnd, start);
    {
      std::unique_lock<std::mutex> lock(jobMutex);
      jobEnded.wait_for(lock, std::chrono::minutes(10), [] { return jobFinished; });
    }
    os2test::WaitFor([=] { return !WinIsWindowEnabled(WinWindowFromID(hwnd, stop)); }, 10000);
    os2test::OnGui([&] {
      run.time = Timed{Seconds(t0, jobFinishedAt), jobFinishedCpu - cpu0};
      run.guiCpu = guiCpuAtFinish - guiCpuAtStart;
    });
    run.peakDeltaKiB = StatusKiB("VmHWM:") - rssBefore;
    os2test::Click(hwnd, cancel);
    os2test::WaitForDialogGone(hwnd);
  });
  return run;
}

}  // namespace

int main()
{
  const size_t mib = getenv("TARNVEL_BENCH_MIB") ? (size_t)atol(getenv("TARNVEL_BENCH_MIB")) : 1024;
  const int reps = getenv("TARNVEL_BENCH_REPS") ? atoi(getenv("TARNVEL_BENCH_REPS")) : 3;
  const size_t size = mib << 20;
  const char* only = getenv("TARNVEL_BENCH_JOBS");
  const bool runEncrypt = !only || strcmp(only, "decrypt") != 0;
  const bool runDecrypt = !only || strcmp(only, "encrypt") != 0;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  kboxinit();
  workingKeys.valid = selectedKeys.valid = 1;
  for (int i = 0; i < 32; ++i)
    selectedKeys.keyMaterial[i] = workingKeys.keyMaterial[i] = (BYTE)(i * 7 + 1);

  std::string dir = std::filesystem::temp_directory_path() / ("tarnvel-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string plain = dir + "/plain", cipher = dir + "/cipher", back = dir + "/back", copy = dir + "/copy";
  MakeFile(plain, size);
  MakeCipherFile(plain, cipher);
  printf("file %zu MiB, %d runs per case, medians\n", mib, reps);

  // Each round measures the peers and then every job once, so a change in the machine's load
  // during the run reaches peers and jobs alike; each job is also set against the series run of
  // its own round, and the CPU time it took against the series run's.
  std::vector<double> copyTimes, cipherTimes[2];
  std::vector<Timed> series[2], worker[2];
  std::vector<Timed> jobTimes[2][2];  // [showProgress][decrypt]
  std::vector<double> roundRatios[2][2], cpuRatios[2][2], guiShares[2][2];
  long jobPeaks[2][2] = {{0, 0}, {0, 0}};
  settings.informOnCompletion = 0;
  for (int r = 0; r < reps; ++r) {
    copyTimes.push_back(ChunkedCopy(plain, copy));
    for (bool decrypt : {false, true}) {
      if (!(decrypt ? runDecrypt : runEncrypt))
        continue;
      cipherTimes[decrypt].push_back(CipherAlone(decrypt ? cipher : plain, decrypt));
      series[decrypt].push_back(CopyAndCipher(decrypt ? cipher : plain, copy, decrypt));
    }
    unlink(copy.c_str());
    for (bool decrypt : {false, true})
      if (decrypt ? runDecrypt : runEncrypt)
        worker[decrypt].push_back(decrypt ? WorkerAlone(true, cipher, back) : WorkerAlone(false, plain, cipher));
    for (LONG showProgress : {0, 1}) {
      settings.showProgress = showProgress;
      for (bool decrypt : {false, true}) {
        if (!(decrypt ? runDecrypt : runEncrypt))
          continue;
        JobRun run = decrypt ? DialogJob(true, cipher, back) : DialogJob(false, plain, cipher);
        jobTimes[showProgress][decrypt].push_back(run.time);
        roundRatios[showProgress][decrypt].push_back(series[decrypt].back().seconds / run.time.seconds);
        cpuRatios[showProgress][decrypt].push_back(run.time.cpu / series[decrypt].back().cpu);
        guiShares[showProgress][decrypt].push_back(run.guiCpu / run.time.seconds);
        jobPeaks[showProgress][decrypt] = std::max(jobPeaks[showProgress][decrypt], run.peakDeltaKiB);
      }
    }
  }

  auto seconds = [](const std::vector<Timed>& v) {
    std::vector<double> out;
    for (const Timed& t : v)
      out.push_back(t.seconds);
    return Median(out);
  };
  auto cpu = [](const std::vector<Timed>& v) {
    std::vector<double> out;
    for (const Timed& t : v)
      out.push_back(t.cpu);
    return Median(out);
  };
  const double mb = (double)size / 1e6;
  const double copyRate = mb / Median(copyTimes);
  printf("chunked copy          %8.1f MB/s\n", copyRate);
  for (bool decrypt : {false, true}) {
    if (!(decrypt ? runDecrypt : runEncrypt))
      continue;
    const char* what = decrypt ? "decrypt" : "encrypt";
    const double cipherRate = mb / Median(cipherTimes[decrypt]);
    // One thread does both in turn: this bounds what the single worker can reach.
    const double seriesRate = mb / seconds(series[decrypt]);
    const double workerRate = mb / seconds(worker[decrypt]);
    printf("cipher alone, %s %8.1f MB/s\n", what, cipherRate);
    printf("copy and cipher in series, %s %8.1f MB/s = %5.1f%% of the slower peer, %.3f CPU s\n", what,
           seriesRate, 100.0 * seriesRate / std::min(copyRate, cipherRate), cpu(series[decrypt]));
    printf("worker alone, showProgress 0, %s %8.1f MB/s = %5.1f%% of copy and cipher in series, %.3f CPU s\n",
           what, workerRate, 100.0 * workerRate / seriesRate, cpu(worker[decrypt]));
    for (int showProgress : {0, 1}) {
      const double rate = mb / seconds(jobTimes[showProgress][decrypt]);
      printf("%s, showProgress %d: %8.1f MB/s = %5.1f%% of the slower peer (goal >= 85%%), "
             "%5.1f%% of copy and cipher in series (median of the rounds %5.1f%%), "
             "CPU %.2fx the series run's, GUI thread busy %.0f%% of it, peak memory +%.1f MiB (goal <= 16 MiB)\n",
             what, showProgress, rate, 100.0 * rate / std::min(copyRate, cipherRate), 100.0 * rate / seriesRate,
             100.0 * Median(roundRatios[showProgress][decrypt]), Median(cpuRatios[showProgress][decrypt]),
             100.0 * Median(guiShares[showProgress][decrypt]),
             jobPeaks[showProgress][decrypt] / 1024.0);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
