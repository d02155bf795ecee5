#include "pipeline.h"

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
#include "progress.h"
#include "stop_request.h"

namespace tarnvelcli {

void TransformBuffer(unsigned char* data, size_t length, Direction direction, const unsigned char* key) {
  gost89_chunk chunks[GOST89_MAX_CHUNKS];
  size_t at = 0;
  while (at < length) {
    unsigned count = 0;
    for (; count < GOST89_MAX_CHUNKS && at < length; ++count, at += kChunkBytes)
      chunks[count] = {data + at, data + at, uint32_t(std::min(kChunkBytes, length - at))};
    if (direction == Direction::kEncrypt) gostEncryptChunks(chunks, count, key);
    else gostDecryptChunks(chunks, count, key);
  }
}

namespace {

struct Buffer {
  unsigned char* data;
  size_t length = 0;
  uint64_t sequence = 0;
  bool ready = false;  // transformed, waiting for the writer
};

// The buffers and the three hand-overs between the threads, under one lock: a buffer is
// free, queued for a worker, being transformed, or done and waiting for its turn to be written.
class Job {
 public:
  Job(Input& input, Output& output, const JobSpec& spec, StopRequest& stop)
      : input_(input), output_(output), spec_(spec), stop_(stop) {
    size_t count = std::clamp<size_t>(2 * size_t(spec.workers) + 2, 4, kMaxInFlight / kBufferBytes);
    storage_.reset(new unsigned char[count * kBufferBytes]);
    buffers_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      buffers_[i].data = storage_.get() + i * kBufferBytes;
      free_.push_back(&buffers_[i]);
    }
  }

  uint64_t run(Progress* progress) {
    stop_.set_hook([this] { abandon(nullptr); });
    std::vector<std::thread> threads;
    guarded([&] {
      threads.emplace_back([this] { guarded([this] { read_all(); }); });
      for (unsigned i = 0; i < spec_.workers; ++i)
        threads.emplace_back([this] { guarded([this] { transform_all(); }); });
    });
    uint64_t written = 0;
    guarded([&] { written = write_all(progress); });
    abandon(nullptr);  // a writer that stopped early releases the others
    for (auto& t : threads) t.join();
    stop_.set_hook(nullptr);
    if (failure_) std::rethrow_exception(failure_);
    if (stop_.requested()) throw Interrupted();
    return written;
  }

 private:
  template <class Body>
  void guarded(Body body) {
    try {
      body();
    } catch (...) {
      abandon(std::current_exception());
    }
  }

  // Ends the job for every thread; the first failure is the one reported.
  void abandon(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (failure && !failure_ && !abandoned_) failure_ = failure;
    abandoned_ = true;
    changed_.notify_all();
  }

  Buffer* take_free() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return abandoned_ || !free_.empty(); });
    if (abandoned_) return nullptr;
    Buffer* b = free_.back();
    free_.pop_back();
    return b;
  }

  void read_all() {
    for (uint64_t sequence = 0;; ++sequence) {
      Buffer* b = take_free();
      if (!b) return;
      b->length = input_.read_full(b->data, kBufferBytes, stop_);
      b->sequence = sequence;
      b->ready = false;
      std::lock_guard lock(mutex_);
      if (b->length) queued_.push_back(b);
      else free_.push_back(b);
      if (b->length < kBufferBytes) {
        total_buffers_ = sequence + (b->length ? 1 : 0);
        read_done_ = true;
      }
      changed_.notify_all();
      if (read_done_) return;
    }
  }

  void transform_all() {
    for (;;) {
      Buffer* b;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return abandoned_ || !queued_.empty() || read_done_; });
        if (abandoned_ || queued_.empty()) return;
        b = queued_.front();
        queued_.pop_front();
      }
      TransformBuffer(b->data, b->length, spec_.direction, spec_.key);
      std::lock_guard lock(mutex_);
      b->ready = true;
      changed_.notify_all();
    }
  }

  // The next buffer in input order once it is transformed; null at the end or when abandoned.
  Buffer* take_next(uint64_t sequence) {
    std::unique_lock lock(mutex_);
    Buffer* found = nullptr;
    changed_.wait(lock, [&] {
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
      output_.write_all(b->data, b->length, stop_);
      written += b->length;
      if (progress) progress->update(written);
      std::lock_guard lock(mutex_);
      b->ready = false;
      free_.push_back(b);
      changed_.notify_all();
    }
    if (stop_.requested()) throw Interrupted();
    if (progress && !abandoned()) progress->finish(written);
    return written;
  }

  bool abandoned() {
    std::lock_guard lock(mutex_);
    return abandoned_;
  }

  Input& input_;
  Output& output_;
  const JobSpec spec_;
  StopRequest& stop_;
  std::unique_ptr<unsigned char[]> storage_;
  std::vector<Buffer> buffers_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Buffer*> free_;
  std::deque<Buffer*> queued_;
  bool read_done_ = false;
  uint64_t total_buffers_ = 0;
  bool abandoned_ = false;
  std::exception_ptr failure_;
};

}  // namespace

uint64_t RunJob(Input& input, Output& output, const JobSpec& spec, Progress* progress, StopRequest& stop) {
  kboxinit();
  Job job(input, output, spec, stop);
  return job.run(progress);
}

}  // namespace tarnvelcli
