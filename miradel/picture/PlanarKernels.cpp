// The planar family: YV12 to and from the RGB and packed YUV formats, and
// the plane copy. Chroma is sampled at the nearest chroma position when
// leaving YV12 and averaged over each 2 x 2 block (two rows for packed YUV)
// when entering it.
#include <cstddef>
#include <cstring>

#include "CpuCaps.h"
#include "KernelMath.h"

namespace convert {
using namespace detail;

namespace {

// The offset is formed in ptrdiff_t, so a large stride times a row index does not wrap in int.
inline const uint8_t* Row(const uint8_t* p, int stride, int y) { return p + static_cast<ptrdiff_t>(stride) * y; }
inline uint8_t* Row(uint8_t* p, int stride, int y) { return p + static_cast<ptrdiff_t>(stride) * y; }

// Chroma row of luma row y, or -1 when the picture has no chroma rows.
inline int ChromaRow(int y, int height) {
  // Luma rows 2c and 2c + 1 share chroma row c, and an odd last row reuses the last chroma row:
  // for height 5, ch is 2, rows 0 to 3 map to 0 and 1, and row 4 clamps to 1. For height 1, ch is
  // 0, so the result is -1.
  int ch = height >> 1;
  if (ch == 0) return -1;
  int c = y >> 1;
  return c < ch ? c : ch - 1;
}

template <RgbFormat F>
void Yv12ToRgbKernel(const ConvertJob& job) {
  typedef RgbPixel<F> P;
  const int w = job.width, cw = w >> 1;
  for (int y = 0; y < job.height; ++y) {
    const uint8_t* sy = Row(job.src[0], job.srcStride[0], y);
    uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
    int c = ChromaRow(y, job.height);
    // With height 1 or width 1 there is no chroma sample to read, so every pixel is converted with
    // zero chroma difference.
    if (c < 0 || cw == 0) {
      for (int x = 0; x < w; ++x) P::Write(d + x * P::kBytes, RgbOf(sy[x], 0, 0));
      continue;
    }
    const uint8_t* su = Row(job.src[1], job.srcStride[1], c);
    const uint8_t* sv = Row(job.src[2], job.srcStride[2], c);
    int x = 0;
    for (int i = 0; i < cw; ++i, x += 2) {
      // RgbOf takes doubled differences because the packed path passes the sum of two pairs'
      // chroma for odd pixels. A lone sample is doubled here to match that scale.
      int du = 2 * (su[i] - 128), dv = 2 * (sv[i] - 128);
      P::Write(d + x * P::kBytes, RgbOf(sy[x], du, dv));
      P::Write(d + (x + 1) * P::kBytes, RgbOf(sy[x + 1], du, dv));
    }
    // For an odd width, the last pixel reuses the last chroma column.
    if (x < w) P::Write(d + x * P::kBytes, RgbOf(sy[x], 2 * (su[cw - 1] - 128), 2 * (sv[cw - 1] - 128)));
  }
}

// The chroma pass reads its luma back from the destination plane, so every luma row must be
// written before it starts. With an odd height, the last row gets luma only. With an odd width,
// the last column adds no chroma.
template <RgbFormat F>
void RgbToYv12Kernel(const ConvertJob& job) {
  typedef RgbPixel<F> P;
  const int w = job.width, h = job.height, cw = w >> 1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = Row(job.src[0], job.srcStride[0], y);
    uint8_t* dy = Row(job.dst[0], job.dstStride[0], y);
    for (int x = 0; x < w; ++x) {
      int b, g, r;
      P::Read(s + x * P::kBytes, b, g, r);
      dy[x] = static_cast<uint8_t>(LumaOf(b, g, r));
    }
  }
  for (int j = 0; j < (h >> 1); ++j) {
    const uint8_t* s0 = Row(job.src[0], job.srcStride[0], 2 * j);
    const uint8_t* s1 = Row(job.src[0], job.srcStride[0], 2 * j + 1);
    const uint8_t* y0 = Row(job.dst[0], job.dstStride[0], 2 * j);
    const uint8_t* y1 = Row(job.dst[0], job.dstStride[0], 2 * j + 1);
    uint8_t* du = Row(job.dst[1], job.dstStride[1], j);
    uint8_t* dv = Row(job.dst[2], job.dstStride[2], j);
    for (int i = 0; i < cw; ++i) {
      int sumB = 0, sumR = 0;
      for (int k = 0; k < 2; ++k) {
        int b, g, r;
        P::Read(s0 + (2 * i + k) * P::kBytes, b, g, r);
        sumB += b; sumR += r;
        P::Read(s1 + (2 * i + k) * P::kBytes, b, g, r);
        sumB += b; sumR += r;
      }
      // The 4 and 2 passed to ChromaOf are the group size and its shift, just as the pair case in
      // RgbToYuy2 passes 2 and 1.
      int sumY = y0[2 * i] + y0[2 * i + 1] + y1[2 * i] + y1[2 * i + 1];
      du[i] = ChromaOf(sumB, sumY, 4, 2, kCoefU);
      dv[i] = ChromaOf(sumR, sumY, 4, 2, kCoefV);
    }
  }
}

template <PackedYuv L>
void Yv12ToPackedKernel(const ConvertJob& job) {
  typedef PairLayout<L> Lay;
  const int w = job.width, cw = w >> 1;
  for (int y = 0; y < job.height; ++y) {
    const uint8_t* sy = Row(job.src[0], job.srcStride[0], y);
    uint8_t* d = Row(job.dst[0], job.dstStride[0], y);
    int c = ChromaRow(y, job.height);
    // For height 1 there is no chroma row, so the null pointers select the neutral value 128
    // below.
    const uint8_t* su = c < 0 ? nullptr : Row(job.src[1], job.srcStride[1], c);
    const uint8_t* sv = c < 0 ? nullptr : Row(job.src[2], job.srcStride[2], c);
    int x = 0;
    for (int i = 0; i < cw; ++i, x += 2, d += 4) {
      d[Lay::Y0] = sy[x];
      d[Lay::Y1] = sy[x + 1];
      d[Lay::U] = su ? su[i] : 128;
      d[Lay::V] = sv ? sv[i] : 128;
    }
    if (x < w) {
      d[HalfPair<L>::kLuma] = sy[x];
      const uint8_t* plane = HalfPair<L>::kChromaIsU ? su : sv;
      // The half pair carries one chroma byte, and HalfPair picks which plane it comes from. At
      // width 1 (cw 0) there is no column to read, so it gets 128.
      d[HalfPair<L>::kChroma] = plane && cw ? plane[cw - 1] : 128;
    }
  }
}

template <PackedYuv L>
void PackedToYv12Kernel(const ConvertJob& job) {
  typedef PairLayout<L> Lay;
  const int w = job.width, cw = w >> 1;
  for (int y = 0; y < job.height; ++y) {
    const uint8_t* s = Row(job.src[0], job.srcStride[0], y);
    uint8_t* dy = Row(job.dst[0], job.dstStride[0], y);
    int x = 0;
    // For an odd width, the last pixel's luma sits in the half pair after the loop.
    for (; x + 1 < w; x += 2, s += 4) { dy[x] = s[Lay::Y0]; dy[x + 1] = s[Lay::Y1]; }
    if (x < w) dy[x] = s[HalfPair<L>::kLuma];
  }
  // Only whole row pairs feed chroma, so the last row of an odd height adds nothing to it.
  for (int j = 0; j < (job.height >> 1); ++j) {
    const uint8_t* a = Row(job.src[0], job.srcStride[0], 2 * j);
    const uint8_t* b = Row(job.src[0], job.srcStride[0], 2 * j + 1);
    uint8_t* du = Row(job.dst[1], job.dstStride[1], j);
    uint8_t* dv = Row(job.dst[2], job.dstStride[2], j);
    for (int i = 0; i < cw; ++i) {
      // This is the mean of rows 2j and 2j + 1 rounded up: 100 and 101 give (202) >> 1 = 101.
      du[i] = static_cast<uint8_t>((a[4 * i + Lay::U] + b[4 * i + Lay::U] + 1) >> 1);
      dv[i] = static_cast<uint8_t>((a[4 * i + Lay::V] + b[4 * i + Lay::V] + 1) >> 1);
    }
  }
}

}  // namespace

