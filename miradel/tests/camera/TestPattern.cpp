/*
 * Paints a moving test picture and writes it into a frame buffer in one of several formats.
 * PatternColour decides the RGB colour of any pixel from its position and the frame number: a row
 * of scrolling bars, a white square that slides across, and the frame number drawn in a strip
 * along the bottom. PatternBytes gives the buffer size a format needs, and FillPattern checks the
 * buffer against it and then converts each pixel's colour into that format. Both return zero or
 * false for sizes or formats they do not handle.
 */
#include "TestPattern.h"

#include <cstring>

namespace testcam {
namespace {

const uint8_t kBars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                             {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};

// Digits 0-9 in a 3 x 5 grid, one row per 3 bits (top row first).
const uint16_t kDigits[10] = {0x7B6F, 0x2492, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

constexpr uint32_t Fourcc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
         (uint32_t(uint8_t(d)) << 24);
}

// Clamps the result of the fixed-point conversions below into one byte.
uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Fixed-point conversion scaled by 256, with +128 to round. For example, white (255, 255, 255)
// gives Y = ((220 × 255 + 128) >> 8) + 16 = 235, and U = V = (128 >> 8) + 128 = 128.
void ToYuv(const uint8_t rgb[3], uint8_t* y, uint8_t* u, uint8_t* v) {
  const int r = rgb[0], g = rgb[1], b = rgb[2];
  *y = Clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
  *u = Clamp(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
  *v = Clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

}  // namespace

void PatternColour(int x, int y, int width, int height, uint32_t frame, uint8_t rgb[3]) {
  // The bottom fifth holds the number; with height 480 it starts at row 384.
  const int stripTop = height * 4 / 5;
  if (y >= stripTop) {
    // The frame number, right-aligned in 6 digits of 3 x 5 cells.
    const int cell = (height - stripTop) / 7 > 0 ? (height - stripTop) / 7 : 1;
    const int row = (y - stripTop - cell) / cell, col = x / cell;
    const int digitIndex = col / 4, inDigit = col % 4;
    bool on = false;
    // The first test is needed because integer division truncates toward zero: rows inside the top
    // margin would otherwise come out as row 0.
    if (y - stripTop >= cell && row < 5 && digitIndex < 6 && inDigit < 3) {
      uint32_t value = frame;
      // Digit 5 is the units digit. For frame 1234, digit 2 is divided three times, giving 1, and
      // the six digits read 001234.
      for (int d = 5; d > digitIndex; --d) value /= 10;
      // The top-left cell is bit 14, and bits run along each row. Each digit is 4 cells wide, with
      // the fourth column left dark as a gap.
      on = (kDigits[value % 10] >> (14 - (row * 3 + inDigit))) & 1;
    }
    memset(rgb, on ? 235 : 16, 3);
    return;
  }
  // The marker: a white square moving left to right, one row of bars down.
  const int marker = height / 10 > 2 ? height / 10 : 2;
  // The square moves 3 pixels per frame and wraps. For width 640 and height 480, the marker is 48
  // pixels and the position is frame × 3 mod 592, so frame 200 is at x = 8.
  const int mx = static_cast<int>((frame * 3) % static_cast<uint32_t>(width > marker ? width - marker : 1));
  if (x >= mx && x < mx + marker && y >= marker && y < 2 * marker) {
    memset(rgb, 255, 3);
    return;
  }
  const int barWidth = width / 8 > 0 ? width / 8 : 1;
  // The bars rotate by one every 16 frames. For width 640, x = 100 falls in bar 1; at frame 40 the
  // shift is 2, so entry 3 is used.
  const int shift = static_cast<int>((frame / 16) % 8);
  memcpy(rgb, kBars[(x / barWidth + shift) % 8], 3);
}

size_t PatternBytes(uint32_t compression, int bitCount, int width, int height) {
  // Odd sizes are refused for every format, RGB included, because chroma is shared between pixel
  // pairs.
  if (width <= 0 || height <= 0 || (width & 1) || (height & 1)) return 0;
  const size_t pixels = static_cast<size_t>(width) * height;
  if (compression == Fourcc('I', '4', '2', '0') || compression == Fourcc('Y', 'V', '1', '2') ||
      compression == Fourcc('I', 'Y', 'U', 'V'))
    return pixels * 3 / 2;
  if (compression == Fourcc('Y', 'U', 'Y', '2') || compression == Fourcc('U', 'Y', 'V', 'Y')) return pixels * 2;
  if (compression == 0 && (bitCount == 24 || bitCount == 32))
    return ((static_cast<size_t>(width) * bitCount / 8 + 3) & ~size_t(3)) * height;
  return 0;
}

bool FillPattern(uint8_t* picture, size_t size, uint32_t compression, int bitCount, int width, int height,
                 uint32_t frame) {
  const size_t bytes = PatternBytes(compression, bitCount, width, height);
  if (!picture || bytes == 0 || size < bytes) return false;
  uint8_t rgb[3];
  if (compression == 0) {
    const size_t stride = (static_cast<size_t>(width) * bitCount / 8 + 3) & ~size_t(3);
    const int step = bitCount / 8;
    for (int y = 0; y < height; ++y) {
      // RGB is stored bottom-up, so picture row y = 0 is written last. Bytes go in blue, green,
      // red order, and the fourth byte of 32-bit pixels is zero.
      uint8_t* row = picture + stride * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        PatternColour(x, y, width, height, frame, rgb);
        row[x * step] = rgb[2];
        row[x * step + 1] = rgb[1];
        row[x * step + 2] = rgb[0];
        if (step == 4) row[x * step + 3] = 0;
      }
    }
    return true;
  }
  const bool packed = compression == Fourcc('Y', 'U', 'Y', '2') || compression == Fourcc('U', 'Y', 'V', 'Y');
  if (packed) {
    const bool uyvy = compression == Fourcc('U', 'Y', 'V', 'Y');
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; x += 2) {
        uint8_t y0, y1, u0, v0, u1, v1;
        PatternColour(x, y, width, height, frame, rgb);
        ToYuv(rgb, &y0, &u0, &v0);
        PatternColour(x + 1, y, width, height, frame, rgb);
        ToYuv(rgb, &y1, &u1, &v1);
        uint8_t* p = picture + (static_cast<size_t>(y) * width + x) * 2;
        // Each pixel pair shares the average of its two chroma values. Four bytes hold two pixels,
        // in U Y0 V Y1 order or in Y0 U Y1 V order.
        const uint8_t u = static_cast<uint8_t>((u0 + u1) / 2), v = static_cast<uint8_t>((v0 + v1) / 2);
        if (uyvy) {
          p[0] = u; p[1] = y0; p[2] = v; p[3] = y1;
        } else {
          p[0] = y0; p[1] = u; p[2] = y1; p[3] = v;
        }
      }
    return true;
  }
  // Planar 4:2:0: Y, then U and V (I420, IYUV) or V and U (YV12).
  const size_t pixels = static_cast<size_t>(width) * height;
  uint8_t* planeY = picture;
  uint8_t* planeU = picture + pixels;
  // Each chroma plane is a quarter of the luma plane. At 640 × 480, U starts at byte 307200 and V
  // at byte 384000.
  uint8_t* planeV = picture + pixels + pixels / 4;
  if (compression == Fourcc('Y', 'V', '1', '2')) {
    uint8_t* t = planeU;
    planeU = planeV;
    planeV = t;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t yy, u, v;
      PatternColour(x, y, width, height, frame, rgb);
      ToYuv(rgb, &yy, &u, &v);
      planeY[static_cast<size_t>(y) * width + x] = yy;
      // Chroma is taken from the top-left pixel of each 2 × 2 block, not averaged.
      if (!(x & 1) && !(y & 1)) {
        const size_t c = static_cast<size_t>(y / 2) * (width / 2) + x / 2;
        planeU[c] = u;
        planeV[c] = v;
      }
    }
  return true;
}

}  // namespace testcam
