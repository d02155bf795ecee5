// Regular file to a new regular file, in place: every worker reads its own megabyte of the input
// straight into a shared mapping of the output and transforms it there. No buffer copy and no
// single writer: allocating the output's pages is most of what a copy costs, and write() does
// it for one file on one thread at a time, while faults in a mapping take it to every core.
#pragma once

#include <cstdint>

namespace tarnvelcli {

class Input;
class Output;
class Progress;
class StopRequest;
struct JobParams;

// Transforms the input's whole chunks and returns how many bytes they were, with the input and
// the output positioned after them for the stream that does the rest; 0 where either end is
// not a file, the input is under a megabyte, the job has too few workers to gain or the output
// cannot be mapped. Throws Failure or Interrupted. progress may be null; it is updated, not
// finished.
uint64_t TransformInPlace(Input& input, Output& output, const JobParams& params, Progress* progress,
                          StopRequest& stop);

}  // namespace tarnvelcli
