// SSE2 versions of the busiest kernels, with the same fixed-point results
// as the plain ones: they convert whole blocks of 16 pixels and leave the
// columns after the last block to the plain routine.
#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "KernelMath.h"
#include "Sse2Blocks.h"
#include "Sse2Kernels.h"

namespace convert {
namespace sse2 {

namespace {


// Four pixels of B, G, R, 0 to their 12 bytes of B, G, R at the bottom of
// the register (the top four bytes zero). In each 64-bit half the second
// pixel moves down one byte onto the first one's zero byte; then the upper
// half's six bytes move down next to the lower half's.
inline __m128i Pack4Rgb24(__m128i bgrz) {
  const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i second = _mm_set_epi32(0x0000FFFF, static_cast<int>(0xFF000000u), 0x0000FFFF,
                                       static_cast<int>(0xFF000000u));
  const __m128i halves = _mm_or_si128(_mm_and_si128(bgrz, first), _mm_and_si128(_mm_srli_epi64(bgrz, 8), second));
  return _mm_or_si128(_mm_move_epi64(halves), _mm_srli_si128(_mm_unpackhi_epi64(_mm_setzero_si128(), halves), 2));
}

// 8 pixels of RGB32 or RGB24; the packing saturates to 0..255.
template <RgbFormat F>
inline void Store8(uint8_t* d, __m128i b, __m128i g, __m128i r) {
  static_assert(F == kRgb32 || F == kRgb24, "byte formats only");
  if (F == kRgb32) {
    __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
    __m128i ra = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), _mm_set1_epi8(static_cast<char>(0xFF)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi16(bg, ra));
  } else {
    // B, G, R, 0 per pixel in registers, squeezed to three bytes per pixel
    // without leaving them: 24 bytes in one 16-byte and one 8-byte store.
    __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
    __m128i rz = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), _mm_setzero_si128());
    __m128i lo = Pack4Rgb24(_mm_unpacklo_epi16(bg, rz)), hi = Pack4Rgb24(_mm_unpackhi_epi16(bg, rz));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(lo, _mm_slli_si128(hi, 12)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm_srli_si128(hi, 4));
  }
}

// The 16-bit words of 16 pixels from their B, G, R bytes, built a byte at a
// time: 16-bit shifts move bits across the bytes of a word, the masks keep
// only each byte's own. 5-6-5: high byte R7-3 G7-5, low byte G4-2 B7-3;
// 5-5-5: high byte 0 R7-3 G7-6, low byte G5-3 B7-3.
template <RgbFormat F>
inline void StoreWords16(uint8_t* d, __m128i b, __m128i g, __m128i r) {
  const bool six = F == kRgb16;
  const __m128i low5 = _mm_set1_epi8(0x1F), top3 = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i bLow = _mm_and_si128(_mm_srli_epi16(b, 3), low5);
  __m128i hi, lo;
  if (six) {
    hi = _mm_or_si128(_mm_and_si128(r, _mm_set1_epi8(static_cast<char>(0xF8))),
                      _mm_and_si128(_mm_srli_epi16(g, 5), _mm_set1_epi8(0x07)));
    lo = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(g, 3), top3), bLow);
  } else {
    hi = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(r, 1), _mm_set1_epi8(0x7C)),
                      _mm_and_si128(_mm_srli_epi16(g, 6), _mm_set1_epi8(0x03)));
    lo = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(g, 2), top3), bLow);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(lo, hi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi8(lo, hi));
}

