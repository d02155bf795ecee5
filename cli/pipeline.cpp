#include "pipeline.h"

#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gost89.h>
#include <gost89_multi.h>

#include "failure.h"
#include "files.h"
#include "inplace.h"
#include "progress.h"
#include "secret.h"
#include "stop_request.h"

namespace tarnvelcli {

void TransformInto(const unsigned char* in, unsigned char* out, size_t length, Direction direction,
                   const unsigned char* key) {
  gost89_chunk chunks[GOST89_MAX_CHUNKS];
  size_t at = 0;
  while (at < length) {
    unsigned count = 0;
    for (; count < GOST89_MAX_CHUNKS && at < length; ++count, at += kChunkBytes)
      chunks[count] = {in + at, out + at, uint32_t(std::min(kChunkBytes, length - at))};
    if (direction == Direction::kEncrypt) gostEncryptChunks(chunks, count, key);
    else gostDecryptChunks(chunks, count, key);
  }
}

namespace {

// Page-aligned memory straight from the kernel, mapped when first used: a short input touches
// only the pages it fills. It holds plaintext, so its pages are locked as they are touched where
// the memory-lock limit allows, and left out of core dumps.
class Pages {
 public:
  Pages() = default;
  ~Pages() {
    if (bytes_) munmap(bytes_, kBufferBytes);
  }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  unsigned char* get() {
    if (!bytes_) {
      void* p = mmap(nullptr, kBufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      madvise(p, kBufferBytes, MADV_DONTDUMP);
      mlock2(p, kBufferBytes, MLOCK_ONFAULT);  // over the limit the pages stay unlocked
      bytes_ = static_cast<unsigned char*>(p);
    }
    return bytes_;
  }

 private:
  unsigned char* bytes_ = nullptr;
};

// data and length belong to the thread holding the buffer; sequence and ready are read by the
// writer for every buffer, so they are written under the job's lock only.
struct Buffer {
  Pages data;
  size_t length = 0;
  uint64_t sequence = 0;
  bool ready = false;  // transformed, waiting for the writer
};

// The buffers and the three hand-overs between the threads, under one lock: a buffer is
// free, queued for a worker, being transformed, or done and waiting for its turn to be written.
class Job {
 public:
  // already: the bytes done before, in place; the stream goes on after them.
  Job(Input& input, Output& output, const JobParams& params, StopRequest& stop, uint64_t already)
      : input_(input), output_(output), params_(params), stop_(stop), already_(already) {
    // A file of known size needs no more workers than it has buffers, and one buffer more
    // than that to see its end; the size is only a hint (a file may grow while it is read).
    size_t needed = kMaxInFlight / kBufferBytes;
    if (auto size = input.size()) needed = std::min<uint64_t>(needed, (*size - std::min(*size, already)) / kBufferBytes + 1);
    workers_ = unsigned(std::min<size_t>(params.workers, needed));
    size_t count = std::clamp<size_t>(2 * size_t(workers_) + 2, 2, kMaxInFlight / kBufferBytes);
    for (size_t i = std::min(count, needed + 1); i > 0; --i) free_.push_back(&buffers_.emplace_back());
  }

  uint64_t run(Progress* progress) {
    stop_.set_hook([this] { abandon(nullptr); });
    struct Unhook {
      StopRequest& stop;
      ~Unhook() { stop.set_hook(nullptr); }
    } unhook{stop_};

    // An input that fits in one buffer goes through this thread alone: a short file costs
    // no thread at all.
    Buffer* first = take_free();
    first->length = input_.read_full(first->data.get(), kBufferBytes, stop_);
    if (first->length < kBufferBytes) {
      TransformBuffer(first->data.get(), first->length, params_.direction, params_.key);
      output_.write_all(first->data.get(), first->length, stop_);
      if (progress) progress->finish(already_ + first->length);
      return first->length;
    }
    first->sequence = 0;
    queued_.push_back(first);  // no other thread runs yet

    std::thread reader;
    guarded([&] { reader = std::thread([this] { guarded([this] { read_all(1); }); }); });
    uint64_t written = 0;
    guarded([&] { written = write_all(progress); });
    abandon(nullptr);  // a writer that stopped early releases the others
    if (reader.joinable()) reader.join();
    // Only the reader starts workers, so the list is complete once it has ended.
    for (auto& t : workers_started_) t->join();
    if (failure_) std::rethrow_exception(failure_);
    if (stop_.requested()) throw Interrupted();
    return written;
  }

 private:
  template <class Body>
  void guarded(Body body) {
    RunReporting(body, [this](std::exception_ptr failure) { abandon(failure); });
  }

  // Ends the job for every thread; the first failure is the one reported.
  void abandon(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (failure && !failure_ && !abandoned_) failure_ = failure;
    abandoned_ = true;
    free_cv_.notify_all();
    work_cv_.notify_all();
    done_cv_.notify_all();
  }

