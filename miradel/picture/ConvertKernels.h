// Colour-space conversion kernels between the frame formats of the system:
// planar YV12 and the packed YUV and RGB formats. All use ITU-R BT.601 with
// studio range in fixed point (Y 16-235, chroma 16-240 around 128):
//   Y = (3208 B + 16519 G + 8414 R + 0x84000) >> 15
//   chroma from the scaled luma: 16244 (U) and 20531 (V) in 1/32768,
//   back to RGB with 19077, 13075, 3209, 6660 and 16525 in 1/16384.
// Planar chroma has width >> 1 samples per row and height >> 1 rows; the
// last column of an odd width shares the chroma of its left neighbour. A
// packed YUV row of odd width ends with half a pixel pair (luma and the
// pair's first chroma byte). Portable.
#pragma once

#include <cstdint>

namespace convert {

// Planes and strides of one conversion; packed formats use index 0 only.
struct ConvertJob {
  const uint8_t* src[3];
  int srcStride[3];
  uint8_t* dst[3];
  int dstStride[3];
  int width;
  int height;
};

typedef void (*ConvertFn)(const ConvertJob& job);

enum RgbFormat { kRgb15, kRgb16, kRgb24, kRgb32 };
enum PackedYuv { kYuy2, kUyvy, kYvyu };

// Own routines.
ConvertFn RgbToYuy2(RgbFormat from);           // RGB24, RGB32 only
ConvertFn PackedYuvToRgb(PackedYuv from, RgbFormat to);  // YUY2, UYVY to RGB24, RGB32
void Yuy2ToYv12(const ConvertJob& job);
void Yv12ToYuy2(const ConvertJob& job);

// Planar routines (the family that works from and to YV12).
ConvertFn Yv12ToRgb(RgbFormat to);
ConvertFn RgbToYv12(RgbFormat from);
ConvertFn Yv12ToPackedYuv(PackedYuv to);    // nearest chroma row
ConvertFn PackedYuvToYv12(PackedYuv from);  // chroma averaged over two rows
void Yv12Copy(const ConvertJob& job);

}  // namespace convert
