#include "Avx2Kernels.h"

#include <emmintrin.h>

#include <cstddef>

#include "Sse2Kernels.h"

#if (defined(__i386__) || defined(__x86_64__)) && (defined(__GNUC__) || defined(__clang__))
#define MIRADEL_HAVE_AVX2 1
#include <immintrin.h>

// Everything defined from here to the end of the region is built for AVX2,
// the shared block helpers included.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "Sse2Blocks.h"

namespace convert {
namespace {

// B, G, R (at 1/32 of a level, unclamped) of 16 pixels from their luma and
// chroma terms, as RgbOf8.
inline void RgbOf16(__m256i y16, __m256i rc, __m256i gc, __m256i bc, __m256i* b, __m256i* g, __m256i* r) {
  const __m256i yl =
      _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(y16, _mm256_set1_epi16(16)), 7), _mm256_set1_epi16(19077));
  *r = _mm256_srai_epi16(_mm256_add_epi16(yl, rc), 5);
  *g = _mm256_srai_epi16(_mm256_add_epi16(yl, gc), 5);
  *b = _mm256_srai_epi16(_mm256_add_epi16(yl, bc), 5);
}

// Two registers whose lanes hold parts (a0 | a1) and (b0 | b1) go out as
// a0 b0 at d and a1 b1 at d + far.
inline void StoreLanePairs(uint8_t* d, ptrdiff_t far, __m256i a, __m256i b) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(a, b, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + far), _mm256_permute2x128_si256(a, b, 0x31));
}

inline __m256i Gather(__m256i b, __m256i g, __m256i r, int part) {
  const __m128i* m = reinterpret_cast<const __m128i*>(kRgb24Gather[part]);
  const __m256i mb = _mm256_broadcastsi128_si256(_mm_load_si128(m));
  const __m256i mg = _mm256_broadcastsi128_si256(_mm_load_si128(m + 1));
  const __m256i mr = _mm256_broadcastsi128_si256(_mm_load_si128(m + 2));
  return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(b, mb), _mm256_shuffle_epi8(g, mg)),
                         _mm256_shuffle_epi8(r, mr));
}

// 32 pixels in order from B, G, R bytes (pixels 0-15 in the low lane).
template <RgbFormat F>
inline void Store32(uint8_t* d, __m256i b, __m256i g, __m256i r) {
  if (F == kRgb32) {
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xFF));
    const __m256i bgLo = _mm256_unpacklo_epi8(b, g), bgHi = _mm256_unpackhi_epi8(b, g);  // pixels 0-7|16-23, 8-15|24-31
    const __m256i raLo = _mm256_unpacklo_epi8(r, opaque), raHi = _mm256_unpackhi_epi8(r, opaque);
    StoreLanePairs(d, 64, _mm256_unpacklo_epi16(bgLo, raLo), _mm256_unpackhi_epi16(bgLo, raLo));
    StoreLanePairs(d + 32, 64, _mm256_unpacklo_epi16(bgHi, raHi), _mm256_unpackhi_epi16(bgHi, raHi));
  } else if (F == kRgb24) {
    const __m256i p0 = Gather(b, g, r, 0), p1 = Gather(b, g, r, 1), p2 = Gather(b, g, r, 2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_permute2x128_si256(p2, p0, 0x30));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 64), _mm256_permute2x128_si256(p1, p2, 0x31));
  } else {
    // The words' bytes as the SSE2 kernel builds them.
    const __m256i low5 = _mm256_set1_epi8(0x1F), top3 = _mm256_set1_epi8(static_cast<char>(0xE0));
    const __m256i bLow = _mm256_and_si256(_mm256_srli_epi16(b, 3), low5);
    __m256i hi, lo;
    if (F == kRgb16) {
      hi = _mm256_or_si256(_mm256_and_si256(r, _mm256_set1_epi8(static_cast<char>(0xF8))),
                           _mm256_and_si256(_mm256_srli_epi16(g, 5), _mm256_set1_epi8(0x07)));
      lo = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(g, 3), top3), bLow);
    } else {
      hi = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(r, 1), _mm256_set1_epi8(0x7C)),
                           _mm256_and_si256(_mm256_srli_epi16(g, 6), _mm256_set1_epi8(0x03)));
      lo = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(g, 2), top3), bLow);
    }
    StoreLanePairs(d, 32, _mm256_unpacklo_epi8(lo, hi), _mm256_unpackhi_epi8(lo, hi));
  }
}

