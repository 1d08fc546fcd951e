// The test camera's picture: eight colour bars that move one bar width
// every 16 frames, a white marker square that moves a little every frame,
// and the frame number in large digits at the bottom. Written in the
// camera's output format. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testcam {

// The colour of a displayed pixel (x, y) of frame number frame, as R, G, B.
void PatternColour(int x, int y, int width, int height, uint32_t frame, uint8_t rgb[3]);

// Fills picture (size bytes) with frame number frame. compression is a
// FOURCC ("I420", "YV12", "YUY2", "UYVY") or 0 for RGB of bitCount 24 or 32
// (bottom-up rows). False when the format is unknown or size too small.
bool FillPattern(uint8_t* picture, size_t size, uint32_t compression, int bitCount, int width, int height,
                 uint32_t frame);

// Bytes of one picture in that format; 0 when unknown.
size_t PatternBytes(uint32_t compression, int bitCount, int width, int height);

}  // namespace testcam
