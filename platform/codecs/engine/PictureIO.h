// Conversions between the picture formats the codec stand-ins take and
// give and the codec's own I420 planes. Portable (libswscale).
#pragma once

#include <cstdint>

namespace codecengine {

enum class PixelLayout { I420, YV12, YUY2, YVYU, UYVY, RGB32, RGB24, RGB565, RGB555 };

bool IsPlanar(PixelLayout layout);
int BytesPerPixel(PixelLayout layout);  // packed layouts; 0 for planar

// Reads a picture into I420 planes (strides width and width / 2). Packed
// rows are pitch bytes apart; with rowsBottomUp the first row in memory is
// the picture's bottom row. Planar pictures are read as one block.
bool ImportPicture(PixelLayout layout, const uint8_t* src, int pitch, int width, int height, bool rowsBottomUp,
                   uint8_t* y, uint8_t* u, uint8_t* v);

// Writes I420 planes as a picture: packed rows pitch bytes apart from dst
// (a negative pitch writes rows upwards); planar layouts as one block at
// dst, rows upside down when flip is set.
bool ExportPicture(const uint8_t* y, int yStride, const uint8_t* u, const uint8_t* v, int uvStride, int width,
                   int height, PixelLayout layout, uint8_t* dst, int pitch, bool flip);

}  // namespace codecengine
