/*
 * Converts frames between 15-, 16-, 24- and 32-bit layouts, scaling them first with
 * CImageResampler when the size changes. It also rewrites 16-bit pictures in place between 5-6-5
 * and 5-5-5. Every layout conversion goes pixel by pixel through a BGR triple: ReadPixel widens
 * each channel to 8 bits and WritePixel narrows it by dropping low bits. Rows are padded to 4
 * bytes as Stride computes.
 */
#include "PixelConverters.h"

#include <cstring>
#include <vector>

#include "ImageResampler.h"

namespace pixelconv {
namespace {

struct tagBgr {
  uint8_t b, g, r;
};

// Five or six bits widened to eight, the top bits repeated below.
uint8_t Widen5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }
// For example, 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132, so full scale maps to 255.
uint8_t Widen6(unsigned v) { return uint8_t((v << 2) | (v >> 4)); }

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void Write16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

bool KnownBits(int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }
int BytesPerPixel(int bits) { return bits == 32 ? 4 : bits == 24 ? 3 : 2; }

tagBgr ReadPixel(const uint8_t* p, int bits) {
  switch (bits) {
    case 32:
    case 24:
      // The fourth byte of a 32-bit pixel is ignored.
      return {p[0], p[1], p[2]};
    case 16: {
      uint16_t v = Read16(p);
      return {Widen5(v & 31), Widen6((v >> 5) & 63), Widen5(v >> 11)};
    }
    default: {
      uint16_t v = Read16(p);
      return {Widen5(v & 31), Widen5((v >> 5) & 31), Widen5((v >> 10) & 31)};
    }
  }
}

void WritePixel(uint8_t* p, int bits, tagBgr c) {
  switch (bits) {
    case 32:
      p[3] = 0;
      // fall through
    case 24:
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      return;
    case 16:
      Write16(p, uint16_t((c.b >> 3) | ((c.g >> 2) << 5) | ((c.r >> 3) << 11)));
      return;
    default:
      // Here 15-bit means 5-5-5 with red at bit 10; the low three bits of each channel are
      // dropped.
      Write16(p, uint16_t((c.b >> 3) | ((c.g >> 3) << 5) | ((c.r >> 3) << 10)));
      return;
  }
}

// Pixel by pixel, row by row, between two formats of one size.
void ConvertRows(const uint8_t* source, int sbits, uint8_t* dest, int dbits, int width, int height) {
  const size_t sStride = Stride(width, sbits), dStride = Stride(width, dbits);
  const int sBytes = BytesPerPixel(sbits), dBytes = BytesPerPixel(dbits);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = source + size_t(y) * sStride;
    uint8_t* out = dest + size_t(y) * dStride;
    for (int x = 0; x < width; ++x) WritePixel(out + x * dBytes, dbits, ReadPixel(in + x * sBytes, sbits));
  }
}

// Every 16-bit pixel of a picture through f, in place.
template <class F>
void Rewrite16(uint8_t* pixels, int width, int height, F f) {
  if (!pixels) return;
  const size_t stride = Stride(width, 16);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = pixels + size_t(y) * stride + size_t(x) * 2;
      Write16(p, f(Read16(p)));
    }
}

}  // namespace

size_t Stride(int width, int bits) {
  // A width of zero or less gives a stride of 0.
  return (size_t(BytesPerPixel(bits)) * size_t(width > 0 ? width : 0) + 3) / 4 * 4;
}

bool ConvertScaled(const uint8_t* source, int sw, int sh, int sbits, uint8_t* dest, int dw, int dh, int dbits) {
  if (!source || !dest || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !KnownBits(sbits) || !KnownBits(dbits))
    return false;
  const uint8_t* scaled = source;
  std::vector<uint8_t> buffer;
  // Scaling happens in the source format, so the buffer uses the source stride, and only
  // afterwards are the pixels converted to the destination format.
  if (sw != dw || sh != dh) {
    buffer.assign(Stride(dw, sbits) * size_t(dh), 0);
    CImageResampler resampler;
    if (!resampler.ScaleImage(source, sw, sh, buffer.data(), dw, dh, sbits)) return false;
    scaled = buffer.data();
  }
  // With equal formats the whole padded image is copied, so dest must hold Stride(dw, dbits) * dh
  // bytes.
  if (sbits == dbits) memcpy(dest, scaled, Stride(dw, dbits) * size_t(dh));
  else ConvertRows(scaled, sbits, dest, dbits, dw, dh);
  return true;
}

bool CopyBand(const uint8_t* source, int width, int height, int bits, int top, int rows, uint8_t* dest) {
  if (!source || !dest || width <= 0 || height <= 0 || !KnownBits(bits) || top < 0 || rows <= 0 ||
      top + rows > height)
    return false;
  const size_t stride = Stride(width, bits);
  // Stored bottom-up: the band's lowest row comes first.
  const int firstStored = height - (top + rows);
  memcpy(dest, source + size_t(firstStored) * stride, stride * size_t(rows));
  return true;
}

void Convert565To555(uint8_t* pixels, int width, int height) {
  Rewrite16(pixels, width, height,
            [](uint16_t v) { return uint16_t((v & 31) | (((v >> 6) & 31) << 5) | ((v >> 11) << 10)); });
}

void Convert555To565(uint8_t* pixels, int width, int height) {
  Rewrite16(pixels, width, height, [](uint16_t v) {
    unsigned g = (v >> 5) & 31;
    // Green is widened from 5 to 6 bits by repeating its top bit: 31 becomes 63 and 16 becomes 33.
    return uint16_t((v & 31) | (((g << 1) | (g >> 4)) << 5) | (((v >> 10) & 31) << 11));
  });
}

void Convert32To24(const uint8_t* source, uint8_t* dest, int width, int height) {
  // Null pointers do nothing, and a width or height not above 0 leaves the loops empty.
  if (source && dest) ConvertRows(source, 32, dest, 24, width, height);
}

void Convert24To32(const uint8_t* source, uint8_t* dest, int width, int height) {
  if (source && dest) ConvertRows(source, 24, dest, 32, width, height);
}

void Convert24To565(const uint8_t* source, uint8_t* dest, int width, int height) {
  if (source && dest) ConvertRows(source, 24, dest, 16, width, height);
}

void Convert24To555(const uint8_t* source, uint8_t* dest, int width, int height) {
  if (source && dest) ConvertRows(source, 24, dest, 15, width, height);
}

void Convert565To24(const uint8_t* source, uint8_t* dest, int width, int height) {
  if (source && dest) ConvertRows(source, 16, dest, 24, width, height);
}

}  // namespace pixelconv
