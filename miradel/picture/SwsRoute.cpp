#include "SwsRoute.h"

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "ColorSpace.h"

using namespace cspace;

int SwsFormatOf(uint32_t space) {
  switch (space & kSpaceMask) {
    case kYV12: return AV_PIX_FMT_YUV420P;
    case k422P: return AV_PIX_FMT_YUV422P;
    case k444P: return AV_PIX_FMT_YUV444P;
    case k411P: return AV_PIX_FMT_YUV411P;
    case k410P: return AV_PIX_FMT_YUV410P;
    case kYUY2: return AV_PIX_FMT_YUYV422;
    case kUYVY: return AV_PIX_FMT_UYVY422;
    case kYVYU: return AV_PIX_FMT_YVYU422;
    // RGB32 of a DIB is B, G, R, X in memory; RGB24 B, G, R; the 16-bit
    // formats are little-endian words.
    case kRGB32: case kABGR: case kRGBA: return AV_PIX_FMT_BGRA;
    case kRGB24: return AV_PIX_FMT_BGR24;
    case kRGB16: return AV_PIX_FMT_RGB565LE;
    case kRGB15: return AV_PIX_FMT_RGB555LE;
    case kBGR32: return AV_PIX_FMT_RGBA;
    case kBGR24: return AV_PIX_FMT_RGB24;
    case kBGR16: return AV_PIX_FMT_BGR565LE;
    case kBGR15: return AV_PIX_FMT_BGR555LE;
    default: return -1;
  }
}

CSwsRoute::~CSwsRoute() { sws_freeContext(m_context); }

bool CSwsRoute::Setup(int width, int height, uint32_t srcSpace, uint32_t dstSpace) {
  sws_freeContext(m_context);
  m_context = nullptr;
  int from = SwsFormatOf(srcSpace), to = SwsFormatOf(dstSpace);
  if (from < 0 || to < 0 || width <= 0 || height <= 0) return false;
  // The library reports what it cannot do exactly on its log; the library
  // reports failures only as results.
  av_log_set_level(AV_LOG_ERROR);
  // Point sampling; the library picks its processor routines itself.
  m_context = sws_getContext(width, height, static_cast<AVPixelFormat>(from), width, height,
                             static_cast<AVPixelFormat>(to), SWS_POINT, nullptr, nullptr, nullptr);
  m_height = height;
  return m_context != nullptr;
}

bool CSwsRoute::Convert(const uint8_t* const src[3], const int srcStride[3], uint8_t* const dst[3],
                        const int dstStride[3]) {
  if (!m_context) return false;
  const uint8_t* s[4] = {src[0], src[1], src[2], nullptr};
  int ss[4] = {srcStride[0], srcStride[1], srcStride[2], 0};
  uint8_t* d[4] = {dst[0], dst[1], dst[2], nullptr};
  int ds[4] = {dstStride[0], dstStride[1], dstStride[2], 0};
  return sws_scale(m_context, s, ss, 0, m_height, d, ds) > 0;
}