// 16 pixels from B, G, R of their two halves in 16-bit lanes: both halves
// are packed to bytes at once (the packing saturates to 0..255), then put
// in place; RGB24's 48 bytes go out in three whole 16-byte stores.
template <RgbFormat F>
inline void Store16(uint8_t* d, __m128i b0, __m128i g0, __m128i r0, __m128i b1, __m128i g1, __m128i r1) {
  const __m128i b = _mm_packus_epi16(b0, b1), g = _mm_packus_epi16(g0, g1), r = _mm_packus_epi16(r0, r1);
  if (F == kRgb15 || F == kRgb16) {
    StoreWords16<F>(d, b, g, r);
    return;
  }
  const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
  if (F == kRgb32) {
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i raLo = _mm_unpacklo_epi8(r, opaque), raHi = _mm_unpackhi_epi8(r, opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(bgLo, raLo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi16(bgLo, raLo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_unpacklo_epi16(bgHi, raHi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 48), _mm_unpackhi_epi16(bgHi, raHi));
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i rzLo = _mm_unpacklo_epi8(r, zero), rzHi = _mm_unpackhi_epi8(r, zero);
  const __m128i p0 = Pack4Rgb24(_mm_unpacklo_epi16(bgLo, rzLo)), p1 = Pack4Rgb24(_mm_unpackhi_epi16(bgLo, rzLo));
  const __m128i p2 = Pack4Rgb24(_mm_unpacklo_epi16(bgHi, rzHi)), p3 = Pack4Rgb24(_mm_unpackhi_epi16(bgHi, rzHi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
}

template <RgbFormat F>
struct StoreOf {
  static void Store16(uint8_t* d, __m128i b0, __m128i g0, __m128i r0, __m128i b1, __m128i g1, __m128i r1) {
    convert::sse2::Store16<F>(d, b0, g0, r0, b1, g1, r1);
  }
};

template <RgbFormat F>
void Yv12ToRgbKernel(const ConvertJob& job) {
  const int bytes = detail::RgbPixel<F>::kBytes;
  const int blocks = (job.height >> 1) ? Blocks(job.width, 16) : 0;
  ForEachYv12Block<16, Yv12ToRgbBlock16<StoreOf<F>>>(job, blocks, bytes);
  Tail(convert::Yv12ToRgb(F), job, blocks, 1, bytes, true, false);
}

// B, G, R (0-255 in 16-bit lanes) of 8 pixels from luma and doubled
// chroma differences, in 32-bit sums exactly as RgbOf computes them.
inline void RgbOf8Exact(__m128i y16, __m128i du, __m128i dv, __m128i* b, __m128i* g, __m128i* r) {
  const __m128i y0 = _mm_sub_epi16(y16, _mm_set1_epi16(16));
  const __m128i round = _mm_set1_epi32(8192);
  const __m128i kR = _mm_setr_epi16(19077, 13075, 19077, 13075, 19077, 13075, 19077, 13075);
  const __m128i kB = _mm_setr_epi16(19077, 16525, 19077, 16525, 19077, 16525, 19077, 16525);
  const __m128i kG1 = _mm_setr_epi16(19077, -3209, 19077, -3209, 19077, -3209, 19077, -3209);
  const __m128i kG2 = _mm_setr_epi16(-6660, 8192, -6660, 8192, -6660, 8192, -6660, 8192);
  const __m128i one = _mm_set1_epi16(1);
  __m128i yvLo = _mm_unpacklo_epi16(y0, dv), yvHi = _mm_unpackhi_epi16(y0, dv);
  __m128i yuLo = _mm_unpacklo_epi16(y0, du), yuHi = _mm_unpackhi_epi16(y0, du);
  __m128i v1Lo = _mm_unpacklo_epi16(dv, one), v1Hi = _mm_unpackhi_epi16(dv, one);
  __m128i rLo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yvLo, kR), round), 14);
  __m128i rHi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yvHi, kR), round), 14);
  __m128i bLo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yuLo, kB), round), 14);
  __m128i bHi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yuHi, kB), round), 14);
  __m128i gLo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yuLo, kG1), _mm_madd_epi16(v1Lo, kG2)), 14);
  __m128i gHi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yuHi, kG1), _mm_madd_epi16(v1Hi, kG2)), 14);
  *r = _mm_packs_epi32(rLo, rHi);
  *g = _mm_packs_epi32(gLo, gHi);
  *b = _mm_packs_epi32(bLo, bHi);
}

