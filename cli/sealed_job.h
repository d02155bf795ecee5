// Sealed files through the CLI (docs/sealed-format.md). Records are independent, so the job
// is the stream's: one reader, workers that seal or open a megabyte of records at a time, and
// the calling thread writing in order. A file into a new file goes in place first, every
// worker reading its own records and writing them into a shared mapping of the output.
// Decryption hands out a record only once it has verified; a failure names the record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnvelcli {

class Input;
class Output;
class Progress;
class StopRequest;
struct JobParams;

// A sealed file that does not open: a wrong key, damage, a cut or added data.
inline constexpr int kExitNotVerified = 1;

struct SealedPeek {
  bool sealed = false;
  unsigned char header[80];
  size_t length = 0;  // of header; less than 80 only when the input ends inside it
};

// Reads what tells a sealed input from a plain one. The input is left after the header of a
// sealed file and where it was for a plain one (a stream gets its bytes back).
SealedPeek PeekSealedHeader(Input& input, const StopRequest& stop);

// Both return the bytes written and throw Failure or Interrupted; progress may be null.
uint64_t RunSealedEncrypt(Input& input, Output& output, const JobParams& params, Progress* progress,
                          StopRequest& stop);
// output null: verification alone, nothing written.
uint64_t RunSealedDecrypt(Input& input, const SealedPeek& peek, Output* output, const JobParams& params,
                          Progress* progress, StopRequest& stop);

}  // namespace tarnvelcli