// Any value outside the four cases falls through to nullptr, so callers must check the result
// before calling it.
ConvertFn Yv12ToRgb(RgbFormat to) {
  switch (to) {
    case kRgb15: return &Yv12ToRgbKernel<kRgb15>;
    case kRgb16: return &Yv12ToRgbKernel<kRgb16>;
    case kRgb24: return &Yv12ToRgbKernel<kRgb24>;
    case kRgb32: return &Yv12ToRgbKernel<kRgb32>;
  }
  return nullptr;
}

ConvertFn RgbToYv12(RgbFormat from) {
  switch (from) {
    case kRgb15: return &RgbToYv12Kernel<kRgb15>;
    case kRgb16: return &RgbToYv12Kernel<kRgb16>;
    case kRgb24: return &RgbToYv12Kernel<kRgb24>;
    case kRgb32: return &RgbToYv12Kernel<kRgb32>;
  }
  return nullptr;
}

ConvertFn Yv12ToPackedYuv(PackedYuv to) {
  switch (to) {
    case kYuy2: return &Yv12ToPackedKernel<kYuy2>;
    case kUyvy: return &Yv12ToPackedKernel<kUyvy>;
    case kYvyu: return &Yv12ToPackedKernel<kYvyu>;
  }
  return nullptr;
}

ConvertFn PackedYuvToYv12(PackedYuv from) {
  switch (from) {
    case kYuy2: return &PackedToYv12Kernel<kYuy2>;
    case kUyvy: return &PackedToYv12Kernel<kUyvy>;
    case kYvyu: return &PackedToYv12Kernel<kYvyu>;
  }
  return nullptr;
}

void Yv12Copy(const ConvertJob& job) {
  const int w = job.width, h = job.height;
  cpucaps::CopyPlane(job.dst[0], job.dstStride[0], job.src[0], job.srcStride[0], w, h);
  // Chroma planes are copied at half width and height rounded down, the same w >> 1 by h >> 1 area
  // the planar kernels write.
  cpucaps::CopyPlane(job.dst[1], job.dstStride[1], job.src[1], job.srcStride[1], w >> 1, h >> 1);
  cpucaps::CopyPlane(job.dst[2], job.dstStride[2], job.src[2], job.srcStride[2], w >> 1, h >> 1);
}

}  // namespace convert