// Packed YUV to RGB with the own chroma rule: the even pixel of a pair takes
// its pair's chroma doubled, the odd one the sum of its pair's and the next
// pair's. Blocks always have a next pair in the row.
template <PackedYuv L, RgbFormat F>
void PackedToRgbKernel(const ConvertJob& job) {
  typedef detail::PairLayout<L> Lay;
  const int bytes = detail::RgbPixel<F>::kBytes;
  const int pairs = job.width >> 1;
  int blocks = Blocks(job.width, 8);
  if (blocks > 2 * (pairs - 1)) blocks = pairs > 1 ? (2 * (pairs - 1)) & ~7 : 0;
  const __m128i lowBytes = _mm_set1_epi16(0x00FF), bias = _mm_set1_epi16(128);
  const bool lumaLow = Lay::Y0 == 0;
  for (int y = 0; y < job.height && blocks; ++y) {
    const uint8_t* s = Row(job.src[0], job.srcStride[0], y);
    uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
    for (int x = 0; x < blocks; x += 8) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * x));
      __m128i luma = lumaLow ? _mm_and_si128(p, lowBytes) : _mm_srli_epi16(p, 8);
      __m128i c = _mm_sub_epi16(lumaLow ? _mm_srli_epi16(p, 8) : _mm_and_si128(p, lowBytes), bias);
      // 32-bit lanes hold (U, V) of each pair: U in the low half.
      __m128i u = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(c, 16), 16), _mm_setzero_si128());
      __m128i v = _mm_packs_epi32(_mm_srai_epi32(c, 16), _mm_setzero_si128());
      const uint8_t* next = s + 2 * x + 16;
      __m128i nu = _mm_insert_epi16(_mm_srli_si128(u, 2), next[Lay::U] - 128, 3);
      __m128i nv = _mm_insert_epi16(_mm_srli_si128(v, 2), next[Lay::V] - 128, 3);
      __m128i du = _mm_unpacklo_epi16(_mm_add_epi16(u, u), _mm_add_epi16(u, nu));
      __m128i dv = _mm_unpacklo_epi16(_mm_add_epi16(v, v), _mm_add_epi16(v, nv));
      __m128i b, g, r;
      RgbOf8Exact(luma, du, dv, &b, &g, &r);
      Store8<F>(d + x * bytes, b, g, r);
    }
  }
  Tail(convert::PackedYuvToRgb(L, F), job, blocks, 2, bytes, false, false);
}

// The reverse of Pack4Rgb24: the 12 bytes of four pixels at the bottom of
// the register to B, G, R, 0 in each 32-bit lane. Each 64-bit half takes six
// of the bytes; in each half the second pixel moves up onto its own lane.
inline __m128i Spread4Rgb24(__m128i bgr) {
  const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i second = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
  const __m128i halves = _mm_unpacklo_epi64(bgr, _mm_srli_si128(bgr, 6));
  return _mm_or_si128(_mm_and_si128(halves, first), _mm_and_si128(_mm_slli_epi64(halves, 8), second));
}

// B, G, R of 8 RGB pixels in 16-bit lanes.
template <RgbFormat F>
inline void LoadBgr8(const uint8_t* p, __m128i* b, __m128i* g, __m128i* r) {
  __m128i p0, p1;
  if (F == kRgb32) {
    p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  } else {
    // The block's 24 bytes in one 16-byte and one 8-byte load (nothing past
    // the block is touched), each pixel widened to 32 bits in registers.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
    p0 = Spread4Rgb24(a);
    p1 = Spread4Rgb24(_mm_or_si128(_mm_srli_si128(a, 12), _mm_slli_si128(c, 4)));
  }
  const __m128i low = _mm_set1_epi32(0xFF);
  *b = _mm_packs_epi32(_mm_and_si128(p0, low), _mm_and_si128(p1, low));
  *g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, 8), low), _mm_and_si128(_mm_srli_epi32(p1, 8), low));
  *r = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(p0, 16), low), _mm_and_si128(_mm_srli_epi32(p1, 16), low));
}

// Luma of 8 pixels (16-bit lanes), exactly as LumaOf.
inline __m128i Luma8(__m128i b, __m128i g, __m128i r) {
  const __m128i kBG = _mm_setr_epi16(3208, 16519, 3208, 16519, 3208, 16519, 3208, 16519);
  const __m128i kR = _mm_setr_epi16(8414, 0, 8414, 0, 8414, 0, 8414, 0);
  const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(0x84000);
  __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(b, g), kBG), _mm_madd_epi16(_mm_unpacklo_epi16(r, zero), kR));
  __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(b, g), kBG), _mm_madd_epi16(_mm_unpackhi_epi16(r, zero), kR));
  return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, round), 15), _mm_srai_epi32(_mm_add_epi32(hi, round), 15));
}

