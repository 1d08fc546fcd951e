#include "ColorConverter.h"

#include <cstring>

#include "Avx2Kernels.h"
#include "CpuCaps.h"
#include "Sse2Kernels.h"
#include "Ssse3Kernels.h"
#include "SwsRoute.h"
#include "VideoPicture.h"

using namespace cspace;
using namespace convert;

namespace {

bool RgbFormatOf(uint32_t space, RgbFormat* f) {
  switch (space) {
    case kRGB15: *f = kRgb15; return true;
    case kRGB16: *f = kRgb16; return true;
    case kRGB24: *f = kRgb24; return true;
    case kRGB32: *f = kRgb32; return true;
    default: return false;
  }
}

bool PackedOf(uint32_t space, PackedYuv* p) {
  switch (space) {
    case kYUY2: *p = kYuy2; return true;
    case kUYVY: *p = kUyvy; return true;
    case kYVYU: *p = kYvyu; return true;
    default: return false;
  }
}

const uint32_t kPackedYuvMask = kYUY2 | kUYVY | kYVYU;

}  // namespace

CColorConverter::CColorConverter(int width, int height)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? (height & ~1) : 0) {}

CColorConverter::~CColorConverter() = default;

bool CColorConverter::ChooseRoute(uint32_t src, uint32_t dst) {
  m_route = kNone;
  m_routine = nullptr;
  m_sws.reset();
  RgbFormat rgb = kRgb32;
  PackedYuv packed = kYuy2;
  // The processor's multimedia routines where there are some.
  const bool fast = (cpucaps::Caps() & cpucaps::kSSE2) != 0;
  if (src == kYV12 && dst == kYUY2) {
    m_route = kOwn; m_routine = fast ? sse2::Yv12ToYuy2() : &Yv12ToYuy2;
  } else if (src == kYV12 && dst == kYV12) {
    m_route = kPlanar; m_routine = &Yv12Copy;
  } else if (src == kYV12 && (dst == kUYVY || dst == kYVYU) && PackedOf(dst, &packed)) {
    m_route = kPlanar; m_routine = fast ? sse2::Yv12ToPackedYuv(packed) : Yv12ToPackedYuv(packed);
  } else if (src == kYV12 && RgbFormatOf(dst, &rgb)) {
    m_route = kPlanar;
    if (avx2::Yv12ToRgb(rgb))
      m_routine = avx2::Yv12ToRgb(rgb);
    else
      m_routine = rgb == kRgb24 && ssse3::Yv12ToRgb24() ? ssse3::Yv12ToRgb24() : fast ? sse2::Yv12ToRgb(rgb) : Yv12ToRgb(rgb);
  } else if (src == kYUY2 && dst == kYV12) {
    m_route = kOwn; m_routine = fast ? sse2::PackedYuvToYv12(kYuy2) : &Yuy2ToYv12;
  } else if ((src == kYUY2 || src == kUYVY) && (dst == kRGB32 || dst == kRGB24)) {
    PackedOf(src, &packed);
    RgbFormatOf(dst, &rgb);
    m_route = kOwn; m_routine = fast ? sse2::PackedYuvToRgb(packed, rgb) : PackedYuvToRgb(packed, rgb);
  } else if ((src == kRGB32 || src == kRGB24) && dst == kYUY2) {
    RgbFormatOf(src, &rgb);
    m_route = kOwn; m_routine = fast ? sse2::RgbToYuy2(rgb) : RgbToYuy2(rgb);
  } else if ((src == kUYVY || src == kYVYU) && dst == kYV12) {
    PackedOf(src, &packed);
    m_route = kPlanar; m_routine = fast ? sse2::PackedYuvToYv12(packed) : PackedYuvToYv12(packed);
  } else if (RgbFormatOf(src, &rgb) && dst == kYV12) {
    m_route = kPlanar;
    m_routine = fast && (rgb == kRgb24 || rgb == kRgb32) ? sse2::RgbToYv12(rgb) : RgbToYv12(rgb);
  } else {
    std::unique_ptr<CSwsRoute> sws(new CSwsRoute);
    if (m_width > 0 && m_height > 0 && sws->Setup(m_width, m_height, src, dst)) {
      m_sws = std::move(sws);
      m_route = kSws;
    }
    return m_route != kNone;
  }
  return m_routine != nullptr;
}

