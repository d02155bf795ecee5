// Moves a job through the chunk cipher. Every 4096-byte chunk is enciphered on its own, so the
// stream (stream.h) hands megabytes of chunks to N workers that transform them through the
// multi-chunk call. Where the output's file system favours it, a file into a new file goes in
// place first (inplace.h), and the stream takes only what follows its whole chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tarnvelcli {

class Input;
class Output;
class Progress;
class StopRequest;

enum class Direction { kEncrypt, kDecrypt };

inline constexpr size_t kChunkBytes = 4096;
inline constexpr size_t kBufferBytes = 1u << 20;  // one read or write call

// How a job moves its bytes: through the reader, workers and writer, or in place (inplace.h).
enum class JobPath { kStream, kInPlace };

struct JobParams {
  Direction direction;
  const unsigned char* key;  // 32 bytes, unchanged while the job runs
  unsigned workers;          // at least 1
  std::optional<JobPath> path = std::nullopt;  // unset: as the output's file system favours
};

// The path RunJob takes for these ends.
JobPath ChoosePath(const Input& input, const Output& output, const JobParams& params);

// Returns the bytes written; throws Failure or Interrupted. progress may be null.
uint64_t RunJob(Input& input, Output& output, const JobParams& params, Progress* progress, StopRequest& stop);

// The transform of one buffer, chunk by chunk: what the desktop job writes for it. in and out
// are the same buffer or disjoint.
void TransformInto(const unsigned char* in, unsigned char* out, size_t length, Direction direction,
                   const unsigned char* key);
inline void TransformBuffer(unsigned char* data, size_t length, Direction direction, const unsigned char* key) {
  TransformInto(data, data, length, direction, key);
}

}  // namespace tarnvelcli
