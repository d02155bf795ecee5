// The ordered stream of either format: one reader fills units and looks one ahead to know the
// last, workers transform them, and the calling thread writes them back in input order. At
// most 64 units are in flight, in memory locked where the system allows: it holds plaintext.
#pragma once

#include <cstdint>

namespace tarnvelcli {

class Input;
class Output;
class Progress;
class StopRequest;
class UnitFormat;

struct StreamStart {
  uint64_t unit = 0;     // the number of the stream's first unit
  uint64_t in_done = 0;  // input bytes done before, which the progress counts
};

// Returns the bytes written; output null: transformed and checked, nothing written. Throws
// Failure or Interrupted. progress may be null.
uint64_t RunStream(Input& input, Output* output, const UnitFormat& format, unsigned workers, const StreamStart& start,
                   Progress* progress, StopRequest& stop);

}  // namespace tarnvelcli