int CColorConverter::Convert(uint32_t srcCode, uint8_t* const srcPlanes[4], const int srcStrides[4],
                             uint32_t dstCode, uint8_t* const dstPlanes[4], const int dstStrides[4]) {
  if (dstCode == 0 || m_width <= 0 || m_height <= 0) return 0;
  if (!DescribeColorSpace(srcCode & kSpaceMask) || !DescribeColorSpace(dstCode & kSpaceMask)) return 0;
  uint8_t* sp[4];
  uint8_t* dp[4];
  int ss[4], ds[4];
  for (int i = 0; i < 4; ++i) {
    sp[i] = srcPlanes[i]; ss[i] = srcStrides[i];
    dp[i] = dstPlanes[i]; ds[i] = dstStrides[i];
  }
  uint32_t src = NormalisePlanes(srcCode, m_height, sp, ss) & ~kFlagInterlaced;
  uint32_t dst = NormalisePlanes(dstCode, m_height, dp, ds) & ~kFlagInterlaced;
  if (src != m_lastSrc || dst != m_lastDst) {
    m_lastSrc = src;
    m_lastDst = dst;
    ChooseRoute(src, dst);
  }
  int planesIn = DescribeColorSpace(src)->planes, planesOut = DescribeColorSpace(dst)->planes;
  for (int i = 0; i < planesIn; ++i) if (!sp[i]) return 0;
  for (int i = 0; i < planesOut; ++i) if (!dp[i]) return 0;

  ConvertJob job;
  for (int i = 0; i < 3; ++i) {
    job.src[i] = sp[i]; job.srcStride[i] = ss[i];
    job.dst[i] = dp[i]; job.dstStride[i] = ds[i];
  }
  job.width = m_width;
  job.height = m_height;
  if (m_route == kSws) return ConvertThroughLibrary(job) ? m_height : 0;
  if (!m_routine) return 0;
  m_routine(job);
  return m_height;
}

namespace {

// Bytes and rows of one plane the caller holds (chroma sides rounded down).
void PlaneShape(const ColorSpaceInfo* info, int plane, int width, int height, int* bytes, int* rows) {
  if (info->planes == 1) {
    *bytes = info->bytesPerPixel * width;
    *rows = height;
  } else {
    *bytes = width >> info->xShift[plane];
    *rows = height >> info->yShift[plane];
  }
}

// Room for a padded row: whole groups of the library and slack after them.
int PaddedStride(int bytes) { return ((bytes + 63) & ~63) + 64; }

}  // namespace

// libswscale reads and writes rows in whole groups of pixels (and whole
// pairs of packed YUV), and its processor routines read past a row's end at
// every width (24-bit rows of 32 pixels, say): a caller's frame may end at
// the edge of its memory, so the library always works on padded copies.
bool CColorConverter::ConvertThroughLibrary(const ConvertJob& job) {
  const ColorSpaceInfo* in = DescribeColorSpace(m_lastSrc);
  const ColorSpaceInfo* out = DescribeColorSpace(m_lastDst);
  const bool packedIn = (m_lastSrc & kPackedYuvMask) != 0;
  // Each plane in room of its own, with rows and columns to spare: the
  // library counts chroma sides rounded up and works in whole groups.
  int inBytes[3] = {0, 0, 0}, inRows[3] = {0, 0, 0}, outBytes[3] = {0, 0, 0}, outRows[3] = {0, 0, 0};
  int ss[3] = {0, 0, 0}, ds[3] = {0, 0, 0};
  size_t inAt[3] = {0, 0, 0}, outAt[3] = {0, 0, 0}, inTotal = 0, outTotal = 0;
  for (int i = 0; i < in->planes; ++i) {
    PlaneShape(in, i, job.width, job.height, &inBytes[i], &inRows[i]);
    ss[i] = PaddedStride(inBytes[i]);
    inAt[i] = inTotal;
    inTotal += static_cast<size_t>(ss[i]) * (inRows[i] + 2);
  }
  for (int i = 0; i < out->planes; ++i) {
    PlaneShape(out, i, job.width, job.height, &outBytes[i], &outRows[i]);
    ds[i] = PaddedStride(outBytes[i]);
    outAt[i] = outTotal;
    outTotal += static_cast<size_t>(ds[i]) * (outRows[i] + 2);
  }
  m_padSrc.assign(inTotal, 0);
  m_padDst.assign(outTotal, 0);
  const uint8_t* s[3] = {nullptr, nullptr, nullptr};
  uint8_t* d[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < in->planes; ++i) {
    uint8_t* plane = &m_padSrc[inAt[i]];
    for (int y = 0; y < inRows[i] + 2; ++y) {
      uint8_t* row = plane + static_cast<size_t>(y) * ss[i];
      // Rows past the last repeat it, as do the columns after the last
      // pixel (for packed YUV the missing half of the last pair repeats the
      // previous pair's, so the last pair's chroma stays that of the last
      // pixel).
      const int from = y < inRows[i] ? y : inRows[i] - 1;
      if (from < 0 || inBytes[i] <= 0) break;
      memcpy(row, job.src[i] + static_cast<ptrdiff_t>(from) * job.srcStride[i], inBytes[i]);
      const int unit = in->planes == 1 ? (packedIn ? 4 : in->bytesPerPixel) : 1;
      if (inBytes[i] < unit) continue;
      for (int x = inBytes[i]; x + unit <= inBytes[i] + 8; x += unit) {
        if (packedIn) {
          row[x] = row[x - 4];
          row[x + 1] = row[x - 3];
        } else {
          memcpy(row + x, row + inBytes[i] - unit, unit);
        }
      }
    }
    s[i] = plane;
  }
  for (int i = 0; i < out->planes; ++i) d[i] = &m_padDst[outAt[i]];
  if (!m_sws->Convert(s, ss, d, ds)) return false;
  for (int i = 0; i < out->planes; ++i)
    for (int y = 0; y < outRows[i]; ++y)
      memcpy(job.dst[i] + static_cast<ptrdiff_t>(y) * job.dstStride[i], d[i] + static_cast<size_t>(y) * ds[i],
             outBytes[i]);
  return true;
}