  Buffer* take_free() {
    std::unique_lock lock(mutex_);
    free_cv_.wait(lock, [&] { return abandoned_ || !free_.empty(); });
    if (abandoned_) return nullptr;
    Buffer* b = free_.back();
    free_.pop_back();
    return b;
  }

  void read_all(uint64_t sequence) {
    for (;; ++sequence) {
      start_worker_if_needed();
      Buffer* b = take_free();
      if (!b) return;
      // The bytes and their length belong to this thread until the buffer is queued; its
      // sequence and state are read by the writer's scan of every buffer, so they change
      // under the lock only.
      const size_t length = input_.read_full(b->data.get(), kBufferBytes, stop_);
      std::lock_guard lock(mutex_);
      b->length = length;
      b->sequence = sequence;
      b->ready = false;
      if (b->length) queued_.push_back(b);
      else free_.push_back(b);
      if (b->length < kBufferBytes) {
        total_buffers_ = sequence + (b->length ? 1 : 0);
        read_done_ = true;
        work_cv_.notify_all();  // idle workers end
        done_cv_.notify_one();  // the writer may wait for the end
        break;
      }
      work_cv_.notify_one();
    }
    start_worker_if_needed();
  }

  // Workers start as the work needs them, before the reader may block on its input: a short
  // input costs one thread, not N.
  void start_worker_if_needed() {
    {
      std::lock_guard lock(mutex_);
      if (queued_.size() <= idle_ || workers_started_.size() >= workers_) return;
      ++idle_;  // counted from its start, so the next look does not start another for the same work
    }
    // The workers' stacks hold the expanded round keys: secret memory, wiped at the end.
    workers_started_.push_back(std::make_unique<SecretThread>([this] { guarded([this] { transform_all(); }); }));
  }

  void transform_all() {
    for (;;) {
      Buffer* b;
      {
        std::unique_lock lock(mutex_);
        work_cv_.wait(lock, [&] { return abandoned_ || !queued_.empty() || read_done_; });
        if (abandoned_ || queued_.empty()) return;
        b = queued_.front();
        queued_.pop_front();
        --idle_;
      }
      TransformBuffer(b->data.get(), b->length, params_.direction, params_.key);
      std::lock_guard lock(mutex_);
      b->ready = true;
      ++idle_;
      if (b->sequence == next_to_write_) done_cv_.notify_one();  // others are not its turn yet
    }
  }

  // The next buffer in input order once it is transformed; null at the end or when abandoned.
  Buffer* take_next(uint64_t sequence) {
    std::unique_lock lock(mutex_);
    Buffer* found = nullptr;
    next_to_write_ = sequence;
    done_cv_.wait(lock, [&] {
      if (abandoned_) return true;
      if (read_done_ && sequence == total_buffers_) return true;
      for (Buffer& b : buffers_)
        if (b.ready && b.sequence == sequence) found = &b;
      return found != nullptr;
    });
    return abandoned_ ? nullptr : found;
  }

  uint64_t write_all(Progress* progress) {
    uint64_t written = 0;
    for (uint64_t sequence = 0;; ++sequence) {
      Buffer* b = take_next(sequence);
      if (!b) break;
      output_.write_all(b->data.get(), b->length, stop_);
      written += b->length;
      if (progress) progress->update(already_ + written);
      std::lock_guard lock(mutex_);
      b->ready = false;
      free_.push_back(b);
      free_cv_.notify_one();
    }
    if (stop_.requested()) throw Interrupted();
    if (progress && !abandoned()) progress->finish(already_ + written);
    return written;
  }

  bool abandoned() {
    std::lock_guard lock(mutex_);
    return abandoned_;
  }

  Input& input_;
  Output& output_;
  const JobParams params_;
  StopRequest& stop_;
  const uint64_t already_;
  unsigned workers_;
  std::vector<std::unique_ptr<SecretThread>> workers_started_;  // touched by the reader only, joined after it
  std::deque<Buffer> buffers_;  // never moved: the queues hold their addresses

  std::mutex mutex_;
  std::condition_variable free_cv_;  // the reader waits for a free buffer
  std::condition_variable work_cv_;  // workers wait for a queued buffer
  std::condition_variable done_cv_;  // the writer waits for the next buffer in order
  uint64_t next_to_write_ = 0;
  std::vector<Buffer*> free_;
  std::deque<Buffer*> queued_;
  bool read_done_ = false;
  uint64_t total_buffers_ = 0;
  size_t idle_ = 0;  // workers started and not transforming
  bool abandoned_ = false;
  std::exception_ptr failure_;
};

}  // namespace

uint64_t RunJob(Input& input, Output& output, const JobParams& params, Progress* progress, StopRequest& stop) {
  kboxinit();
  const uint64_t done =
      ChoosePath(input, output, params) == JobPath::kInPlace ? TransformInPlace(input, output, params, progress, stop) : 0;
  Job job(input, output, params, stop, done);
  return done + job.run(progress);
}

}  // namespace tarnvelcli
