// Fixed-point BT.601 arithmetic and pixel access shared by the kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ConvertKernels.h"

namespace convert {
namespace detail {

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

inline int LumaOf(int b, int g, int r) { return (3208 * b + 16519 * g + 8414 * r + 0x84000) >> 15; }

// Chroma of n pixels (n = 2 or 4, shift = 1 or 2) from their sums of one
// colour component and of luma.
inline uint8_t ChromaOf(int sumColour, int sumLuma, int n, int shift, int coefficient) {
  int scaled = (sumLuma - 16 * n) * 19077;
  int diff = ((sumColour << 14) - scaled) >> 14;
  int rounding = (0x808000 << (shift - 1));
  return Clamp255((diff * coefficient + rounding) >> (15 + shift));
}
const int kCoefU = 16244;
const int kCoefV = 20531;

// YUV to RGB with chroma differences du, dv already doubled (2 x (U - 128)).
struct Rgb { uint8_t b, g, r; };
inline Rgb RgbOf(int y, int du, int dv) {
  int l = 19077 * (y - 16) + 8192;
  return Rgb{Clamp255((l + 16525 * du) >> 14), Clamp255((l - 3209 * du - 6660 * dv) >> 14),
             Clamp255((l + 13075 * dv) >> 14)};
}

template <RgbFormat F> struct RgbPixel;
template <> struct RgbPixel<kRgb32> {
  static const int kBytes = 4;
  static void Read(const uint8_t* p, int& b, int& g, int& r) { b = p[0]; g = p[1]; r = p[2]; }
  static void Write(uint8_t* p, Rgb c) { p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = 255; }
};
template <> struct RgbPixel<kRgb24> {
  static const int kBytes = 3;
  static void Read(const uint8_t* p, int& b, int& g, int& r) { b = p[0]; g = p[1]; r = p[2]; }
  static void Write(uint8_t* p, Rgb c) { p[0] = c.b; p[1] = c.g; p[2] = c.r; }
};
template <> struct RgbPixel<kRgb16> {  // 5-6-5, little-endian
  static const int kBytes = 2;
  static void Read(const uint8_t* p, int& b, int& g, int& r) {
    int v = p[0] | (p[1] << 8);
    int r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
    r = (r5 << 3) | (r5 >> 2); g = (g6 << 2) | (g6 >> 4); b = (b5 << 3) | (b5 >> 2);
  }
  static void Write(uint8_t* p, Rgb c) {
    int v = ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
    p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8);
  }
};
template <> struct RgbPixel<kRgb15> {  // 5-5-5, little-endian
  static const int kBytes = 2;
  static void Read(const uint8_t* p, int& b, int& g, int& r) {
    int v = p[0] | (p[1] << 8);
    int r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
    r = (r5 << 3) | (r5 >> 2); g = (g5 << 3) | (g5 >> 2); b = (b5 << 3) | (b5 >> 2);
  }
  static void Write(uint8_t* p, Rgb c) {
    int v = ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
    p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8);
  }
};

// Byte positions inside one packed pixel pair.
template <PackedYuv L> struct PairLayout;
template <> struct PairLayout<kYuy2> { enum { Y0 = 0, U = 1, Y1 = 2, V = 3 }; };
template <> struct PairLayout<kUyvy> { enum { U = 0, Y0 = 1, V = 2, Y1 = 3 }; };
template <> struct PairLayout<kYvyu> { enum { Y0 = 0, V = 1, Y1 = 2, U = 3 }; };

// The pair's first chroma byte and whether it is U (for half pairs).
template <PackedYuv L> struct HalfPair {
  // Byte offsets of the luma and the chroma present in a half pair.
  static const int kLuma = PairLayout<L>::Y0 < 2 ? PairLayout<L>::Y0 : 0;
  static const int kChroma = 1 - kLuma;
  static const bool kChromaIsU = (PairLayout<L>::U == kChroma);
};

// The chroma rows the YV12 to YUY2 filter mixes for output row y: rows 0
// and 1 and the last two take their nearest chroma row alone (plain);
// every other row leans from its nearer row a towards the other row b.
struct tagChromaRows {
  const uint8_t* ua;
  const uint8_t* va;
  const uint8_t* ub;
  const uint8_t* vb;
  bool plain;
};
inline tagChromaRows ChromaRowsOf(const ConvertJob& job, int y) {
  const int ch = job.height >> 1;
  int near = y >> 1;
  if (near >= ch) near = ch - 1;
  int other = (y & 1) ? near + 1 : near - 1;
  tagChromaRows r;
  r.plain = y < 2 || y >= 2 * ch - 2 || other < 0 || other >= ch;
  r.ua = job.src[1] + static_cast<ptrdiff_t>(job.srcStride[1]) * near;
  r.va = job.src[2] + static_cast<ptrdiff_t>(job.srcStride[2]) * near;
  r.ub = r.plain ? r.ua : job.src[1] + static_cast<ptrdiff_t>(job.srcStride[1]) * other;
  r.vb = r.plain ? r.va : job.src[2] + static_cast<ptrdiff_t>(job.srcStride[2]) * other;
  return r;
}

}  // namespace detail
}  // namespace convert