// AVX2 works in two 128-bit lanes. A row's 32 pixels are taken as the
// halves lo = pixels 0-7 | 16-23 and hi = pixels 8-15 | 24-31 (what the
// lane-wise unpacking of 32 luma bytes gives); packing lo and hi to bytes
// then gives the 32 pixels in order.
template <RgbFormat F>
struct Yv12ToRgbBlock32 {
  struct tagTerms {
    __m256i rLo, gLo, bLo, rHi, gHi, bHi;
  };
  // The chroma terms of 16 chroma samples, with the rounding, as the SSE2
  // kernel works them out, each sample spread over its two pixels.
  static tagTerms Terms(const uint8_t* u, const uint8_t* v) {
    const __m256i bias = _mm256_set1_epi16(128), round = _mm256_set1_epi16(16);
    const __m256i du = _mm256_slli_epi16(
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u))), bias), 8);
    const __m256i dv = _mm256_slli_epi16(
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v))), bias), 8);
    const __m256i r = _mm256_add_epi16(_mm256_mulhi_epi16(dv, _mm256_set1_epi16(13075)), round);
    const __m256i b = _mm256_add_epi16(_mm256_mulhi_epi16(du, _mm256_set1_epi16(16525)), round);
    const __m256i g = _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhi_epi16(du, _mm256_set1_epi16(-3209)),
                                                        _mm256_mulhi_epi16(dv, _mm256_set1_epi16(-6660))),
                                       round);
    // Lane k holds samples 8k..8k+7: its low four spread over pixels 16k..16k+7.
    tagTerms t;
    t.rLo = _mm256_unpacklo_epi16(r, r); t.rHi = _mm256_unpackhi_epi16(r, r);
    t.gLo = _mm256_unpacklo_epi16(g, g); t.gHi = _mm256_unpackhi_epi16(g, g);
    t.bLo = _mm256_unpacklo_epi16(b, b); t.bHi = _mm256_unpackhi_epi16(b, b);
    return t;
  }
  static void Block(const tagTerms& t, const uint8_t* luma, uint8_t* d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma));
    __m256i b0, g0, r0, b1, g1, r1;
    RgbOf16(_mm256_unpacklo_epi8(y, zero), t.rLo, t.gLo, t.bLo, &b0, &g0, &r0);
    RgbOf16(_mm256_unpackhi_epi8(y, zero), t.rHi, t.gHi, t.bHi, &b1, &g1, &r1);
    // The packing saturates to 0..255 and puts the 32 pixels in order.
    Store32<F>(d, _mm256_packus_epi16(b0, b1), _mm256_packus_epi16(g0, g1), _mm256_packus_epi16(r0, r1));
  }
};

template <RgbFormat F>
void Yv12ToRgbKernel(const ConvertJob& job) {
  const int bytes = F == kRgb32 ? 4 : F == kRgb24 ? 3 : 2;
  const int blocks = (job.height >> 1) ? Blocks(job.width, 32) : 0;
  ForEachYv12Block<32, Yv12ToRgbBlock32<F>>(job, blocks, bytes);
  _mm256_zeroupper();  // no AVX-to-SSE transition penalty in the rest
  // The columns after the blocks by the SSE2 kernel (same arithmetic).
  Tail(sse2::Yv12ToRgb(F), job, blocks, 1, bytes, true, false);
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
namespace avx2 {

ConvertFn Yv12ToRgb(RgbFormat to) {
#ifdef MIRADEL_HAVE_AVX2
  // Checks the processor and that the operating system saves AVX registers.
  static const bool supported = __builtin_cpu_supports("avx2");
  if (!supported) return nullptr;
  switch (to) {
    case kRgb15: return &Yv12ToRgbKernel<kRgb15>;
    case kRgb16: return &Yv12ToRgbKernel<kRgb16>;
    case kRgb24: return &Yv12ToRgbKernel<kRgb24>;
    case kRgb32: return &Yv12ToRgbKernel<kRgb32>;
  }
#else
  (void)to;
#endif
  return nullptr;
}

}  // namespace avx2
}  // namespace convert
