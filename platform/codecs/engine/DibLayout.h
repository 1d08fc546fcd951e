// Picture layouts of the DIB headers the stand-ins are given (portable).
#pragma once

#include <cstdint>

#include "PictureIO.h"

namespace codecengine {

constexpr uint32_t Fourcc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | (uint32_t(uint8_t(d)) << 24);
}

// Layout of a DIB compression and bit count; false when not supported.
// 16-bit RGB is 5-6-5, as the video library reads it.
inline bool LayoutOfDib(uint32_t compression, int bits, PixelLayout* layout) {
  switch (compression) {
    case Fourcc('I', '4', '2', '0'): case Fourcc('I', 'Y', 'U', 'V'): *layout = PixelLayout::I420; return true;
    case Fourcc('Y', 'V', '1', '2'): *layout = PixelLayout::YV12; return true;
    case Fourcc('Y', 'U', 'Y', '2'): case Fourcc('Y', 'U', 'Y', 'V'): *layout = PixelLayout::YUY2; return true;
    case Fourcc('Y', 'V', 'Y', 'U'): *layout = PixelLayout::YVYU; return true;
    case Fourcc('U', 'Y', 'V', 'Y'): *layout = PixelLayout::UYVY; return true;
    case 0: case 3:
      if (bits == 32) { *layout = PixelLayout::RGB32; return true; }
      if (bits == 24) { *layout = PixelLayout::RGB24; return true; }
      if (bits == 16) { *layout = PixelLayout::RGB565; return true; }
      if (bits == 15) { *layout = PixelLayout::RGB555; return true; }
      return false;
    default: return false;
  }
}

// Row pitch of a packed picture: DIB rows (RGB) are padded to 4 bytes.
inline int PitchOf(PixelLayout layout, int width) {
  int bytes = BytesPerPixel(layout) * width;
  bool rgb = layout == PixelLayout::RGB32 || layout == PixelLayout::RGB24 || layout == PixelLayout::RGB565 ||
             layout == PixelLayout::RGB555;
  return rgb ? ((bytes + 3) & ~3) : bytes;
}

inline bool IsRgb(PixelLayout layout) { return layout >= PixelLayout::RGB32; }

// Bytes of one picture.
inline uint32_t PictureBytes(PixelLayout layout, int width, int height) {
  if (IsPlanar(layout)) return static_cast<uint32_t>(width * height + 2 * (width / 2) * (height / 2));
  return static_cast<uint32_t>(PitchOf(layout, width) * height);
}

}  // namespace codecengine
