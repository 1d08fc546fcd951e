// Small YV12 and RGB32 frames for the filter tests.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/VideoPicture.h"

namespace filtertest {

// A YV12 frame as one block (Y, then U, then V, exact strides) and a
// read-only picture describing it, as the filter chain hands it over.
struct Yv12Frame {
  int w, h;
  std::vector<uint8_t> bytes;
  Yv12Frame(int width, int height, uint8_t y, uint8_t u, uint8_t v)
      : w(width), h(height), bytes(static_cast<size_t>(width) * height * 3 / 2) {
    std::fill(bytes.begin(), bytes.begin() + w * h, y);
    std::fill(bytes.begin() + w * h, bytes.begin() + w * h + (w / 2) * (h / 2), u);
    std::fill(bytes.begin() + w * h + (w / 2) * (h / 2), bytes.end(), v);
  }
  uint8_t& Y(int x, int y) { return bytes[y * w + x]; }
  uint8_t& U(int x, int y) { return bytes[w * h + y * (w / 2) + x]; }
  uint8_t& V(int x, int y) { return bytes[w * h + (w / 2) * (h / 2) + y * (w / 2) + x]; }
  CVideoPicture Picture() {
    uint8_t* planes[4] = {bytes.data(), bytes.data() + w * h, bytes.data() + w * h + (w / 2) * (h / 2), nullptr};
    int strides[4] = {w, w / 2, w / 2, 0};
    CVideoPicture p;
    p.SetPlanes(cspace::kYV12, planes, strides, tagPictureRect{0, 0, w, h}, true, 1, 1);
    return p;
  }
};

inline uint8_t At(const CVideoPicture& p, int plane, int x, int y) {
  return p.WorkPlane(plane)[static_cast<ptrdiff_t>(y) * p.strides[plane] + x];
}

}  // namespace filtertest
