// What the processor and the operating system let the vector implementations use, beyond
// what __builtin_cpu_supports answers.
#pragma once

#include <cstdint>

namespace gost89 {

// The registers of CPUID leaf 1 and leaf 7 (subleaf 0), and XCR0 (0 where XGETBV is off).
struct CpuId {
  uint32_t leaf1_ecx = 0;
  uint32_t leaf7_ebx = 0, leaf7_ecx = 0;
  uint64_t xcr0 = 0;
};

CpuId read_cpuid();

// AVX-512 F, BW, VL and VBMI, with the operating system saving the opmask and all 512-bit
// registers (XCR0 bits 5-7) as well as the SSE and AVX state (bits 1-2).
bool avx512_vbmi_usable(const CpuId&);

// The same for this processor and system; built without the wider instructions.
bool avx512_vbmi_supported();

}  // namespace gost89
