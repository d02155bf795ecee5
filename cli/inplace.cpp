#include "inplace.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include <gost89_multi.h>

#include "failure.h"
#include "files.h"
#include "mapping.h"
#include "pipeline.h"
#include "progress.h"
#include "secret.h"
#include "stop_request.h"

namespace tarnvelcli {

namespace {

constexpr size_t kUnitBytes = kBufferBytes;
// A unit goes through in steps of one multi-chunk call, small enough that the plaintext read,
// the output's new pages and the cipher's stores stay in the core's cache.
constexpr size_t kStepBytes = GOST89_MAX_CHUNKS * kChunkBytes;
// In place, each worker also reads its unit and allocates its pages, about half the cipher's own
// time again; the stream gives those to a reader and a writer of their own. With fewer workers
// than this the cipher is the limit and the stream is faster; with more, the stream's one
// writer is.
constexpr unsigned kInPlaceMinWorkers = 6;

// Where the output lives decides the rest. In memory (tmpfs) a new page costs an allocation and
// clearing, which faults do on every core while write() does them on one: in place wins there.
// On a disk the faults on the new file's holes cost more than the stream's one writer, whose
// write-back runs beside the job: the stream wins there. Measured with bench/cli/run.sh (1 GiB,
// 8 cores, seconds per GiB, encrypt / decrypt): tmpfs in place 0.34 / 0.27, the stream 1.00 /
// 0.61; ext4 on an idle disk in place 0.50 / 0.36, the stream 0.25-0.28 / 0.22-0.26. A disk
// that others keep busy bounds both by its own speed.
bool OutputInMemory(int fd) {
  struct statfs fs;
  return fstatfs(fd, &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

bool InPlaceFits(const Input& input, const Output& output) {
  const auto size = input.size();
  return size && *size >= kUnitBytes && output.fresh_file() >= 0;
}

class InPlaceJob {
 public:
  InPlaceJob(Input& input, Output& output, const JobParams& params, StopRequest& stop, const SharedMapping& mapping,
             uint64_t length)
      : input_(input), output_(output), params_(params), stop_(stop), mapping_(mapping), length_(length),
        encrypt_(params.direction == Direction::kEncrypt) {}

  void run(Progress* progress) {
    const uint64_t units = (length_ + kUnitBytes - 1) / kUnitBytes;
    const unsigned workers = unsigned(std::min<uint64_t>({params_.workers, units, kMaxInFlight / kUnitBytes}));
    {
      // The workers' stacks hold the expanded round keys: secret memory, wiped at the end.
      std::vector<std::unique_ptr<SecretThread>> others;
      guarded([&] {
        for (unsigned i = 1; i < workers; ++i)
          others.push_back(std::make_unique<SecretThread>([this] { guarded([this] { work(nullptr); }); }));
      });
      guarded([&] { work(progress); });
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
  void work(Progress* progress) {
    // Plaintext on its way to the cipher: locked, left out of core dumps, wiped at the end.
    std::unique_ptr<Secret> plain;
    if (encrypt_) plain = std::make_unique<Secret>(kStepBytes);
    while (!abandoned_ && !stop_.requested()) {
      const uint64_t offset = next_.fetch_add(kUnitBytes);
      if (offset >= length_) return;
      const size_t length = size_t(std::min<uint64_t>(kUnitBytes, length_ - offset));
      for (size_t step = 0; step < length; step += kStepBytes) {
        const size_t n = std::min(kStepBytes, length - step);
        if (encrypt_) encrypt_step(offset + step, n, plain->data());
        else decrypt_step(offset + step, n);
      }
      mapping_.release(offset, length);
      const uint64_t done = done_ += length;
      if (progress) progress->update(done);
    }
  }

  void encrypt_step(uint64_t offset, size_t length, unsigned char* plain) {
    if (input_.read_at(plain, length, offset) != length) FailChanged(input_);
    unsigned char* at = mapping_.at(offset);
    if (mapping_.populate(offset, length)) {
      TransformInto(plain, at, length, params_.direction, params_.key);
    } else {
      // Through an ordinary call, whose error says why.
      TransformBuffer(plain, length, params_.direction, params_.key);
      output_.write_at(plain, length, offset);
    }
  }

  void decrypt_step(uint64_t offset, size_t length) {
    unsigned char* at = mapping_.at(offset);
    if (input_.read_at(at, length, offset) == length) {
      TransformBuffer(at, length, params_.direction, params_.key);
      return;
    }
    // The mapping could not take the bytes, or the input shrank: the step again through
    // ordinary calls, whose errors say which.
    std::vector<unsigned char> buffer(length);
    if (input_.read_at(buffer.data(), length, offset) != length) FailChanged(input_);
    TransformBuffer(buffer.data(), length, params_.direction, params_.key);
    output_.write_at(buffer.data(), length, offset);
  }

  Input& input_;
  Output& output_;
  const JobParams& params_;
  StopRequest& stop_;
  const SharedMapping& mapping_;
  const uint64_t length_;
  const bool encrypt_;
  std::atomic<uint64_t> next_{0};
  std::atomic<uint64_t> done_{0};
  std::atomic<bool> abandoned_{false};
  std::mutex failure_mutex_;
  std::exception_ptr failure_;
};

}  // namespace

JobPath ChoosePath(const Input& input, const Output& output, const JobParams& params) {
  if (!InPlaceFits(input, output)) return JobPath::kStream;
  if (params.path) return *params.path;
  return params.workers >= kInPlaceMinWorkers && OutputInMemory(output.fresh_file()) ? JobPath::kInPlace
                                                                                       : JobPath::kStream;
}

uint64_t TransformInPlace(Input& input, Output& output, const JobParams& params, Progress* progress,
                          StopRequest& stop) {
  if (!InPlaceFits(input, output)) return 0;
  const auto size = input.size();
  const int fd = output.fresh_file();
  // Whole chunks only: the last, short one keeps the cipher's own rule; the stream takes it
  // and finds a file that grew meanwhile.
  const uint64_t length = *size - *size % kChunkBytes;
  SharedMapping mapping(fd, length);
  if (!mapping.mapped()) return 0;
  InPlaceJob(input, output, params, stop, mapping, length).run(progress);
  input.seek(length);
  output.continue_after(length);
  return length;
}

}  // namespace tarnvelcli
