// A picture: up to four planes with strides, a colour-space code and a
// working rectangle; and the aligned buffers that filters keep pictures in.
// Portable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ColorSpace.h"

class CColorConverter;

struct tagPictureRect {
  int x, y, width, height;
  bool operator==(const tagPictureRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  bool operator!=(const tagPictureRect& o) const { return !(*this == o); }
};

class CVideoPicture {
 public:
  // Describes planes owned by someone else (or by this picture's user).
  void SetPlanes(uint32_t code, uint8_t* const planes[4], const int strides[4],
                 const tagPictureRect& rect, bool readOnly, int frameType, int fieldType);

  // Lays the picture out in *buffer (reused when at least *size bytes,
  // otherwise re-allocated, 256-byte aligned) for code, with the working
  // rectangle's size. Planar strides are the plane width rounded down to 16
  // plus 32 spare bytes, or exactly the plane width with exactStrides.
  // False when the allocation fails (the planes are then null).
  bool Allocate(uint32_t code, bool exactStrides, uint8_t** buffer, size_t* size);

  // Converts the working area into a buffer of the new code (laid out by
  // Allocate) with *converter, made on first need; the picture then
  // describes the new buffer. False when nothing could be converted.
  bool ConvertTo(uint32_t code, bool exactStrides, uint8_t** buffer, size_t* size,
                 CColorConverter** converter);

  void SetReadOnly(bool readOnly);
  void UpdateOffsets();

  // Plane pointer at the working rectangle.
  uint8_t* WorkPlane(int i) const { return planes[i] ? planes[i] + offsets[i] : nullptr; }

  uint32_t code = 0;
  const cspace::ColorSpaceInfo* info = nullptr;
  int frameType = 1;
  int fieldType = 1;
  tagPictureRect full = {0, 0, 0, 0};
  tagPictureRect work = {0, 0, 0, 0};
  uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
  bool readOnly[4] = {false, false, false, false};
  int strides[4] = {0, 0, 0, 0};
  ptrdiff_t offsets[4] = {0, 0, 0, 0};
};

// Normalises the planes of a code: derives contiguous planes, exchanges
// swapped chroma and turns flipped rows into a negative stride. Returns the
// code without those flags (the interlace flag is kept).
uint32_t NormalisePlanes(uint32_t code, int height, uint8_t* planes[4], int strides[4]);