// Chroma of 4 groups of N pixels (2 x 2 blocks: N = 4, pairs: N = 2; 32-bit
// lanes) from the sums of one colour component and of luma, exactly as
// ChromaOf.
template <int N>
inline __m128i ChromaOfSums(__m128i sumColour, __m128i sumLuma, int coefficient) {
  const int shift = N == 4 ? 2 : 1;
  const __m128i zero = _mm_setzero_si128();
  __m128i lumaLess = _mm_packs_epi32(_mm_sub_epi32(sumLuma, _mm_set1_epi32(16 * N)), zero);
  __m128i scaled = _mm_madd_epi16(_mm_unpacklo_epi16(lumaLess, zero), _mm_set1_epi32(19077));
  __m128i diff = _mm_srai_epi32(_mm_sub_epi32(_mm_slli_epi32(sumColour, 14), scaled), 14);
  __m128i diff16 = _mm_packs_epi32(diff, zero);
  __m128i product = _mm_madd_epi16(_mm_unpacklo_epi16(diff16, zero), _mm_set1_epi32(coefficient));
  return _mm_srai_epi32(_mm_add_epi32(product, _mm_set1_epi32(0x808000 << (shift - 1))), 15 + shift);
}

template <RgbFormat F>
void RgbToYv12Kernel(const ConvertJob& job) {
  const int bytes = detail::RgbPixel<F>::kBytes;
  const int blocks = Blocks(job.width, 8);
  const __m128i ones = _mm_set1_epi16(1);
  for (int j = 0; j < (job.height >> 1) && blocks; ++j) {
    const uint8_t* s0 = Row(job.src[0], job.srcStride[0], 2 * j);
    const uint8_t* s1 = Row(job.src[0], job.srcStride[0], 2 * j + 1);
    uint8_t* y0 = Row(job.dst[0], job.dstStride[0], 2 * j);
    uint8_t* y1 = Row(job.dst[0], job.dstStride[0], 2 * j + 1);
    uint8_t* du = Row(job.dst[1], job.dstStride[1], j);
    uint8_t* dv = Row(job.dst[2], job.dstStride[2], j);
    for (int x = 0; x < blocks; x += 8) {
      __m128i b0, g0, r0, b1, g1, r1;
      LoadBgr8<F>(s0 + x * bytes, &b0, &g0, &r0);
      LoadBgr8<F>(s1 + x * bytes, &b1, &g1, &r1);
      __m128i l0 = Luma8(b0, g0, r0), l1 = Luma8(b1, g1, r1);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(y0 + x), _mm_packus_epi16(l0, l0));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(y1 + x), _mm_packus_epi16(l1, l1));
      __m128i sumY = _mm_madd_epi16(_mm_add_epi16(l0, l1), ones);
      __m128i u = ChromaOfSums<4>(_mm_madd_epi16(_mm_add_epi16(b0, b1), ones), sumY, 16244);
      __m128i v = ChromaOfSums<4>(_mm_madd_epi16(_mm_add_epi16(r0, r1), ones), sumY, 20531);
      __m128i u8 = _mm_packus_epi16(_mm_packs_epi32(u, u), _mm_setzero_si128());
      __m128i v8 = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
      int four;
      four = _mm_cvtsi128_si32(u8);
      memcpy(du + x / 2, &four, 4);
      four = _mm_cvtsi128_si32(v8);
      memcpy(dv + x / 2, &four, 4);
    }
  }
  // The columns after the blocks, and the last row of an odd height.
  Tail(convert::RgbToYv12(F), job, blocks, bytes, 1, false, true);
  if ((job.height & 1) && blocks) {
    ConvertJob last = job;
    last.height = 1;
    last.width = blocks;
    last.src[0] = Row(job.src[0], job.srcStride[0], job.height - 1);
    last.dst[0] = Row(job.dst[0], job.dstStride[0], job.height - 1);
    convert::RgbToYv12(F)(last);
  }
}

