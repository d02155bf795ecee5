// Built for the baseline processor: it runs before anything wider may.
#include "cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace gost89 {

CpuId read_cpuid() {
  CpuId id;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return id;
  id.leaf1_ecx = c;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    id.leaf7_ebx = b;
    id.leaf7_ecx = c;
  }
  if (id.leaf1_ecx & bit_OSXSAVE) {
    uint32_t lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    id.xcr0 = uint64_t(hi) << 32 | lo;
  }
#endif
  return id;
}

bool avx512_vbmi_usable(const CpuId& id) {
  constexpr uint32_t kOsxsave = 1u << 27;                                    // leaf 1 ecx
  constexpr uint32_t kF = 1u << 16, kBw = 1u << 30, kVl = 1u << 31;          // leaf 7 ebx
  constexpr uint32_t kVbmi = 1u << 1;                                        // leaf 7 ecx
  constexpr uint64_t kState = 0x2 | 0x4 | 0x20 | 0x40 | 0x80;  // SSE, AVX, opmask, ZMM_Hi256, Hi16_ZMM
  return (id.leaf1_ecx & kOsxsave) && (id.leaf7_ebx & (kF | kBw | kVl)) == (kF | kBw | kVl) &&
         (id.leaf7_ecx & kVbmi) && (id.xcr0 & kState) == kState;
}

bool avx512_vbmi_supported() { return avx512_vbmi_usable(read_cpuid()); }

}  // namespace gost89
