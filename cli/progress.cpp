#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace tarnvelcli {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

std::string Bytes(double n) {
  static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
  int u = 0;
  while (n >= 1024 && u < 5) {
    n /= 1024;
    ++u;
  }
  char text[32];
  std::snprintf(text, sizeof text, u ? "%.1f %s" : "%.0f %s", n, units[u]);
  return text;
}

std::string Duration(double seconds) {
  long s = long(seconds + 0.5);
  char text[32];
  if (s >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

Progress::Progress(std::optional<uint64_t> total) : total_(total), start_(Clock::now()) {}

void Progress::update(uint64_t done) {
  auto now = Clock::now();
  if (drawn_ && now - last_draw_ < kRedrawEvery) return;
  draw(done, now);
}

void Progress::finish(uint64_t done) {
  draw(done, Clock::now());
  (void)!write(STDERR_FILENO, "\n", 1);
}

void Progress::draw(uint64_t done, Clock::time_point now) {
  last_draw_ = now;
  drawn_ = true;
  double elapsed = std::chrono::duration<double>(now - start_).count();
  double rate = elapsed > 0 ? double(done) / elapsed : 0;
  std::string line = "\r";
  if (total_) {
    double fraction = *total_ ? double(done) / double(*total_) : 1.0;
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", int(fraction * 100));
    line += std::string(percent) + "  " + Bytes(double(done)) + " / " + Bytes(double(*total_));
  } else {
    line += Bytes(double(done));
  }
  line += "  " + Bytes(rate) + "/s";
  if (total_ && rate > 0) line += "  ETA " + Duration(double(*total_ - std::min(done, *total_)) / rate);
  // Blanks over what a longer previous line left.
  size_t length = line.size();
  if (length < drawn_length_) line.append(drawn_length_ - length, ' ');
  drawn_length_ = length;
  (void)!write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace tarnvelcli