// YV12 to YUY2 with the own vertical chroma filter.
void Yv12ToYuy2Kernel(const ConvertJob& job) {
  const int w = job.width, h = job.height, ch = h >> 1;
  const int blocks = ch ? Blocks(w, 16) : 0;
  for (int y = 0; y < h && blocks; ++y) {
    const detail::tagChromaRows rows = detail::ChromaRowsOf(job, y);
    const bool plain = rows.plain;
    const uint8_t *ua = rows.ua, *va = rows.va, *ub = rows.ub, *vb = rows.vb;
    const uint8_t* sy = Row(job.src[0], job.srcStride[0], y);
    uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
    const __m128i one = _mm_set1_epi8(1);
    for (int x = 0; x < blocks; x += 16) {
      __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ua + x / 2));
      __m128i av = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(va + x / 2));
      __m128i u = a, v = av;
      if (!plain) {
        __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ub + x / 2));
        __m128i bv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(vb + x / 2));
        u = _mm_avg_epu8(a, _mm_subs_epu8(_mm_avg_epu8(a, b), one));
        v = _mm_avg_epu8(av, _mm_subs_epu8(_mm_avg_epu8(av, bv), one));
      }
      __m128i uv = _mm_unpacklo_epi8(u, v);
      __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sy + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), _mm_unpacklo_epi8(luma, uv));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x + 16), _mm_unpackhi_epi8(luma, uv));
    }
  }
  Tail(&convert::Yv12ToYuy2, job, blocks, 1, 2, true, false);
}

// YV12 to UYVY or YVYU, nearest chroma row.
template <PackedYuv L>
void Yv12ToPackedKernel(const ConvertJob& job) {
  const int w = job.width, blocks = (job.height >> 1) ? Blocks(w, 16) : 0;
  for (int y = 0; y < job.height && blocks; ++y) {
    int c = ChromaRow(y, job.height);
    const uint8_t* sy = Row(job.src[0], job.srcStride[0], y);
    const uint8_t* su = Row(job.src[1], job.srcStride[1], c);
    const uint8_t* sv = Row(job.src[2], job.srcStride[2], c);
    uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
    for (int x = 0; x < blocks; x += 16) {
      __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(su + x / 2));
      __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sv + x / 2));
      __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sy + x));
      __m128i lo, hi;
      if (L == kUyvy) {
        __m128i uv = _mm_unpacklo_epi8(u, v);
        lo = _mm_unpacklo_epi8(uv, luma);
        hi = _mm_unpackhi_epi8(uv, luma);
      } else {  // YVYU
        __m128i vu = _mm_unpacklo_epi8(v, u);
        lo = _mm_unpacklo_epi8(luma, vu);
        hi = _mm_unpackhi_epi8(luma, vu);
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x + 16), hi);
    }
  }
  Tail(convert::Yv12ToPackedYuv(L), job, blocks, 1, 2, true, false);
}

// RGB to YUY2, 8 pixels at a time: each pair's chroma from its two pixels,
// exactly as the plain routine.
template <RgbFormat F>
void RgbToYuy2Kernel(const ConvertJob& job) {
  const int bytes = detail::RgbPixel<F>::kBytes;
  const int blocks = Blocks(job.width, 8);
  const __m128i ones = _mm_set1_epi16(1);
  for (int y = 0; y < job.height && blocks; ++y) {
    const uint8_t* s = Row(job.src[0], job.srcStride[0], y);
    uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
    for (int x = 0; x < blocks; x += 8) {
      __m128i b, g, r;
      LoadBgr8<F>(s + x * bytes, &b, &g, &r);
      const __m128i luma = Luma8(b, g, r);
      const __m128i sumY = _mm_madd_epi16(luma, ones);
      const __m128i u = ChromaOfSums<2>(_mm_madd_epi16(b, ones), sumY, 16244);
      const __m128i v = ChromaOfSums<2>(_mm_madd_epi16(r, ones), sumY, 20531);
      // U and V of each pair in turn, as bytes beside the pixels' luma bytes.
      const __m128i chroma = _mm_unpacklo_epi16(_mm_packs_epi32(u, u), _mm_packs_epi32(v, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x),
                       _mm_unpacklo_epi8(_mm_packus_epi16(luma, luma), _mm_packus_epi16(chroma, chroma)));
    }
  }
  Tail(convert::RgbToYuy2(F), job, blocks, bytes, 2, false, false);
}

