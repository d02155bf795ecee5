// Runs a fixed-width kernel on fewer blocks: included inside an instruction-set file's
// anonymous namespace, like the kernels.
#pragma once

#include <cstdint>
#include <cstring>

// kernel(src, dst) on exactly `width` (<= Max) blocks: the `count` from in, then zeros. Unused
// lanes cost the same as live ones, so the time depends on the width only.
template <unsigned Max, class Kernel>
inline void padded_batch(const uint64_t* in, uint64_t* out, unsigned count, unsigned width,
                         Kernel&& kernel) {
  if (count == width) return kernel(in, out);
  uint64_t pin[Max] = {}, pout[Max];
  std::memcpy(pin, in, count * sizeof(uint64_t));
  kernel(pin, pout);
  std::memcpy(out, pout, count * sizeof(uint64_t));
}
