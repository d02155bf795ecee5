#include "stream.h"

#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "failure.h"
#include "files.h"
#include "progress.h"
#include "secret.h"
#include "stop_request.h"
#include "units.h"

namespace tarnvelcli {

namespace {

constexpr size_t kMaxUnits = 64;

// Page-aligned memory straight from the kernel, mapped when first used: a short input touches
// only the pages it fills. It holds plaintext, so its pages are locked as they are touched where
// the memory-lock limit allows, and left out of core dumps.
class Pages {
 public:
  explicit Pages(size_t size) : size_(size) {}
  ~Pages() {
    if (bytes_) munmap(bytes_, size_);
  }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  unsigned char* get() {
    if (!bytes_) {
      void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      madvise(p, size_, MADV_DONTDUMP);
      mlock2(p, size_, MLOCK_ONFAULT);  // over the limit the pages stay unlocked
      bytes_ = static_cast<unsigned char*>(p);
    }
    return bytes_;
  }

 private:
  size_t size_;
  unsigned char* bytes_ = nullptr;
};

// in, out and in_length belong to the thread holding the unit; sequence, last, done and result
// are read by the writer's scan of every unit, so they change under the job's lock only.
struct Unit {
  Pages in;
  std::unique_ptr<Pages> own_out;  // none where the format transforms in the same buffer
  size_t in_length = 0;
  uint64_t sequence = 0;
  bool last = false;
  bool done = false;  // transformed, waiting for the writer
  UnitResult result;

  Unit(size_t in_size, size_t out_size, bool same_buffer)
      : in(in_size), own_out(same_buffer ? nullptr : std::make_unique<Pages>(out_size)) {}
  unsigned char* out() { return own_out ? own_out->get() : in.get(); }
};

// The units and the three hand-overs between the threads, under one lock: a unit is free,
// queued for a worker, being transformed, or done and waiting for its turn to be written.
class Job {
 public:
  Job(Input& input, Output* output, const UnitFormat& format, unsigned workers, const StreamStart& start,
      StopRequest& stop)
      : input_(input), output_(output), format_(format), start_(start), stop_(stop) {
    // A file of known size needs no more workers than it has units, and two more than that to
    // see its end; the size is only a hint (a file may grow while it is read).
    size_t needed = kMaxUnits;
    if (auto size = input.size())
      needed = std::min<uint64_t>(needed, (*size - std::min(*size, start.in_done)) / format.unit_in() + 2);
    workers_ = unsigned(std::clamp<size_t>(workers, 1, needed));
    const size_t count = std::clamp<size_t>(2 * size_t(workers_) + 2, 3, kMaxUnits);
    for (size_t i = 0; i < std::min(count, needed + 1); ++i)
      free_.push_back(&units_.emplace_back(format.unit_in(), format.unit_out(), format.same_buffer()));
  }