// Packed YUV to YV12: luma copied, chroma averaged over two rows.
template <PackedYuv L>
void PackedToYv12Kernel(const ConvertJob& job) {
  typedef detail::PairLayout<L> Lay;
  const int w = job.width, blocks = w & ~15;
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const bool lumaLow = Lay::Y0 == 0;  // YUY2, YVYU: luma in the even bytes
  for (int y = 0; y < job.height; ++y) {
    const uint8_t* s = Row(job.src[0], job.srcStride[0], y);
    uint8_t* dy = Row(job.dst[0], job.dstStride[0], y);
    for (int x = 0; x < blocks; x += 16) {
      __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * x));
      __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * x + 16));
      __m128i l0 = lumaLow ? _mm_and_si128(p0, lowBytes) : _mm_srli_epi16(p0, 8);
      __m128i l1 = lumaLow ? _mm_and_si128(p1, lowBytes) : _mm_srli_epi16(p1, 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dy + x), _mm_packus_epi16(l0, l1));
    }
  }
  for (int j = 0; j < (job.height >> 1); ++j) {
    const uint8_t* a = Row(job.src[0], job.srcStride[0], 2 * j);
    const uint8_t* b = Row(job.src[0], job.srcStride[0], 2 * j + 1);
    uint8_t* du = Row(job.dst[1], job.dstStride[1], j);
    uint8_t* dv = Row(job.dst[2], job.dstStride[2], j);
    for (int x = 0; x < blocks; x += 16) {
      __m128i c0 = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x)));
      __m128i c1 = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x + 16)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x + 16)));
      // Chroma bytes of 8 pairs, in pair order: first and second chroma byte.
      __m128i k0 = lumaLow ? _mm_srli_epi16(c0, 8) : _mm_and_si128(c0, lowBytes);
      __m128i k1 = lumaLow ? _mm_srli_epi16(c1, 8) : _mm_and_si128(c1, lowBytes);
      __m128i chroma = _mm_packus_epi16(k0, k1);                   // c1 c2 c1 c2 ...
      __m128i first = _mm_packus_epi16(_mm_and_si128(chroma, lowBytes), _mm_setzero_si128());
      __m128i second = _mm_packus_epi16(_mm_srli_epi16(chroma, 8), _mm_setzero_si128());
      bool uFirst = Lay::U < Lay::V;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(du + x / 2), uFirst ? first : second);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dv + x / 2), uFirst ? second : first);
    }
  }
  Tail(convert::PackedYuvToYv12(L), job, blocks, 2, 1, false, true);
}

}  // namespace

ConvertFn Yv12ToRgb(RgbFormat to) {
  switch (to) {
    case kRgb15: return &Yv12ToRgbKernel<kRgb15>;
    case kRgb16: return &Yv12ToRgbKernel<kRgb16>;
    case kRgb24: return &Yv12ToRgbKernel<kRgb24>;
    case kRgb32: return &Yv12ToRgbKernel<kRgb32>;
  }
  return nullptr;
}

ConvertFn Yv12ToYuy2() { return &Yv12ToYuy2Kernel; }

ConvertFn RgbToYuy2(RgbFormat from) {
  switch (from) {
    case kRgb24: return &RgbToYuy2Kernel<kRgb24>;
    case kRgb32: return &RgbToYuy2Kernel<kRgb32>;
    default: return nullptr;
  }
}

ConvertFn RgbToYv12(RgbFormat from) {
  switch (from) {
    case kRgb24: return &RgbToYv12Kernel<kRgb24>;
    case kRgb32: return &RgbToYv12Kernel<kRgb32>;
    default: return nullptr;
  }
}

ConvertFn PackedYuvToRgb(PackedYuv from, RgbFormat to) {
  if (from == kYuy2 && to == kRgb24) return &PackedToRgbKernel<kYuy2, kRgb24>;
  if (from == kYuy2 && to == kRgb32) return &PackedToRgbKernel<kYuy2, kRgb32>;
  if (from == kUyvy && to == kRgb24) return &PackedToRgbKernel<kUyvy, kRgb24>;
  if (from == kUyvy && to == kRgb32) return &PackedToRgbKernel<kUyvy, kRgb32>;
  return nullptr;
}

ConvertFn Yv12ToPackedYuv(PackedYuv to) {
  switch (to) {
    case kUyvy: return &Yv12ToPackedKernel<kUyvy>;
    case kYvyu: return &Yv12ToPackedKernel<kYvyu>;
    default: return nullptr;
  }
}

ConvertFn PackedYuvToYv12(PackedYuv from) {
  switch (from) {
    case kYuy2: return &PackedToYv12Kernel<kYuy2>;
    case kUyvy: return &PackedToYv12Kernel<kUyvy>;
    case kYvyu: return &PackedToYv12Kernel<kYvyu>;
  }
  return nullptr;
}

}  // namespace sse2
}  // namespace convert
