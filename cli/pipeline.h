// Moves a stream through the chunk cipher. Every 4096-byte chunk is enciphered on its own, so
// one reader fills buffers, N workers transform them through the multi-chunk call, and the
// calling thread writes them back in input order. At most 64 MiB are in flight. A file into a
// new file goes in place first (inplace.h), and the stream takes only what follows its whole
// chunks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnvelcli {

class Input;
class Output;
class Progress;
class StopRequest;

enum class Direction { kEncrypt, kDecrypt };

inline constexpr size_t kChunkBytes = 4096;
inline constexpr size_t kBufferBytes = 1u << 20;  // one read or write call
inline constexpr size_t kMaxInFlight = 64u << 20;

struct JobParams {
  Direction direction;
  const unsigned char* key;  // 32 bytes, unchanged while the job runs
  unsigned workers;          // at least 1
};

// Returns the bytes written; throws Failure or Interrupted. progress may be null.
uint64_t RunJob(Input& input, Output& output, const JobParams& params, Progress* progress, StopRequest& stop);

// The transform of one buffer, chunk by chunk in place: what the desktop job writes for it.
void TransformBuffer(unsigned char* data, size_t length, Direction direction, const unsigned char* key);

}  // namespace tarnvelcli
