/*
 * Supplies an SSSE3 YV12 to RGB24 kernel. The shared SSE2 block loop computes 16 pixels of B, G
 * and R in 16-bit lanes. StoreRgb24 packs these to bytes and interleaves them with byte shuffles,
 * and the plain kernel is handed to Tail with the block count. The kernel exists only for x86 GCC
 * or Clang builds, inside a target region. Yv12ToRgb24 returns it only when the processor reports
 * SSSE3.
 */
#include "Ssse3Kernels.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "CpuCaps.h"

#if (defined(__i386__) || defined(__x86_64__)) && (defined(__GNUC__) || defined(__clang__))
#define MIRADEL_HAVE_SSSE3 1
#include <tmmintrin.h>

// Everything defined from here to the end of the region is built for SSSE3,
// the shared block loop included.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

#include "Sse2Blocks.h"

namespace convert {
namespace {

// Each of the three masks in kRgb24Gather[part] puts one channel's bytes in its slots. OR-ing the
// three shuffles gives 16 interleaved output bytes.
inline __m128i Gather(__m128i b, __m128i g, __m128i r, int part) {
  const __m128i* m = reinterpret_cast<const __m128i*>(kRgb24Gather[part]);
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, _mm_load_si128(m)), _mm_shuffle_epi8(g, _mm_load_si128(m + 1))),
                      _mm_shuffle_epi8(r, _mm_load_si128(m + 2)));
}

struct StoreRgb24 {
  static void Store16(uint8_t* d, __m128i b0, __m128i g0, __m128i r0, __m128i b1, __m128i g1, __m128i r1) {
    // The packing saturates to 0..255, as the SSE2 kernel clamps.
    const __m128i b = _mm_packus_epi16(b0, b1), g = _mm_packus_epi16(g0, g1), r = _mm_packus_epi16(r0, r1);
    // Three 16-byte parts make the 48 bytes of 16 three-byte pixels.
    for (int part = 0; part < 3; ++part)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * part), Gather(b, g, r, part));
  }
};

void Yv12ToRgb24Kernel(const ConvertJob& job) {
  // With fewer than two rows no blocks run.
  const int blocks = (job.height >> 1) ? Blocks(job.width, 16) : 0;
  ForEachYv12Block<16, Yv12ToRgbBlock16<StoreRgb24>>(job, blocks, 3);
  Tail(convert::Yv12ToRgb(kRgb24), job, blocks, 1, 3, true, false);
}

}  // namespace
}  // namespace convert

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace convert {
namespace ssse3 {

ConvertFn Yv12ToRgb24() {
#ifdef MIRADEL_HAVE_SSSE3
  // The build check alone is not enough, because running the target-region code on a processor
  // without SSSE3 would fault.
  if (cpucaps::Caps() & cpucaps::kSSSE3) return &Yv12ToRgb24Kernel;
#endif
  return nullptr;
}

}  // namespace ssse3
}  // namespace convert
