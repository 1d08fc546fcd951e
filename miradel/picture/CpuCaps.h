// Processor capabilities, detected once, and what is chosen from them: the
// flag word handed to the post-processing library and the block copy.
// Portable (x86 cpuid through the compiler's header).
#pragma once

#include <cstddef>
#include <cstdint>

namespace cpucaps {

enum : uint32_t {
  kMMX = 1u << 0,
  kMMXExt = 1u << 1,  // SSE or the AMD MMX extensions
  kSSE = 1u << 2,
  kSSE2 = 1u << 3,
  k3DNow = 1u << 4,
  k3DNowExt = 1u << 5,
  kTSC = 1u << 6,
  kSSSE3 = 1u << 7,
};

// The capability bits of this processor (detected on first use).
uint32_t Caps();
// The flag word of the post-processing library: 0x80000000 MMX,
// 0x20000000 MMX extensions, 0x40000000 3DNow.
uint32_t LibraryFlags();
// Block copy chosen from the capabilities.
void FastCopy(void* dst, const void* src, size_t bytes);
// Copies rows bytes of each of rows rows between two strided planes.
void CopyPlane(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int rowBytes,
               int rows);

}  // namespace cpucaps
