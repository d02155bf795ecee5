// Regular file to a new regular file, in place: every worker takes its own unit of the input
// and writes it transformed into a shared mapping of the output (mapping.h). No single writer:
// allocating the output's pages is most of what a copy costs in memory, and write() does it
// for one file on one thread at a time, while faults in a mapping take it to every core.
#pragma once

#include <cstdint>

namespace tarnvelcli {

class Progress;
class SharedMapping;
class StopRequest;
class UnitFormat;

struct InPlaceUnits {
  uint64_t count;      // at least 1
  uint64_t in_base;    // the first unit's offset in the input
  uint64_t in_length;  // of all units; the last may be short of a whole one
  uint64_t out_base;   // the first unit's offset in the output
};

// Transforms the units with up to workers threads. Throws Failure or Interrupted. progress may
// be null; it is updated with the input's offset, not finished.
void RunInPlace(const UnitFormat& format, const SharedMapping& mapping, const InPlaceUnits& units, unsigned workers,
                Progress* progress, StopRequest& stop);

}  // namespace tarnvelcli
