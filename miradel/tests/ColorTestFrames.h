// Test frames in every colour space of the system, filled from a picture
// given in YUV, and a double-precision ITU-R BT.601 (studio range)
// reference that reads any frame back as per-pixel Y, U, V.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picture/ColorSpace.h"

namespace colortest {

struct Yuv { double y, u, v; };
struct Rgb { double r, g, b; };

inline Yuv RefYuv(Rgb c) {
  double yf = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
  return Yuv{16 + yf * 219 / 255, 128 + (c.b - yf) * 0.5 / 0.886 * 224 / 255,
             128 + (c.r - yf) * 0.5 / 0.701 * 224 / 255};
}

inline Rgb RefRgb(Yuv c) {
  double yf = (c.y - 16) * 255 / 219, cb = (c.u - 128) * 255 / 224, cr = (c.v - 128) * 255 / 224;
  return Rgb{yf + 1.402 * cr, yf - 0.344136 * cb - 0.714136 * cr, yf + 1.772 * cb};
}

inline int Round8(double v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v + 0.5)); }

// The spaces whose frames the system uses.
const uint32_t kSpaces[] = {cspace::kYV12, cspace::kYUY2, cspace::kUYVY, cspace::kYVYU,
                            cspace::kRGB15, cspace::kRGB16, cspace::kRGB24, cspace::kRGB32};

inline bool IsLowDepth(uint32_t s) { return s == cspace::kRGB15 || s == cspace::kRGB16; }

struct Frame {
  uint32_t space = 0;
  int w = 0, h = 0;
  std::vector<uint8_t> data;  // exactly the frame's bytes, so overruns show
  uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
  int strides[4] = {0, 0, 0, 0};

  Frame() = default;
  Frame(Frame&&) = default;  // the planes stay in the moved block
  Frame& operator=(Frame&&) = default;
  Frame(const Frame&) = delete;
};

Frame MakeFrame(uint32_t space, int w, int h);
// Fills the frame from a picture: planar chroma from each block's top-left
// pixel, packed chroma from each pair's first pixel, RGB through RefRgb.
void Fill(Frame& f, const std::function<Yuv(int x, int y)>& picture);
// Per-pixel YUV as the frame holds it (chroma of its pair or block).
Yuv PixelYuv(const Frame& f, int x, int y);
std::string SpaceName(uint32_t space);

}  // namespace colortest
