// What the stream (stream.h) and the in-place loop (inplace.h) know of a format: its input goes
// in units of a fixed size, each transformed on its own by whichever worker takes it, and a
// unit that fails says so in its result, which the format turns into the job's failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarnvelcli {

class SharedMapping;

struct UnitResult {
  size_t out_length = 0;      // the bytes of out that hold the transform
  bool complete = true;       // false: a record failed; out_length covers the ones before it
  uint64_t records_done = 0;  // before the one that failed
  int status = 0;             // the format's reason for the failure
};

// One worker thread's: its keys and memory.
class UnitWorker {
 public:
  virtual ~UnitWorker() = default;
  // The stream's: in_length bytes of unit number unit from in into out (the same buffer where
  // the format keeps the length); last: the unit ends the input.
  virtual UnitResult transform(uint64_t unit, bool last, unsigned char* in, size_t in_length,
                               unsigned char* out) = 0;
  // In place: in_length bytes of the input file at in_offset into the output at out_offset,
  // none of them the input's end: through the mapping, or with by_writes through write calls
  // (as where the mapping cannot take them). Returns the bytes it put there; throws Failure.
  virtual size_t transform_in_place(const SharedMapping& mapping, uint64_t unit, uint64_t in_offset,
                                    size_t in_length, uint64_t out_offset, bool by_writes) = 0;
};

class UnitFormat {
 public:
  virtual ~UnitFormat() = default;
  virtual size_t unit_in() const = 0;
  virtual size_t unit_out() const = 0;   // for a whole unit_in()
  virtual bool same_buffer() const = 0;  // out is in
  // A unit's transform depends on whether it ends the input: the stream then holds each unit
  // back until the next read shows. Otherwise units go to the workers as soon as they are read.
  virtual bool needs_last() const = 0;
  virtual std::unique_ptr<UnitWorker> worker() const = 0;
  // A unit that did not complete, once the stream wrote what came before the failure.
  [[noreturn]] virtual void fail(uint64_t unit, const UnitResult& result) const = 0;
};

}  // namespace tarnvelcli
