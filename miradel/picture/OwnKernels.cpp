// The converter's own routines: RGB to YUY2, packed YUV to RGB, and YUY2 to
// and from YV12 with the vertical chroma filters of the frame formats.
#include <cstddef>
#include <cstring>

#include "KernelMath.h"

namespace convert {
using namespace detail;

namespace {

inline const uint8_t* Row(const uint8_t* p, int stride, int y) { return p + static_cast<ptrdiff_t>(stride) * y; }
inline uint8_t* Row(uint8_t* p, int stride, int y) { return p + static_cast<ptrdiff_t>(stride) * y; }

// RGB to YUY2: each pair's chroma from the pair's two pixels. The source row
// is read in place: no row buffer, so any width is safe.
template <RgbFormat F>
void RgbToYuy2Kernel(const ConvertJob& job) {
  typedef RgbPixel<F> P;
  const int w = job.width;
  for (int y = 0; y < job.height; ++y) {
    const uint8_t* s = Row(job.src[0], job.srcStride[0], y);
    uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
    int x = 0;
    for (; x + 1 < w; x += 2, s += 2 * P::kBytes, d += 4) {
      int b0, g0, r0, b1, g1, r1;
      P::Read(s, b0, g0, r0);
      P::Read(s + P::kBytes, b1, g1, r1);
      int y0 = LumaOf(b0, g0, r0), y1 = LumaOf(b1, g1, r1);
      d[0] = static_cast<uint8_t>(y0);
      d[1] = ChromaOf(b0 + b1, y0 + y1, 2, 1, kCoefU);
      d[2] = static_cast<uint8_t>(y1);
      d[3] = ChromaOf(r0 + r1, y0 + y1, 2, 1, kCoefV);
    }
    if (x < w) {  // half pair: luma and U
      int b, g, r;
      P::Read(s, b, g, r);
      int y0 = LumaOf(b, g, r);
      d[0] = static_cast<uint8_t>(y0);
      d[1] = ChromaOf(2 * b, 2 * y0, 2, 1, kCoefU);
    }
  }
}

// Packed YUV to RGB: the even pixel of a pair takes its pair's chroma, the
// odd pixel the mean of its pair's and the next pair's (its own at the end).
template <PackedYuv L, RgbFormat F>
void PackedToRgbKernel(const ConvertJob& job) {
  typedef PairLayout<L> Lay;
  typedef RgbPixel<F> P;
  const int w = job.width, pairs = w >> 1;
  for (int y = 0; y < job.height; ++y) {
    const uint8_t* s = Row(job.src[0], job.srcStride[0], y);
    uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
    for (int i = 0; i < pairs; ++i, s += 4, d += 2 * P::kBytes) {
      int u = s[Lay::U] - 128, v = s[Lay::V] - 128;
      int nu = u, nv = v;
      if (i + 1 < pairs) { nu = s[4 + Lay::U] - 128; nv = s[4 + Lay::V] - 128; }
      P::Write(d, RgbOf(s[Lay::Y0], 2 * u, 2 * v));
      P::Write(d + P::kBytes, RgbOf(s[Lay::Y1], u + nu, v + nv));
    }
    if (w & 1) {  // half pair: its luma with the previous pair's chroma
      int u = 0, v = 0;
      if (pairs) { u = s[Lay::U - 4] - 128; v = s[Lay::V - 4] - 128; }
      P::Write(d, RgbOf(s[HalfPair<L>::kLuma], 2 * u, 2 * v));
    }
  }
}

}  // namespace

ConvertFn RgbToYuy2(RgbFormat from) {
  switch (from) {
    case kRgb24: return &RgbToYuy2Kernel<kRgb24>;
    case kRgb32: return &RgbToYuy2Kernel<kRgb32>;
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

// YUY2 to YV12: luma copied, chroma the rounded mean of rows 2j and 2j + 1,
// which is what the planar family does for every packed YUV layout.
void Yuy2ToYv12(const ConvertJob& job) { PackedYuvToYv12(kYuy2)(job); }

// YV12 to YUY2: output rows 0 and 1 take chroma row 0, the last two rows the
// last chroma row; every other row leans towards its nearer chroma row.
void Yv12ToYuy2(const ConvertJob& job) {
  const int w = job.width, h = job.height, cw = w >> 1, ch = h >> 1;
  if (ch == 0) {  // a single row has no chroma row: neutral chroma
    for (int y = 0; y < h; ++y) {
      const uint8_t* sy = Row(job.src[0], job.srcStride[0], y);
      uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
      for (int x = 0; x < w; ++x) { d[2 * x] = sy[x]; d[2 * x + 1] = 128; }
    }
    return;
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* sy = Row(job.src[0], job.srcStride[0], y);
    uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
    const tagChromaRows rows = ChromaRowsOf(job, y);
    const bool plain = rows.plain;
    const uint8_t *ua = rows.ua, *va = rows.va, *ub = rows.ub, *vb = rows.vb;
    auto mix = [plain](int a, int b) {
      if (plain) return a;
      int t = ((a + b + 1) >> 1) - 1;
      if (t < 0) t = 0;
      return (a + t + 1) >> 1;
    };
    int x = 0;
    for (int i = 0; i < cw; ++i, x += 2) {
      d[2 * x] = sy[x];
      d[2 * x + 1] = static_cast<uint8_t>(mix(ua[i], ub[i]));
      d[2 * x + 2] = sy[x + 1];
      d[2 * x + 3] = static_cast<uint8_t>(mix(va[i], vb[i]));
    }
    if (x < w) {  // half pair of an odd width
      d[2 * x] = sy[x];
      d[2 * x + 1] = static_cast<uint8_t>(cw ? mix(ua[cw - 1], ub[cw - 1]) : 128);
    }
  }
}

}  // namespace convert
