#include "sealed_job.h"

#include <sys/mman.h>

#include <sealed.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "failure.h"
#include "files.h"
#include "mapping.h"
#include "pipeline.h"
#include "progress.h"
#include "secret.h"
#include "stop_request.h"

namespace tarnvelcli {

namespace {

// Records a unit of work holds: a megabyte of plaintext, or one record where they are larger.
constexpr size_t kUnitPlainBytes = 1u << 20;

// The shape of one job: what a unit reads and writes.
struct Shape {
  bool seal;
  size_t records;   // per unit
  size_t in_record, out_record;
  size_t unit_in() const { return records * in_record; }
  size_t unit_out() const { return records * out_record; }
};

Shape ShapeOf(const sealed::FileKeys& keys, bool seal) {
  const size_t records = std::max<size_t>(1, kUnitPlainBytes / keys.plain_record());
  return seal ? Shape{true, records, keys.plain_record(), keys.sealed_record()}
              : Shape{false, records, keys.sealed_record(), keys.plain_record()};
}

// Where a unit stopped: the records it did and, on failure, why the next one failed.
struct UnitResult {
  size_t out_length = 0;
  uint64_t records_done = 0;
  sealed::Status status = sealed::Status::kOk;
};

// Seals or opens the records of one unit of in_length bytes, record first_record on; last:
// the unit ends the input. Stops at the first record that does not verify.
UnitResult TransformUnit(sealed::RecordCipher& cipher, const Shape& shape, uint64_t first_record, bool last,
                         const unsigned char* in, size_t in_length, unsigned char* out) {
  UnitResult r;
  size_t at = 0;
  do {
    const size_t n = std::min(shape.in_record, in_length - at);
    const bool final_record = last && at + n == in_length;
    const uint64_t index = first_record + r.records_done;
    r.status = shape.seal ? cipher.seal(index, final_record, in + at, n, out + r.out_length)
                          : cipher.open(index, final_record, in + at, n, out + r.out_length);
    if (r.status != sealed::Status::kOk) return r;
    r.out_length += shape.seal ? n + sealed::kTagBytes : n - sealed::kTagBytes;
    ++r.records_done;
    at += n;
  } while (at < in_length);
  return r;
}

[[noreturn]] void FailUnit(const Shape& shape, const Input& input, const Output* output, uint64_t record,
                           sealed::Status status, uint64_t records_written) {
  if (status == sealed::Status::kSystem || shape.seal)
    Fail("cannot " + std::string(shape.seal ? "encrypt " : "decrypt ") + Quoted(input.name()) + ": " +
         sealed::Describe(status));
  std::string what = "record " + std::to_string(record) + ": " + sealed::Describe(status);
  if (!output) throw Failure(kExitNotVerified, Quoted(input.name()) + " does not verify: " + what);
  if (output->temporary())
    what += "; " + Quoted(output->name()) + " was not written";  // its temporary is removed
  else if (records_written == 0)
    what += "; nothing was written";
  else
    what += "; " + output->name() + " has the verified records 0 to " + std::to_string(records_written - 1) + " only";
  throw Failure(kExitNotVerified, "cannot decrypt " + Quoted(input.name()) + ": " + what);
}

// Memory of one unit, mapped when first used.
class Block {
 public:
  explicit Block(size_t size) : size_(size) {}
  ~Block() {
    if (bytes_) munmap(bytes_, size_);
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  unsigned char* get() {
    if (!bytes_) {
      void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      bytes_ = static_cast<unsigned char*>(p);
    }
    return bytes_;
  }

 private:
  size_t size_;
  unsigned char* bytes_ = nullptr;
};

// Units straight from the input file into a mapping of the new output: units_in_place of them,
// none of them the last.
void RunInPlace(Input& input, const sealed::FileKeys& keys, const Shape& shape, const JobParams& params,
                const SharedMapping& mapping, uint64_t in_base, uint64_t out_base, uint64_t units,
                Progress* progress, StopRequest& stop, Output& output) {
  std::atomic<uint64_t> next{0}, done{0};
  std::atomic<bool> abandoned{false};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  auto guarded = [&](auto body) {
    RunReporting(body, [&](std::exception_ptr f) {
      std::lock_guard lock(failure_mutex);
      if (!failure) failure = f;
      abandoned = true;
    });
  };
  auto work = [&](Progress* shown) {
    sealed::RecordCipher cipher(keys);
    Block buffer(shape.unit_in());
    Block unmapped(shape.unit_out());  // used only where the mapping cannot take a unit
    while (!abandoned && !stop.requested()) {
      const uint64_t unit = next.fetch_add(1);
      if (unit >= units) return;
      unsigned char* in = buffer.get();
      if (input.read_at(in, shape.unit_in(), in_base + unit * shape.unit_in()) != shape.unit_in())
        Fail("cannot read " + Quoted(input.name()) + ": the file shrank while it was read");
      const uint64_t out_offset = out_base + unit * shape.unit_out();
      const bool in_mapping = mapping.populate(out_offset, shape.unit_out());
      unsigned char* out = in_mapping ? mapping.at(out_offset) : unmapped.get();
      const UnitResult r = TransformUnit(cipher, shape, unit * shape.records, false, in, shape.unit_in(), out);
      if (r.status != sealed::Status::kOk)
        FailUnit(shape, input, &output, unit * shape.records + r.records_done, r.status, 0);
      // Through an ordinary call, whose error says why the mapping could not take it.
      if (!in_mapping) output.write_at(out, shape.unit_out(), out_offset);
      mapping.release(out_offset, shape.unit_out());
      const uint64_t total = done += shape.unit_in();
      if (shown) shown->update(in_base + total);
    }
  };
  {
    const unsigned workers = unsigned(std::min<uint64_t>({params.workers, units, 64}));
    std::vector<std::unique_ptr<SecretThread>> others;
    guarded([&] {
      for (unsigned i = 1; i < workers; ++i)
        others.push_back(std::make_unique<SecretThread>([&] { guarded([&] { work(nullptr); }); }));
    });
    guarded([&] { work(progress); });
  }  // joined
  if (failure) std::rethrow_exception(failure);
  if (stop.requested()) throw Interrupted();
}

struct Unit {
  Block in, out;
  size_t in_length = 0;
  uint64_t sequence = 0;
  bool last = false;
  bool done = false;
  UnitResult result;
  Unit(size_t in_size, size_t out_size) : in(in_size), out(out_size) {}
};

// The stream: a reader that looks one unit ahead to know the last one, workers, and the
// calling thread writing units in order.
class StreamJob {
 public:
  StreamJob(Input& input, Output* output, const sealed::FileKeys& keys, const Shape& shape, const JobParams& params,
            StopRequest& stop, uint64_t first_unit, uint64_t in_done)
      : input_(input), output_(output), keys_(keys), shape_(shape), stop_(stop), first_unit_(first_unit),
        in_done_(in_done) {
    size_t needed = 64;
    if (auto size = input.size())
      needed = std::min<uint64_t>(needed, (*size - std::min(*size, in_done)) / shape.unit_in() + 2);
    workers_ = unsigned(std::clamp<size_t>(params.workers, 1, needed));
    const size_t count = std::clamp<size_t>(2 * size_t(workers_) + 2, 3, 64);
    for (size_t i = 0; i < std::min(count, needed + 1); ++i)
      free_.push_back(&units_.emplace_back(shape.unit_in(), shape.unit_out()));
  }

