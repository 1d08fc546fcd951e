// A debugging aid: stores a raw image as a BMP file "<prefix>_bmp_<n>.bmp",
// n counting up from 0 per process: a 14-byte file header ("BM", the file's
// size, the pixel data at offset 54), a 40-byte information header (the
// width, the height as given, 1 plane, the bits, no compression, the
// pixels' size) and the pixels as they are (rows padded to 4 bytes). Nothing
// in the system calls it; a developer calls it to look at a frame. Portable.
#pragma once

#include <string>

// The file's path, empty when the image is not sound (no pixels, a width
// not above 0, a height of 0, bits other than 8, 16, 24 or 32) or the file
// could not be written (a number is spent either way).
std::string WriteRawBitmap(const char* prefix, const void* pixels, int width, int height, int bits);
