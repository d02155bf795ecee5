// A one-line progress meter on standard error, in the manner of pv: percentage, bytes, rate
// and time left when the size is known; bytes and rate otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace tarnvelcli {

class Progress {
 public:
  explicit Progress(std::optional<uint64_t> total);
  // Redraws at most a few times a second; cheap to call after every buffer.
  void update(uint64_t done);
  // Draws the final state and ends the line.
  void finish(uint64_t done);

 private:
  void draw(uint64_t done, std::chrono::steady_clock::time_point now);

  std::optional<uint64_t> total_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
  bool drawn_ = false;
  size_t drawn_length_ = 0;
};

}  // namespace tarnvelcli
