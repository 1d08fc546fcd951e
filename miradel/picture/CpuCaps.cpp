/*
 * Reads the x86 cpuid leaves once into capability bits, maps them to the post-processing library's
 * flag word, and supplies the plane copy. On other processors Detect finds nothing, so every query
 * sees 0.
 */
#include "CpuCaps.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace cpucaps {
namespace {

uint32_t Detect() {
  uint32_t caps = 0;
#if defined(__i386__) || defined(__x86_64__)
  unsigned a, b, c, d;
  // Leaf 0 also yields the vendor string, packed in ebx, edx, ecx order.
  if (!__get_cpuid(0, &a, &b, &c, &d)) return 0;
  char vendor[13];
  memcpy(vendor, &b, 4);
  memcpy(vendor + 4, &d, 4);
  memcpy(vendor + 8, &c, 4);
  vendor[12] = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    if (d & (1u << 23)) caps |= kMMX;
    if (d & (1u << 25)) caps |= kMMXExt | kSSE;
    if (d & (1u << 26)) caps |= kSSE2;
    if (d & (1u << 4)) caps |= kTSC;
    if (c & (1u << 9)) caps |= kSSSE3;
  }
  // The extended leaf is read only on AMD processors.
  if (strcmp(vendor, "AuthenticAMD") == 0 && __get_cpuid(0x80000001, &a, &b, &c, &d)) {
    if (d & (1u << 31)) caps |= k3DNow;
    if (d & (1u << 30)) caps |= k3DNowExt;
    if (d & (1u << 22)) caps |= kMMXExt;
  }
#endif
  return caps;
}

}  // namespace

uint32_t Caps() {
  // As a function-local static, this runs Detect once on the first call, and C++11 makes that
  // first initialisation thread-safe.
  static const uint32_t caps = Detect();
  return caps;
}

uint32_t LibraryFlags() {
  uint32_t caps = Caps(), flags = 0;
  if (caps & kMMX) flags |= 0x80000000u;
  if (caps & kMMXExt) flags |= 0x20000000u;
  if (caps & k3DNow) flags |= 0x40000000u;
  return flags;
}

// The C library's copy uses the widest instructions the processor has, which
// is what the hand-written prefetching copies of old did.
void FastCopy(void* dst, const void* src, size_t bytes) { memcpy(dst, src, bytes); }

void CopyPlane(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int rowBytes,
               int rows) {
  if (rowBytes <= 0 || rows <= 0) return;
  // When rows are packed with no gap, the plane is one block, so 720 bytes by 576 rows becomes a
  // single 414720-byte copy.
  if (dstStride == rowBytes && srcStride == rowBytes) {
    FastCopy(dst, src, static_cast<size_t>(rowBytes) * rows);
    return;
  }
  for (int y = 0; y < rows; ++y)
    FastCopy(dst + static_cast<ptrdiff_t>(y) * dstStride, src + static_cast<ptrdiff_t>(y) * srcStride,
             static_cast<size_t>(rowBytes));
}

}  // namespace cpucaps
