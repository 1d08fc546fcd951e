// Builds 24-bit BMP files for the overlay tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "TestOutput.h"

namespace bmptest {

struct Bgr { uint8_t b, g, r; };

// A bottom-up 24-bit BMP; pixel(x, y) is asked with y counted from the top.
inline std::vector<uint8_t> MakeBmp(int w, int h, const std::function<Bgr(int x, int y)>& pixel) {
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t size = 54 + stride * h;
  std::vector<uint8_t> f(size, 0);
  auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i)); };
  f[0] = 'B'; f[1] = 'M';
  put32(2, size); put32(10, 54); put32(14, 40); put32(18, static_cast<uint32_t>(w)); put32(22, static_cast<uint32_t>(h));
  f[26] = 1; f[28] = 24;
  put32(34, static_cast<uint32_t>(stride * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Bgr c = pixel(x, h - 1 - y);
      uint8_t* p = &f[54 + y * stride + 3 * x];
      p[0] = c.b; p[1] = c.g; p[2] = c.r;
    }
  return f;
}

// Writes the bytes to a file in the test output folder; returns its path
// (empty, with a test failure, when there is no such folder).
inline std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = testoutput::Path(name);
  if (path.empty()) return path;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    ADD_FAILURE() << "cannot write " << path;
    return std::string();
  }
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return path;
}

}  // namespace bmptest
