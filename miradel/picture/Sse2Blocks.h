// The block helpers of the vector kernels and the YV12 to RGB block loop,
// shared by the SSE2 kernels and the SSSE3 RGB24 kernel. Everything has
// internal linkage: Ssse3Kernels.cpp includes this inside its SSSE3 target
// region, so its copy is built for SSSE3 and never shared with the SSE2
// one. Include the standard headers first.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "ConvertKernels.h"

namespace convert {
namespace {

inline const uint8_t* Row(const uint8_t* p, int stride, int y) { return p + static_cast<ptrdiff_t>(stride) * y; }
inline uint8_t* Row(uint8_t* p, int stride, int y) { return p + static_cast<ptrdiff_t>(stride) * y; }

// The columns after the last whole block, by the plain routine.
inline void Tail(ConvertFn plain, const ConvertJob& job, int done, int srcBytes, int dstBytes, bool srcPlanar, bool dstPlanar) {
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

// YV12 to RGB in 16-bit lanes: every term is taken at 1/32 of a level
// (the products' high halves), so a result can differ from the plain
// routine's by one level at most.
struct tagChromaTerms {
  __m128i r, g, b;  // 8 chroma samples
};

inline tagChromaTerms ChromaTerms(const uint8_t* u, const uint8_t* v) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi16(128);
  // (c - 128) << 8 is the doubled difference << 7.
  __m128i du = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero), bias), 8);
  __m128i dv = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero), bias), 8);
  tagChromaTerms t;
  t.r = _mm_mulhi_epi16(dv, _mm_set1_epi16(13075));
  t.b = _mm_mulhi_epi16(du, _mm_set1_epi16(16525));
  t.g = _mm_add_epi16(_mm_mulhi_epi16(du, _mm_set1_epi16(-3209)), _mm_mulhi_epi16(dv, _mm_set1_epi16(-6660)));
  return t;
}

// B, G, R (0-255 in 16-bit lanes) of 8 pixels from their luma and the
// chroma terms of their 4 pairs (in the low or high half of the terms),
// which carry the rounding.
inline void RgbOf8(__m128i y16, __m128i rc, __m128i gc, __m128i bc, __m128i* b, __m128i* g, __m128i* r) {
  const __m128i yl = _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(y16, _mm_set1_epi16(16)), 7), _mm_set1_epi16(19077));
  *r = _mm_srai_epi16(_mm_add_epi16(yl, rc), 5);
  *g = _mm_srai_epi16(_mm_add_epi16(yl, gc), 5);
  *b = _mm_srai_epi16(_mm_add_epi16(yl, bc), 5);
}

// Walks the YV12 to RGB blocks of every row, kStep pixels at a time: the
// two luma rows of a chroma row share its terms, worked out once by
// Kernel::Terms(u, v); Kernel::Block(terms, luma, dst) converts one row's
// block.
template <int kStep, class Kernel>
inline void ForEachYv12Block(const ConvertJob& job, int blocks, int bytes) {
  for (int y = 0; y < job.height && blocks; y += 2) {
    const int rows = y + 1 < job.height ? 2 : 1;
    const int c = ChromaRow(y, job.height);  // also the chroma row of y + 1
    const uint8_t* su = Row(job.src[1], job.srcStride[1], c);
    const uint8_t* sv = Row(job.src[2], job.srcStride[2], c);
    for (int x = 0; x < blocks; x += kStep) {
      const typename Kernel::tagTerms t = Kernel::Terms(su + x / 2, sv + x / 2);
      for (int k = 0; k < rows; ++k)
        Kernel::Block(t, Row(job.src[0], job.srcStride[0], y + k) + x, Row(job.dst[0], job.dstStride[0], y + k) + x * bytes);
    }
  }
}

// The SSE2 blocks of 16 pixels; Store16(d, b0, g0, r0, b1, g1, r1) gets the
// destination and B, G, R of the block's two halves in 16-bit lanes.
template <class Store>
struct Yv12ToRgbBlock16 {
  struct tagTerms {
    __m128i rLo, gLo, bLo, rHi, gHi, bHi;  // each chroma term spread over its two pixels
  };
  static tagTerms Terms(const uint8_t* u, const uint8_t* v) {
    tagChromaTerms c = ChromaTerms(u, v);
    // Half a level (16/32) of rounding, added once for both rows.
    const __m128i round = _mm_set1_epi16(16);
    c.r = _mm_add_epi16(c.r, round);
    c.g = _mm_add_epi16(c.g, round);
    c.b = _mm_add_epi16(c.b, round);
    tagTerms t;
    t.rLo = _mm_unpacklo_epi16(c.r, c.r); t.rHi = _mm_unpackhi_epi16(c.r, c.r);
    t.gLo = _mm_unpacklo_epi16(c.g, c.g); t.gHi = _mm_unpackhi_epi16(c.g, c.g);
    t.bLo = _mm_unpacklo_epi16(c.b, c.b); t.bHi = _mm_unpackhi_epi16(c.b, c.b);
    return t;
  }
  static void Block(const tagTerms& t, const uint8_t* luma, uint8_t* d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(luma));
    __m128i b0, g0, r0, b1, g1, r1;
    RgbOf8(_mm_unpacklo_epi8(y, zero), t.rLo, t.gLo, t.bLo, &b0, &g0, &r0);
    RgbOf8(_mm_unpackhi_epi8(y, zero), t.rHi, t.gHi, t.bHi, &b1, &g1, &r1);
    Store::Store16(d, b0, g0, r0, b1, g1, r1);
  }
};

// Byte j of the 48 bytes of 16 RGB24 pixels is channel j % 3 (B, G, R) of
// pixel j / 3: for each 16-byte part, the byte shuffles that take its bytes
// from the B, G and R bytes of the 16 pixels (-1 leaves a zero for the
// other two to fill). Used by the SSSE3 and AVX2 kernels.
alignas(16) const int8_t kRgb24Gather[3][3][16] = {
    {{0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5},
     {-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1},
     {-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1}},
    {{-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1},
     {5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10},
     {-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1}},
    {{-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1},
     {-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1},
     {10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15}}};

}  // namespace
}  // namespace convert
