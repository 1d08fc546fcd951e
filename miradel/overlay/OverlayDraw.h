// Drawing routines of the overlays, one per frame format: a mask of one
// byte per overlay pixel (1 = replace the frame pixel) with a fixed text
// colour, or with the pixels of an image already in the frame's format.
// Portable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/DibHeader.h"

namespace overlay {

enum FrameKind { kNoKind, kYuy2Kind, kUyvyKind, kRgb16Kind, kRgb24Kind, kRgb32Kind };

// The routine for a frame format; kNoKind leaves such frames untouched.
FrameKind KindOf(const DIBHEADER& frame);
int BytesPerPixel(FrameKind kind);

struct tagMask {
  const uint8_t* bits;  // w x h bytes
  int width, height;
  bool bottomUp;        // row 0 of the mask is the overlay's bottom row
};

// Text: overlay row k on displayed row y + k, in the kind's text colour.
void DrawText(FrameKind kind, const DIBHEADER& frame, uint8_t* pixels, size_t length,
              const tagMask& mask, int x, int y);
// Image: the image's top row on displayed row y + 1; image rows are read
// top-down for YUV frames and bottom-up for RGB frames.
void DrawImage(FrameKind kind, const DIBHEADER& frame, uint8_t* pixels, size_t length,
               const tagMask& mask, const uint8_t* image, int imageStride, int x, int y);

}  // namespace overlay
