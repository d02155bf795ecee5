// Parses help libraries of growing size and prints each parse's time against a plain scan of
// the same bytes (counting the colons that could start a tag), and how the time grows from the
// smallest size to the largest: a linear reader grows with the size, a quadratic one with its square.
//
// Inputs: ":p " repeated with no period (every colon looks like a tag that never ends), "&"
// repeated (every one looks like a symbol), and a library of many small valid panels.
// Usage: bench_help [largest KiB [repeats]]   (default 16384 and 3; sizes a sixteenth, a quarter and all of it)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "helplibrary.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Repeated(const std::string& unit, size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  out = ":userdoc.\n:h1 res=1.Start\n";
  while (out.size() < bytes) out += unit;
  return out;
}

std::string Panels(size_t bytes) {
  std::string out = ":userdoc.\n:title.Bench\n";
  for (int res = 1; out.size() < bytes; ++res) {
    out += ":h2 res=" + std::to_string(res) + ".Panel " + std::to_string(res) + "\n";
    out += ":p.Some text with &colon. a symbol and :hp2.bold:ehp2. words; :link reftype=hd res=1.back:elink.\n";
  }
  return out + ":euserdoc.\n";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double SecondsToParse(const std::string& text, int repeats) {
  std::vector<double> times;
  for (int r = 0; r < repeats; ++r) {
    os2help::HelpLibrary library;
    std::string error;
    const auto start = Clock::now();
    library.Parse(text, &error);
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return Median(times);
}

// The peer: one pass over the bytes that looks at every colon, as any reader must.
double SecondsToScan(const std::string& text, int repeats) {
  std::vector<double> times;
  volatile size_t sink = 0;
  for (int r = 0; r < repeats; ++r) {
    const auto start = Clock::now();
    size_t colons = 0;
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, ':', text.data() + text.size() - p)));
         ++p) {
      ++colons;
    }
    sink = colons;
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  (void)sink;
  return std::max(Median(times), 1e-9);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t largest = std::max<size_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 16384, 16);
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
  struct Input {
    const char* name;
    std::string (*make)(size_t);
  } inputs[] = {
      {"':p ' without a period", [](size_t n) { return Repeated(":p ", n); }},
      {"'&' without a period", [](size_t n) { return Repeated("&", n); }},
      {"many small panels", Panels},
  };
  std::printf("%-24s %8s %12s %12s %10s\n", "input", "KiB", "parse ms", "scan ms", "parse/scan");
  for (const Input& input : inputs) {
    double first = 0, last = 0;
    for (size_t kib = largest / 16; kib <= largest; kib *= 4) {
      const std::string text = input.make(kib << 10);
      const double parse = SecondsToParse(text, repeats), scan = SecondsToScan(text, repeats);
      std::printf("%-24s %8zu %12.1f %12.3f %10.0f\n", input.name, kib, parse * 1e3, scan * 1e3, parse / scan);
      if (first == 0) first = parse;
      last = parse;
    }
    std::printf("%-24s time grew %.1fx for 16x the size (linear: 16, quadratic: 256)\n\n", input.name, last / first);
  }
  return 0;
}
