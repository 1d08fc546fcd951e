#include "ColorConverter.h"

#include <cstring>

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
  m_swsPadded = false;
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
    // libswscale reads and writes whole pixel pairs of packed YUV, so an
    // odd width goes through padded copies that have room for the last pair.
    m_swsPadded = (m_width & 1) && ((src | dst) & kPackedYuvMask);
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

bool CColorConverter::ConvertThroughLibrary(const ConvertJob& job) {
  if (!m_swsPadded) return m_sws->Convert(job.src, job.srcStride, job.dst, job.dstStride);
  // Only packed (one-plane) spaces take this path.
  const int inBytes = DescribeColorSpace(m_lastSrc)->bytesPerPixel * job.width;
  const int outBytes = DescribeColorSpace(m_lastDst)->bytesPerPixel * job.width;
  const int inStride = inBytes + 4, outStride = outBytes + 4;
  m_padSrc.assign(static_cast<size_t>(inStride) * job.height, 0);
  m_padDst.assign(static_cast<size_t>(outStride) * job.height, 0);
  const int pixelBytes = DescribeColorSpace(m_lastSrc)->bytesPerPixel;
  const bool packedIn = (m_lastSrc & kPackedYuvMask) != 0;
  for (int y = 0; y < job.height; ++y) {
    uint8_t* row = &m_padSrc[static_cast<size_t>(y) * inStride];
    memcpy(row, job.src[0] + static_cast<ptrdiff_t>(y) * job.srcStride[0], inBytes);
    // The pixel after the last repeats it (for packed YUV the missing half
    // of the last pair repeats the previous pair's), so the last pair's
    // chroma stays that of the last pixel.
    if (packedIn && inBytes >= 4) {
      row[inBytes] = row[inBytes - 4];
      row[inBytes + 1] = row[inBytes - 3];
    } else if (!packedIn) {
      memcpy(row + inBytes, row + inBytes - pixelBytes, pixelBytes);
    }
  }
  const uint8_t* s[3] = {m_padSrc.data(), nullptr, nullptr};
  uint8_t* d[3] = {m_padDst.data(), nullptr, nullptr};
  int ss[3] = {inStride, 0, 0}, ds[3] = {outStride, 0, 0};
  if (!m_sws->Convert(s, ss, d, ds)) return false;
  for (int y = 0; y < job.height; ++y)
    memcpy(job.dst[0] + static_cast<ptrdiff_t>(y) * job.dstStride[0],
           &m_padDst[static_cast<size_t>(y) * outStride], outBytes);
  return true;
}
