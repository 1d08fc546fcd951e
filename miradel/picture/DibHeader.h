// The 40-byte DIB header (same layout as the Windows BITMAPINFOHEADER) and
// the 52-byte picture format (header plus three colour masks), so the
// portable picture code can describe frames without <windows.h>.
#pragma once

#include <cstdint>

struct DIBHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(DIBHEADER) == 40, "BITMAPINFOHEADER layout");

struct VIDEOFORMAT {
  DIBHEADER header;
  uint32_t masks[3];  // red, green, blue (16-bit bit-field formats)
};
static_assert(sizeof(VIDEOFORMAT) == 52, "header and three masks");

const uint32_t kBiRgb = 0;
const uint32_t kBiBitfields = 3;

// A four-character code in memory order ("YUY2" reads Y, U, Y, 2).
constexpr uint32_t MakeFourcc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Image size of a DIB: the header's own value, or the geometry's when it is 0.
inline uint32_t DibImageSize(const DIBHEADER& h) {
  if (h.biSizeImage) return h.biSizeImage;
  int64_t w = h.biWidth, rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  if (h.biCompression == kBiRgb || h.biCompression == kBiBitfields)
    return static_cast<uint32_t>(((w * h.biBitCount + 31) / 32) * 4 * rows);
  return static_cast<uint32_t>(w * rows * h.biBitCount / 8);
}
