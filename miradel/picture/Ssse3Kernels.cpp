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

// Byte j of the 48 bytes of 16 RGB24 pixels is channel j % 3 (B, G, R) of
// pixel j / 3: for each 16-byte part, the shuffles that take its bytes from
// the B, G and R vectors (-1 leaves a zero for the other two to fill).
alignas(16) const int8_t kGather[3][3][16] = {
    {{0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5},
     {-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1},
     {-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1}},
    {{-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1},
     {5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10},
     {-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1}},
    {{-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1},
     {-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1},
     {10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15}}};

inline __m128i Gather(__m128i b, __m128i g, __m128i r, int part) {
  const __m128i* m = reinterpret_cast<const __m128i*>(kGather[part]);
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, _mm_load_si128(m)), _mm_shuffle_epi8(g, _mm_load_si128(m + 1))),
                      _mm_shuffle_epi8(r, _mm_load_si128(m + 2)));
}

inline void Store16Rgb24(uint8_t* d, __m128i b0, __m128i g0, __m128i r0, __m128i b1, __m128i g1, __m128i r1) {
  // The packing saturates to 0..255, as the SSE2 kernel clamps.
  const __m128i b = _mm_packus_epi16(b0, b1), g = _mm_packus_epi16(g0, g1), r = _mm_packus_epi16(r0, r1);
  for (int part = 0; part < 3; ++part)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * part), Gather(b, g, r, part));
}

void Yv12ToRgb24Kernel(const ConvertJob& job) {
  const int blocks = (job.height >> 1) ? Blocks(job.width, 16) : 0;
  Yv12ToRgbBlocks(job, blocks, 3, &Store16Rgb24);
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
  if (cpucaps::Caps() & cpucaps::kSSSE3) return &Yv12ToRgb24Kernel;
#endif
  return nullptr;
}

}  // namespace ssse3
}  // namespace convert