  uint64_t run(Progress* progress) {
    stop_.set_hook([this] { abandon(nullptr); });
    struct Unhook {
      StopRequest& stop;
      ~Unhook() { stop.set_hook(nullptr); }
    } unhook{stop_};

    // An input that fits in one unit goes through this thread alone: a short file costs no
    // thread at all.
    Unit* first = take_free();
    first->in_length = input_.read_full(first->in.get(), format_.unit_in(), stop_);
    first->sequence = 0;
    if (first->in_length < format_.unit_in()) {
      first->last = true;
      first->result = format_.worker()->transform(start_.unit, true, first->in.get(), first->in_length, first->out());
      const uint64_t written = write_unit(*first);
      if (progress) progress->finish(start_.in_done + first->in_length);
      return written;
    }

    std::thread reader;
    guarded([&] { reader = std::thread([this, first] { guarded([this, first] { read_all(first); }); }); });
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

  Unit* take_free() {
    std::unique_lock lock(mutex_);
    free_cv_.wait(lock, [&] { return abandoned_ || !free_.empty(); });
    if (abandoned_) return nullptr;
    Unit* u = free_.back();
    free_.pop_back();
    return u;
  }

  void queue(Unit* u, uint64_t sequence, bool last) {
    std::lock_guard lock(mutex_);
    u->sequence = sequence;
    u->last = last;
    queued_.push_back(u);
    if (last) end_locked(sequence + 1);
    else work_cv_.notify_one();
  }

  void end_locked(uint64_t total_units) {
    read_done_ = true;
    total_units_ = total_units;
    work_cv_.notify_all();  // idle workers end
    done_cv_.notify_one();  // the writer may wait for the end
  }

  // current: the first unit, read whole. The bytes and the length of a unit belong to this
  // thread until it is queued: at once, or where the format needs to know the last unit, once
  // the next read shows whether input follows it.
  void read_all(Unit* current) {
    const bool look_ahead = format_.needs_last();
    if (!look_ahead) queue(current, 0, false);
    for (uint64_t sequence = 1;; ++sequence) {
      start_worker_if_needed();
      Unit* next = take_free();
      if (!next) return;
      next->in_length = input_.read_full(next->in.get(), format_.unit_in(), stop_);
      if (next->in_length == 0) {
        std::lock_guard lock(mutex_);
        free_.push_back(next);
        if (look_ahead) {
          current->sequence = sequence - 1;
          current->last = true;
          queued_.push_back(current);
        }
        end_locked(sequence);
        break;
      }
      if (look_ahead) queue(current, sequence - 1, false);
      if (next->in_length < format_.unit_in()) {
        queue(next, sequence, true);
        break;
      }
      if (look_ahead) current = next;
      else queue(next, sequence, false);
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
    const std::unique_ptr<UnitWorker> worker = format_.worker();
    for (;;) {
      Unit* u;
      uint64_t sequence;
      bool last;
      {
        std::unique_lock lock(mutex_);
        work_cv_.wait(lock, [&] { return abandoned_ || !queued_.empty() || read_done_; });
        if (abandoned_ || queued_.empty()) return;
        u = queued_.front();
        queued_.pop_front();
        --idle_;
        sequence = u->sequence;
        last = u->last;
      }
      const UnitResult result = worker->transform(start_.unit + sequence, last, u->in.get(), u->in_length, u->out());
      std::lock_guard lock(mutex_);
      u->result = result;
      u->done = true;
      ++idle_;
      if (sequence == next_to_write_) done_cv_.notify_one();  // others are not its turn yet
    }
  }

  // The next unit in input order once it is transformed; null at the end or when abandoned.
  Unit* take_next(uint64_t sequence) {
    std::unique_lock lock(mutex_);
    Unit* found = nullptr;
    next_to_write_ = sequence;
    done_cv_.wait(lock, [&] {
      if (abandoned_) return true;
      if (read_done_ && sequence == total_units_) return true;
      for (Unit& u : units_)
        if (u.done && u.sequence == sequence) found = &u;
      return found != nullptr;
    });
    return abandoned_ ? nullptr : found;
  }

  // Writes what the unit holds, then fails if a record of it did not verify.
  uint64_t write_unit(Unit& u) {
    if (output_) output_->write_all(u.out(), u.result.out_length, stop_);
    if (!u.result.complete) format_.fail(start_.unit + u.sequence, u.result);
    return u.result.out_length;
  }

  uint64_t write_all(Progress* progress) {
    uint64_t written = 0, in_written = 0;
    for (uint64_t sequence = 0;; ++sequence) {
      Unit* u = take_next(sequence);
      if (!u) break;
      written += write_unit(*u);
      in_written += u->in_length;
      if (progress) progress->update(start_.in_done + in_written);
      std::lock_guard lock(mutex_);
      u->done = false;
      free_.push_back(u);
      free_cv_.notify_one();
    }
    if (stop_.requested()) throw Interrupted();
    if (progress && !abandoned()) progress->finish(start_.in_done + in_written);
    return written;
  }

  bool abandoned() {
    std::lock_guard lock(mutex_);
    return abandoned_;
  }

  Input& input_;
  Output* output_;
  const UnitFormat& format_;
  const StreamStart start_;
  StopRequest& stop_;
  unsigned workers_;
  std::vector<std::unique_ptr<SecretThread>> workers_started_;  // touched by the reader only, joined after it
  std::deque<Unit> units_;  // never moved: the queues hold their addresses

  std::mutex mutex_;
  std::condition_variable free_cv_;  // the reader waits for a free unit
  std::condition_variable work_cv_;  // workers wait for a queued unit
  std::condition_variable done_cv_;  // the writer waits for the next unit in order
  uint64_t next_to_write_ = 0;
  std::vector<Unit*> free_;
  std::deque<Unit*> queued_;
  bool read_done_ = false;
  uint64_t total_units_ = 0;
  size_t idle_ = 0;  // workers started and not transforming
  bool abandoned_ = false;
  std::exception_ptr failure_;
};

}  // namespace

uint64_t RunStream(Input& input, Output* output, const UnitFormat& format, unsigned workers, const StreamStart& start,
                   Progress* progress, StopRequest& stop) {
  Job job(input, output, format, workers, start, stop);
  return job.run(progress);
}

}  // namespace tarnvelcli