  uint64_t run(Progress* progress) {
    stop_.set_hook([this] { abandon(nullptr); });
    struct Unhook {
      StopRequest& stop;
      ~Unhook() { stop.set_hook(nullptr); }
    } unhook{stop_};

    // A short input goes through this thread alone.
    Unit* first = take_free();
    first->in_length = input_.read_full(first->in.get(), shape_.unit_in(), stop_);
    first->sequence = 0;
    if (first->in_length < shape_.unit_in()) {
      first->last = true;
      sealed::RecordCipher cipher(keys_);
      first->result = TransformUnit(cipher, shape_, first_unit_ * shape_.records, true, first->in.get(),
                                    first->in_length, first->out.get());
      const uint64_t written = write_unit(*first, first_unit_ * shape_.records);
      if (progress) progress->finish(in_done_ + first->in_length);
      return written;
    }

    std::thread reader;
    guarded([&] { reader = std::thread([this, first] { guarded([this, first] { read_all(first); }); }); });
    uint64_t written = 0;
    guarded([&] { written = write_all(progress); });
    abandon(nullptr);
    if (reader.joinable()) reader.join();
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

  // The unit is the reader's until queued; done is only ever touched under the lock.
  void queue(Unit* u, bool last) {
    u->last = last;
    std::lock_guard lock(mutex_);
    queued_.push_back(u);
    if (last) {
      read_done_ = true;
      total_units_ = u->sequence + 1;
      done_cv_.notify_one();
    }
    work_cv_.notify_all();
  }

  // A unit is queued once the next read shows whether input follows it.
  void read_all(Unit* current) {
    for (uint64_t sequence = 1;; ++sequence) {
      start_worker_if_needed();
      Unit* next = take_free();
      if (!next) return;
      next->in_length = input_.read_full(next->in.get(), shape_.unit_in(), stop_);
      next->sequence = sequence;
      if (next->in_length == 0) {
        {
          std::lock_guard lock(mutex_);
          free_.push_back(next);
        }
        queue(current, true);
        break;
      }
      queue(current, false);
      if (next->in_length < shape_.unit_in()) {
        queue(next, true);
        break;
      }
      current = next;
    }
    start_worker_if_needed();
  }

  void start_worker_if_needed() {
    {
      std::lock_guard lock(mutex_);
      if (queued_.size() <= idle_ || workers_started_.size() >= workers_) return;
      ++idle_;
    }
    workers_started_.push_back(std::make_unique<SecretThread>([this] { guarded([this] { transform_all(); }); }));
  }

  void transform_all() {
    sealed::RecordCipher cipher(keys_);
    for (;;) {
      Unit* u;
      {
        std::unique_lock lock(mutex_);
        work_cv_.wait(lock, [&] { return abandoned_ || !queued_.empty() || read_done_; });
        if (abandoned_ || queued_.empty()) return;
        u = queued_.front();
        queued_.pop_front();
        --idle_;
      }
      u->result = TransformUnit(cipher, shape_, (first_unit_ + u->sequence) * shape_.records, u->last, u->in.get(),
                                u->in_length, u->out.get());
      std::lock_guard lock(mutex_);
      u->done = true;
      ++idle_;
      if (u->sequence == next_to_write_) done_cv_.notify_one();
    }
  }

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

  // Writes what verified of a unit, then fails if something did not.
  uint64_t write_unit(Unit& u, uint64_t records_before) {
    if (output_) output_->write_all(u.out.get(), u.result.out_length, stop_);
    if (u.result.status != sealed::Status::kOk) {
      const uint64_t record = (first_unit_ + u.sequence) * shape_.records + u.result.records_done;
      FailUnit(shape_, input_, output_, record, u.result.status, records_before + u.result.records_done);
    }
    return u.result.out_length;
  }

  uint64_t write_all(Progress* progress) {
    uint64_t written = 0, in_written = 0;
    for (uint64_t sequence = 0;; ++sequence) {
      Unit* u = take_next(sequence);
      if (!u) break;
      written += write_unit(*u, (first_unit_ + sequence) * shape_.records);
      in_written += u->in_length;
      if (progress) progress->update(in_done_ + in_written);
      std::lock_guard lock(mutex_);
      u->done = false;
      free_.push_back(u);
      free_cv_.notify_one();
    }
    if (stop_.requested()) throw Interrupted();
    if (progress && !abandoned()) progress->finish(in_done_ + in_written);
    return written;
  }

  bool abandoned() {
    std::lock_guard lock(mutex_);
    return abandoned_;
  }

  Input& input_;
  Output* output_;
  const sealed::FileKeys& keys_;
  const Shape shape_;
  StopRequest& stop_;
  const uint64_t first_unit_;
  const uint64_t in_done_;
  unsigned workers_;
  std::vector<std::unique_ptr<SecretThread>> workers_started_;
  std::deque<Unit> units_;

  std::mutex mutex_;
  std::condition_variable free_cv_, work_cv_, done_cv_;
  uint64_t next_to_write_ = 0;
  std::vector<Unit*> free_;
  std::deque<Unit*> queued_;
  bool read_done_ = false;
  uint64_t total_units_ = 0;
  size_t idle_ = 0;
  bool abandoned_ = false;
  std::exception_ptr failure_;
};

// Whole units in place, when the input is a file, the output a new file and the job wide
// enough; returns how many, with both ends positioned after them. At least one unit is left
// to the stream, which finds the end.
uint64_t UnitsInPlace(Input& input, Output& output, const sealed::FileKeys& keys, const Shape& shape,
                      const JobParams& params, const unsigned char* header, Progress* progress, StopRequest& stop) {
  const auto size = input.size();
  const int fd = output.fresh_file();
  const uint64_t in_base = shape.seal ? 0 : sealed::kHeaderBytes;
  if (ChoosePath(input, output, params) != JobPath::kInPlace || !size || fd < 0 || *size < in_base) return 0;
  const uint64_t whole = (*size - in_base) / shape.unit_in();
  if (whole < 2) return 0;
  const uint64_t units = whole - 1;
  const uint64_t out_base = shape.seal ? sealed::kHeaderBytes : 0;
  const uint64_t length = out_base + units * shape.unit_out();
  SharedMapping mapping(fd, length);
  if (!mapping.mapped()) return 0;
  if (shape.seal) {
    if (mapping.populate(0, sealed::kHeaderBytes)) std::memcpy(mapping.at(0), header, sealed::kHeaderBytes);
    else output.write_at(header, sealed::kHeaderBytes, 0);
  }
  RunInPlace(input, keys, shape, params, mapping, in_base, out_base, units, progress, stop, output);
  input.seek(in_base + units * shape.unit_in());
  output.continue_after(length);
  return units;
}

[[noreturn]] void FailKeys(const Input& input, sealed::Status status) {
  const int exit = status == sealed::Status::kSystem ? kExitFailure : kExitNotVerified;
  throw Failure(exit, "cannot open " + Quoted(input.name()) + ": " + sealed::Describe(status));
}

}  // namespace

SealedPeek PeekSealedHeader(Input& input, const StopRequest& stop) {
  SealedPeek peek;
  if (S_ISREG(input.status().st_mode)) {
    peek.length = input.read_at(peek.header, sizeof peek.header, 0);
    peek.sealed = sealed::HasMagic(peek.header, peek.length);
    if (peek.sealed) input.seek(peek.length);
  } else {
    peek.length = input.read_full(peek.header, sizeof peek.header, stop);
    peek.sealed = sealed::HasMagic(peek.header, peek.length);
    if (!peek.sealed) input.put_back(peek.header, peek.length);
  }
  return peek;
}

uint64_t RunSealedEncrypt(Input& input, Output& output, const JobParams& params, Progress* progress,
                          StopRequest& stop) {
  unsigned char header[sealed::kHeaderBytes];
  std::unique_ptr<sealed::FileKeys> keys;
  const sealed::Status s = sealed::FileKeys::Create(params.key, sealed::Layout{}, header, &keys);
  if (s != sealed::Status::kOk) Fail("cannot encrypt " + Quoted(input.name()) + ": " + sealed::Describe(s));
  const Shape shape = ShapeOf(*keys, true);
  const uint64_t units = UnitsInPlace(input, output, *keys, shape, params, header, progress, stop);
  if (units == 0) output.write_all(header, sizeof header, stop);
  StreamJob job(input, &output, *keys, shape, params, stop, units, units * shape.unit_in());
  return sealed::kHeaderBytes + units * shape.unit_out() + job.run(progress);
}

uint64_t RunSealedDecrypt(Input& input, const SealedPeek& peek, Output* output, const JobParams& params,
                          Progress* progress, StopRequest& stop) {
  std::unique_ptr<sealed::FileKeys> keys;
  const sealed::Status s = sealed::FileKeys::Open(params.key, peek.header, peek.length, &keys);
  if (s != sealed::Status::kOk) FailKeys(input, s);
  const Shape shape = ShapeOf(*keys, false);
  const uint64_t units =
      output ? UnitsInPlace(input, *output, *keys, shape, params, peek.header, progress, stop) : 0;
  StreamJob job(input, output, *keys, shape, params, stop, units, sealed::kHeaderBytes + units * shape.unit_in());
  return units * shape.unit_out() + job.run(progress);
}

}  // namespace tarnvelcli
