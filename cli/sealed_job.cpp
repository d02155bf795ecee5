#include "sealed_job.h"

#include <sys/mman.h>

#include <sealed.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "failure.h"
#include "files.h"
#include "inplace.h"
#include "mapping.h"
#include "pipeline.h"
#include "stop_request.h"
#include "stream.h"
#include "units.h"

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
    const sealed::Status status = shape.seal ? cipher.seal(index, final_record, in + at, n, out + r.out_length)
                                             : cipher.open(index, final_record, in + at, n, out + r.out_length);
    if (status != sealed::Status::kOk) {
      r.complete = false;
      r.status = int(status);
      return r;
    }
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

// The sealed format as the stream and the in-place loop see it: a unit is a megabyte of
// records, each verified before it is handed out.
class SealedFormat final : public UnitFormat {
 public:
  SealedFormat(Input& input, Output* output, const sealed::FileKeys& keys, const Shape& shape)
      : input_(input), output_(output), keys_(keys), shape_(shape) {}

  size_t unit_in() const override { return shape_.unit_in(); }
  size_t unit_out() const override { return shape_.unit_out(); }
  bool same_buffer() const override { return false; }
  bool needs_last() const override { return true; }
  std::unique_ptr<UnitWorker> worker() const override { return std::make_unique<Worker>(*this); }

  [[noreturn]] void fail(uint64_t unit, const UnitResult& result) const override {
    const uint64_t record = unit * shape_.records + result.records_done;
    FailUnit(shape_, input_, output_, record, sealed::Status(result.status), record);
  }

 private:
  class Worker final : public UnitWorker {
   public:
    explicit Worker(const SealedFormat& format) : f_(format), cipher_(format.keys_), buffer_(format.unit_in()),
                                                  unmapped_(format.unit_out()) {}

    UnitResult transform(uint64_t unit, bool last, unsigned char* in, size_t in_length, unsigned char* out) override {
      return TransformUnit(cipher_, f_.shape_, unit * f_.shape_.records, last, in, in_length, out);
    }

    size_t transform_in_place(const SharedMapping& mapping, uint64_t unit, uint64_t in_offset, size_t in_length,
                              uint64_t out_offset, bool by_writes) override {
      const Shape& shape = f_.shape_;
      unsigned char* in = buffer_.get();
      if (f_.input_.read_at(in, in_length, in_offset) != in_length)
        Fail("cannot read " + Quoted(f_.input_.name()) + ": the file shrank while it was read");
      const bool in_mapping = !by_writes && mapping.populate(out_offset, shape.unit_out());
      unsigned char* out = in_mapping ? mapping.at(out_offset) : unmapped_.get();
      const UnitResult r = TransformUnit(cipher_, shape, unit * shape.records, false, in, in_length, out);
      if (!r.complete)
        FailUnit(shape, f_.input_, f_.output_, unit * shape.records + r.records_done, sealed::Status(r.status), 0);
      // Through an ordinary call, whose error says why the mapping could not take it, if so.
      if (!in_mapping) f_.output_->write_at(out, shape.unit_out(), out_offset);
      return shape.unit_out();
    }

   private:
    const SealedFormat& f_;
    sealed::RecordCipher cipher_;
    Block buffer_;
    Block unmapped_;  // used only where the mapping cannot take a unit
  };

  Input& input_;
  Output* output_;
  const sealed::FileKeys& keys_;
  const Shape shape_;
};

// Whole units in place, when the input is a file, the output a new file and the job wide
// enough; returns how many, with both ends positioned after them. At least one unit is left
// to the stream, which finds the end.
uint64_t UnitsInPlace(Input& input, Output& output, const SealedFormat& format, const Shape& shape,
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
  RunInPlace(format, mapping, InPlaceUnits{units, in_base, units * shape.unit_in(), out_base}, params.workers, progress,
             stop);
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
  const SealedFormat format(input, &output, *keys, shape);
  const uint64_t units = UnitsInPlace(input, output, format, shape, params, header, progress, stop);
  if (units == 0) output.write_all(header, sizeof header, stop);
  const StreamStart start{units, units * shape.unit_in()};
  return sealed::kHeaderBytes + units * shape.unit_out() +
         RunStream(input, &output, format, params.workers, start, progress, stop);
}

uint64_t RunSealedDecrypt(Input& input, const SealedPeek& peek, Output* output, const JobParams& params,
                          Progress* progress, StopRequest& stop) {
  std::unique_ptr<sealed::FileKeys> keys;
  const sealed::Status s = sealed::FileKeys::Open(params.key, peek.header, peek.length, &keys);
  if (s != sealed::Status::kOk) FailKeys(input, s);
  const Shape shape = ShapeOf(*keys, false);
  const SealedFormat format(input, output, *keys, shape);
  const uint64_t units = output ? UnitsInPlace(input, *output, format, shape, params, peek.header, progress, stop) : 0;
  const StreamStart start{units, sealed::kHeaderBytes + units * shape.unit_in()};
  return units * shape.unit_out() + RunStream(input, output, format, params.workers, start, progress, stop);
}

}  // namespace tarnvelcli
