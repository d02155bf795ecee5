#include "pipeline.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <gost89.h>
#include <gost89_multi.h>

#include "failure.h"
#include "files.h"
#include "inplace.h"
#include "mapping.h"
#include "secret.h"
#include "stream.h"
#include "units.h"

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

// In place, a unit goes through in steps of one multi-chunk call, small enough that the
// plaintext read, the output's new pages and the cipher's stores stay in the core's cache.
constexpr size_t kStepBytes = GOST89_MAX_CHUNKS * kChunkBytes;

// The plain format: a megabyte of chunks per unit, transformed where it lies. Plaintext never
// enters the output's pages before it is enciphered: in place, encryption reads each step into
// locked memory of its worker and enciphers it from there into the mapping; decryption reads
// into the mapping and deciphers there, since its output is the plaintext asked for.
class PlainFormat final : public UnitFormat {
 public:
  PlainFormat(Input& input, Output& output, const JobParams& params) : input_(input), output_(output), params_(params) {}

  size_t unit_in() const override { return kBufferBytes; }
  size_t unit_out() const override { return kBufferBytes; }
  bool same_buffer() const override { return true; }
  bool needs_last() const override { return false; }
  std::unique_ptr<UnitWorker> worker() const override { return std::make_unique<Worker>(*this); }
  [[noreturn]] void fail(uint64_t, const UnitResult&) const override {
    throw std::logic_error("the chunk cipher has no failing unit");
  }

 private:
  class Worker final : public UnitWorker {
   public:
    explicit Worker(const PlainFormat& format) : f_(format) {}

    UnitResult transform(uint64_t, bool, unsigned char* in, size_t in_length, unsigned char* out) override {
      TransformInto(in, out, in_length, f_.params_.direction, f_.params_.key);
      return UnitResult{in_length};
    }

    size_t transform_in_place(const SharedMapping& mapping, uint64_t, uint64_t in_offset, size_t in_length,
                              uint64_t out_offset, bool by_writes) override {
      for (size_t step = 0; step < in_length; step += kStepBytes) {
        const size_t n = std::min(kStepBytes, in_length - step);
        if (f_.params_.direction == Direction::kEncrypt)
          encrypt_step(mapping, in_offset + step, n, out_offset + step, by_writes);
        else
          decrypt_step(mapping, in_offset + step, n, out_offset + step, by_writes);
      }
      return in_length;
    }

   private:
    void encrypt_step(const SharedMapping& mapping, uint64_t in_offset, size_t length, uint64_t out_offset,
                      bool by_writes) {
      // Plaintext on its way to the cipher: locked, left out of core dumps, wiped at the end.
      if (!plain_) plain_ = std::make_unique<Secret>(kStepBytes);
      unsigned char* plain = plain_->data();
      if (f_.input_.read_at(plain, length, in_offset) != length) FailChanged(f_.input_);
      if (!by_writes && mapping.populate(out_offset, length)) {
        TransformInto(plain, mapping.at(out_offset), length, f_.params_.direction, f_.params_.key);
      } else {
        // Through an ordinary call, whose error says why the mapping could not take it, if so.
        TransformBuffer(plain, length, f_.params_.direction, f_.params_.key);
        f_.output_.write_at(plain, length, out_offset);
      }
    }

    void decrypt_step(const SharedMapping& mapping, uint64_t in_offset, size_t length, uint64_t out_offset,
                      bool by_writes) {
      unsigned char* at = mapping.at(out_offset);
      if (!by_writes && f_.input_.read_at(at, length, in_offset) == length) {
        TransformBuffer(at, length, f_.params_.direction, f_.params_.key);
        return;
      }
      // Through ordinary calls; where the mapping could not take the bytes or the input shrank,
      // their errors say which. The plaintext waits in locked memory.
      if (!plain_) plain_ = std::make_unique<Secret>(kStepBytes);
      unsigned char* plain = plain_->data();
      if (f_.input_.read_at(plain, length, in_offset) != length) FailChanged(f_.input_);
      TransformBuffer(plain, length, f_.params_.direction, f_.params_.key);
      f_.output_.write_at(plain, length, out_offset);
    }

    const PlainFormat& f_;
    std::unique_ptr<Secret> plain_;
  };

  Input& input_;
  Output& output_;
  const JobParams& params_;
};

// The input's whole chunks in place; returns how many bytes they were, with the input and the
// output positioned after them for the stream that does the rest: the last, short chunk keeps
// the cipher's own rule, and the stream finds a file that grew meanwhile. 0 where the output
// cannot be mapped.
uint64_t TransformInPlace(Input& input, Output& output, const PlainFormat& format, const JobParams& params,
                          Progress* progress, StopRequest& stop) {
  const uint64_t size = *input.size();
  const uint64_t length = size - size % kChunkBytes;
  SharedMapping mapping(output.fresh_file(), length);
  if (!mapping.mapped()) return 0;
  const uint64_t units = (length + kBufferBytes - 1) / kBufferBytes;
  RunInPlace(format, mapping, InPlaceUnits{units, 0, length, 0}, params.workers, progress, stop);
  input.seek(length);
  output.continue_after(length);
  return length;
}

}  // namespace

uint64_t RunJob(Input& input, Output& output, const JobParams& params, Progress* progress, StopRequest& stop) {
  kboxinit();
  const PlainFormat format(input, output, params);
  const uint64_t done = ChoosePath(input, output, params) == JobPath::kInPlace
                            ? TransformInPlace(input, output, format, params, progress, stop)
                            : 0;
  return done + RunStream(input, &output, format, params.workers, StreamStart{0, done}, progress, stop);
}

}  // namespace tarnvelcli
