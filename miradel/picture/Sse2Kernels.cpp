// SSE2 versions of the busiest kernels, with the same fixed-point results
// as the plain ones: they convert whole blocks of 16 pixels and leave the
// columns after the last block to the plain routine.
#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "KernelMath.h"
#include "Sse2Kernels.h"

namespace convert {
namespace sse2 {

namespace {

inline const uint8_t* Row(const uint8_t* p, int stride, int y) { return p + static_cast<ptrdiff_t>(stride) * y; }
inline uint8_t* Row(uint8_t* p, int stride, int y) { return p + static_cast<ptrdiff_t>(stride) * y; }

// The columns after the last whole block, by the plain routine.
void Tail(ConvertFn plain, const ConvertJob& job, int done, int srcBytes, int dstBytes, bool srcPlanar, bool dstPlanar) {
  if (done >= job.width) return;
  ConvertJob rest = job;
  rest.width = job.width - done;
  rest.src[0] = job.src[0] + done * srcBytes;
  rest.dst[0] = job.dst[0] + done * dstBytes;
  if (srcPlanar) { rest.src[1] += done / 2; rest.src[2] += done / 2; }
  if (dstPlanar) { rest.dst[1] += done / 2; rest.dst[2] += done / 2; }
  plain(rest);
}

// Columns done in whole blocks. An odd width leaves at least a whole pair
// and the half pair to the plain routine, which takes the half pair's
// chroma from the pair before it.
inline int Blocks(int width, int block) {
  int n = width & ~(block - 1);
  if ((width & 1) && width - n < 3) n = width >= 3 ? (width - 3) & ~(block - 1) : 0;
  return n;
}

inline int ChromaRow(int y, int height) {
  int ch = height >> 1;
  if (ch == 0) return -1;
  int c = y >> 1;
  return c < ch ? c : ch - 1;
}

// B, G, R of 8 pixels (16-bit lanes, 0-255) from luma and doubled chroma
// differences, exactly as RgbOf computes them.
inline void RgbOf8(__m128i y16, __m128i du, __m128i dv, __m128i* b, __m128i* g, __m128i* r) {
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
  const __m128i zero = _mm_setzero_si128();
  // Clamp to 0..255 in 16-bit lanes.
  *r = _mm_max_epi16(_mm_min_epi16(_mm_packs_epi32(rLo, rHi), _mm_set1_epi16(255)), zero);
  *g = _mm_max_epi16(_mm_min_epi16(_mm_packs_epi32(gLo, gHi), _mm_set1_epi16(255)), zero);
  *b = _mm_max_epi16(_mm_min_epi16(_mm_packs_epi32(bLo, bHi), _mm_set1_epi16(255)), zero);
}

// Doubled chroma differences of 8 pixels from 4 chroma samples.
inline __m128i DoubledDifference(const uint8_t* c) {
  int four;
  memcpy(&four, c, sizeof four);
  __m128i s = _mm_cvtsi32_si128(four);
  s = _mm_unpacklo_epi8(s, s);                        // each sample twice
  s = _mm_unpacklo_epi8(s, _mm_setzero_si128());      // to 16 bits
  return _mm_slli_epi16(_mm_sub_epi16(s, _mm_set1_epi16(128)), 1);
}

template <RgbFormat F>
inline void Store8(uint8_t* d, __m128i b, __m128i g, __m128i r) {
  if (F == kRgb32) {
    __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
    __m128i ra = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), _mm_set1_epi8(static_cast<char>(0xFF)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi16(bg, ra));
  } else if (F == kRgb24) {
    alignas(16) uint8_t bb[16], gg[16], rr[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bb), _mm_packus_epi16(b, b));
    _mm_store_si128(reinterpret_cast<__m128i*>(gg), _mm_packus_epi16(g, g));
    _mm_store_si128(reinterpret_cast<__m128i*>(rr), _mm_packus_epi16(r, r));
    for (int i = 0; i < 8; ++i) { d[3 * i] = bb[i]; d[3 * i + 1] = gg[i]; d[3 * i + 2] = rr[i]; }
  } else if (F == kRgb16) {
    __m128i v = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 11), _mm_slli_epi16(_mm_srli_epi16(g, 2), 5)),
                             _mm_srli_epi16(b, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
  } else {
    __m128i v = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(r, 3), 10), _mm_slli_epi16(_mm_srli_epi16(g, 3), 5)),
                             _mm_srli_epi16(b, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
  }
}

template <RgbFormat F>
void Yv12ToRgbKernel(const ConvertJob& job) {
  typedef detail::RgbPixel<F> P;
  const int blocks = Blocks(job.width, 8);
  const int bytes = P::kBytes;
  for (int y = 0; y < job.height && blocks; ++y) {
    int c = ChromaRow(y, job.height);
    if (c < 0) break;  // no chroma rows: all by the plain routine
    const uint8_t* sy = Row(job.src[0], job.srcStride[0], y);
    const uint8_t* su = Row(job.src[1], job.srcStride[1], c);
    const uint8_t* sv = Row(job.src[2], job.srcStride[2], c);
    uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
    for (int x = 0; x < blocks; x += 8) {
      __m128i y16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sy + x)), _mm_setzero_si128());
      __m128i b, g, r;
      RgbOf8(y16, DoubledDifference(su + x / 2), DoubledDifference(sv + x / 2), &b, &g, &r);
      Store8<F>(d + x * bytes, b, g, r);
    }
  }
  if (job.height >= 2) Tail(convert::Yv12ToRgb(F), job, blocks, 1, bytes, true, false);
  else Tail(convert::Yv12ToRgb(F), job, 0, 1, bytes, true, false);
}

// YV12 to YUY2 with the own vertical chroma filter.
void Yv12ToYuy2Kernel(const ConvertJob& job) {
  const int w = job.width, h = job.height, ch = h >> 1;
  const int blocks = ch ? Blocks(w, 16) : 0;
  for (int y = 0; y < h && blocks; ++y) {
    int near = y >> 1;
    if (near >= ch) near = ch - 1;
    int other = (y & 1) ? near + 1 : near - 1;
    bool plain = y < 2 || y >= 2 * ch - 2 || other < 0 || other >= ch;
    const uint8_t* sy = Row(job.src[0], job.srcStride[0], y);
    const uint8_t* ua = Row(job.src[1], job.srcStride[1], near);
    const uint8_t* va = Row(job.src[2], job.srcStride[2], near);
    const uint8_t* ub = plain ? ua : Row(job.src[1], job.srcStride[1], other);
    const uint8_t* vb = plain ? va : Row(job.src[2], job.srcStride[2], other);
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
