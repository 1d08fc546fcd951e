// Conversions between the pixel formats video frames come in: 32 bits
// (B, G, R, unused), 24 bits (B, G, R), 16 bits 5-6-5 and 15 bits 5-5-5
// (blue in the low bits, red in the high ones). Rows are padded to a
// multiple of 4 bytes; heights are row counts (the orientation is kept).
// Portable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixelconv {

// Bytes of one padded row; bits 15 and 16 take two bytes a pixel.
size_t Stride(int width, int bits);

// Scales from sw x sh to dw x dh (bilinear) and converts from sbits to
// dbits (each 15, 16, 24 or 32); false for a null pointer, a size not above
// 0 or other bits.
bool ConvertScaled(const uint8_t* source, int sw, int sh, int sbits, uint8_t* dest, int dw, int dh, int dbits);

// Rows top .. top + rows - 1, counted from the picture's top, of a
// bottom-up image, as a bottom-up image of those rows; false when the band
// does not lie inside the image.
bool CopyBand(const uint8_t* source, int width, int height, int bits, int top, int rows, uint8_t* dest);

// 16-bit pictures rewritten in place: 5-6-5 to 5-5-5 and back.
void Convert565To555(uint8_t* pixels, int width, int height);
void Convert555To565(uint8_t* pixels, int width, int height);

void Convert32To24(const uint8_t* source, uint8_t* dest, int width, int height);
void Convert24To32(const uint8_t* source, uint8_t* dest, int width, int height);
void Convert24To565(const uint8_t* source, uint8_t* dest, int width, int height);
void Convert24To555(const uint8_t* source, uint8_t* dest, int width, int height);
void Convert565To24(const uint8_t* source, uint8_t* dest, int width, int height);

}  // namespace pixelconv
