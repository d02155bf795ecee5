// Regular file to a new regular file, in place: every worker takes its own megabyte of the input
// and writes it transformed into a shared mapping of the output. No single writer: allocating
// the output's pages is most of what a copy costs in memory, and write() does it for one file
// on one thread at a time, while faults in a mapping take it to every core. Plaintext never
// enters the output's pages: encryption reads each unit into locked memory of its worker and
// enciphers it from there into the mapping; decryption reads into the mapping and deciphers
// there, since its output is the plaintext asked for.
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
// not a file, the input is under a megabyte or the output cannot be mapped. Throws Failure or Interrupted. progress may be null; it is updated, not
// finished.
uint64_t TransformInPlace(Input& input, Output& output, const JobParams& params, Progress* progress,
                          StopRequest& stop);

}  // namespace tarnvelcli
