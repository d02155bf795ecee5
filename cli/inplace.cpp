#include "inplace.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "failure.h"
#include "files.h"
#include "mapping.h"
#include "pipeline.h"
#include "progress.h"
#include "secret.h"
#include "stop_request.h"
#include "units.h"

namespace tarnvelcli {

namespace {

// In place, each worker also reads its unit and allocates its pages, about half the cipher's own
// time again; the stream gives those to a reader and a writer of their own. With fewer workers
// than this the cipher is the limit and the stream is faster; with more, the stream's one
// writer is.
constexpr unsigned kInPlaceMinWorkers = 6;
constexpr uint64_t kMaxWorkers = 64;
// One worker in this many stores through write calls, not the mapping. write() gets a new
// page for less than a fault does (no page-table entry to set and drop, no other core to
// tell), but takes the file's lock, one call at a time: two such workers of eight keep it
// busy in turns while the other six fault their pages in beside them.
constexpr unsigned kWorkersPerWriter = 4;

// Where the output lives decides the rest. In memory (tmpfs) a new page costs an allocation and
// clearing, which faults do on every core while write() does them on one: in place wins there.
// On a disk the faults on the new file's holes cost more than the stream's one writer, whose
// write-back runs beside the job: the stream wins there. Measured with bench/cli/run.sh and
// by hand (1 GiB, 8 cores, seconds per GiB, encrypt / decrypt, medians of 5-9 alternated runs
// on a shared machine): tmpfs in place 0.27-0.33 / 0.27-0.28, the stream 0.92 / 0.72, age
// 0.89-0.96 / 1.3-1.7, cat 0.48-0.52; ext4 on an idle disk in place 0.50-0.89 / 0.36-0.43,
// the stream 0.28-0.32 / 0.22-0.32, age 0.87 / 0.85, cat 0.36. The sync before the rename
// then waits 0.2-12 ms, write-back having started as the bytes came. A disk, or memory, that
// others keep busy bounds both paths by its own speed (the stream 1.2-2.2 s there, in place
// 0.7, cat 0.5).
bool OutputInMemory(int fd) {
  struct statfs fs;
  return fstatfs(fd, &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

class InPlaceJob {
 public:
  InPlaceJob(const UnitFormat& format, const SharedMapping& mapping, const InPlaceUnits& units, StopRequest& stop)
      : format_(format), mapping_(mapping), units_(units), stop_(stop) {}

  void run(unsigned workers, Progress* progress) {
    workers = unsigned(std::min<uint64_t>({workers, units_.count, kMaxWorkers}));
    const unsigned writing = workers / kWorkersPerWriter;
    {
      // The workers' stacks hold the expanded round keys: secret memory, wiped at the end.
      std::vector<std::unique_ptr<SecretThread>> others;
      guarded([&] {
        for (unsigned i = 1; i < workers; ++i) {
          const bool by_writes = i <= writing;
          others.push_back(
              std::make_unique<SecretThread>([this, by_writes] { guarded([&] { work(nullptr, by_writes); }); }));
        }
      });
      guarded([&] { work(progress, false); });
    }  // joined
    if (failure_) std::rethrow_exception(failure_);
    if (stop_.requested()) throw Interrupted();
  }

 private:
  template <class Body>
  void guarded(Body body) {
    RunReporting(body, [this](std::exception_ptr failure) {
      std::lock_guard lock(failure_mutex_);
      if (!failure_) failure_ = failure;
      abandoned_ = true;
    });
  }

  // Takes units in turn until none is left; only the calling thread draws the progress.
  void work(Progress* progress, bool by_writes) {
    const std::unique_ptr<UnitWorker> worker = format_.worker();
    const size_t unit_in = format_.unit_in();
    while (!abandoned_ && !stop_.requested()) {
      const uint64_t unit = next_.fetch_add(1);
      if (unit >= units_.count) return;
      const uint64_t in_at = unit * unit_in;
      const size_t in_length = size_t(std::min<uint64_t>(unit_in, units_.in_length - in_at));
      const uint64_t out_offset = units_.out_base + unit * format_.unit_out();
      const size_t out_length =
          worker->transform_in_place(mapping_, unit, units_.in_base + in_at, in_length, out_offset, by_writes);
      mapping_.release(out_offset, out_length);
      const uint64_t done = done_ += in_length;
      if (progress) progress->update(units_.in_base + done);
    }
  }

  const UnitFormat& format_;
  const SharedMapping& mapping_;
  const InPlaceUnits units_;
  StopRequest& stop_;
  std::atomic<uint64_t> next_{0};
  std::atomic<uint64_t> done_{0};
  std::atomic<bool> abandoned_{false};
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
};

}  // namespace

JobPath ChoosePath(const Input& input, const Output& output, const JobParams& params) {
  const auto size = input.size();
  if (!size || *size < kBufferBytes || output.fresh_file() < 0) return JobPath::kStream;
  if (params.path) return *params.path;
  return params.workers >= kInPlaceMinWorkers && OutputInMemory(output.fresh_file()) ? JobPath::kInPlace
                                                                                       : JobPath::kStream;
}

void RunInPlace(const UnitFormat& format, const SharedMapping& mapping, const InPlaceUnits& units, unsigned workers,
                Progress* progress, StopRequest& stop) {
  InPlaceJob(format, mapping, units, stop).run(workers, progress);
}

}  // namespace tarnvelcli
