// Reading the 24-bit BMP pictures of the image overlays, with every size in
// the file checked against what is really there. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/DibHeader.h"

struct tagBmpOverlayImage {
  DIBHEADER header;             // the file's info header
  std::vector<uint8_t> pixels;  // rows bottom-up, 3 bytes per pixel, rows padded to 4 bytes
  std::vector<uint8_t> mask;    // width x height, bottom row first; 0 where the pixel is pure black
};

// Largest picture accepted: its pixels in the overlay's buffer at 4 bytes
// per pixel, the widest frame format.
const size_t kOverlayImageBytes = 102400;

// Parses a whole file. False for anything but an uncompressed 24-bit
// picture of positive width and height whose pixel data is all there and
// whose converted size fits the overlay buffer.
bool ParseBmpOverlay(const uint8_t* file, size_t length, tagBmpOverlayImage* out);
// Reads and parses the file at path (text in the system's code page).
bool LoadBmpOverlay(const char* path, tagBmpOverlayImage* out);
