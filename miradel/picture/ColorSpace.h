// Colour-space codes, their descriptors, the code of a DIB header and the
// preference rule for choosing a colour space another routine accepts.
// Portable.
#pragma once

#include <cstdint>

#include "DibHeader.h"

namespace cspace {

// Colour-space bits (the low 21 bits hold exactly one).
enum : uint32_t {
  kYV12 = 0x1, k422P = 0x2, k444P = 0x4, k411P = 0x8, k410P = 0x10,
  kYUY2 = 0x20, kUYVY = 0x40, kYVYU = 0x80,
  kABGR = 0x100, kRGBA = 0x200, kBGR32 = 0x400, kBGR24 = 0x800, kBGR15 = 0x1000, kBGR16 = 0x2000,
  kRGB32 = 0x4000, kRGB24 = 0x8000, kRGB15 = 0x10000, kRGB16 = 0x20000,
  kPal8 = 0x40000, kCljr = 0x80000,
  kSpaceMask = 0x1FFFFF,
  kPlanarMask = kYV12 | k422P | k444P | k411P | k410P,
  kRgbMask = 0x3FF00,  // ABGR .. RGB16
};

// Flags in the upper bits of a code.
enum : uint32_t {
  kFlagFlip = 0x80000000u,        // rows stored bottom-up
  kFlagInterlaced = 0x40000000u,  // field-wise routines (never set here)
  kFlagContiguous = 0x20000000u,  // planes follow plane 0 in memory
  kFlagSwapChroma = 0x10000000u,  // planes 1 and 2 exchanged
  kFlagMask = 0xF0000000u,
};

struct ColorSpaceInfo {
  const char* name;
  int bytesPerPixel;
  int bitsPerPixel;
  int planes;
  int xShift[3];
  int yShift[3];
  uint32_t fourcc;  // 0 when the space has none
};

// Descriptor of a code (by its colour-space bit), or null for no single bit.
const ColorSpaceInfo* DescribeColorSpace(uint32_t code);

// Code and strides of a DIB header; false for what the library does not know.
bool ColorSpaceFromHeader(const DIBHEADER& header, uint32_t* code, int strides[4]);

// The current space when accepted, else the first accepted space of its
// preference list, keeping the current code's flags; 0 when none.
uint32_t PreferredColorSpace(uint32_t current, uint32_t accepted);

inline uint32_t SpaceOf(uint32_t code) { return code & kSpaceMask; }
inline bool IsPlanar(uint32_t code) { return (code & kPlanarMask) != 0; }

}  // namespace cspace
