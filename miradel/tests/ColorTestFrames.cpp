/*
 * Builds test frames in the listed colour spaces, writes a YUV picture into them and reads each
 * pixel back as YUV. MakeFrame makes one byte block and points the planes and strides into it, so
 * it must run before Fill and PixelYuv. YV12 has full-size luma and half-size chroma planes,
 * packed YUV shares one chroma sample per two-pixel group, and RGB converts through RefRgb on the
 * way in and RefYuv on the way out.
 */
#include "ColorTestFrames.h"

using namespace cspace;

namespace colortest {

namespace {

// Channels are clamped to 0..255 first; the 15- and 16-bit forms then scale each to 5 or 6 bits
// and store the word low byte first. Any other space writes nothing.
void PackRgb(uint32_t space, uint8_t* p, Rgb c) {
  int r = Round8(c.r), g = Round8(c.g), b = Round8(c.b);
  switch (space) {
    case kRGB32: p[0] = b; p[1] = g; p[2] = r; p[3] = 0; break;
    case kRGB24: p[0] = b; p[1] = g; p[2] = r; break;
    case kRGB16: {
      int v = ((Round8(r * 31 / 255.0) << 11) | (Round8(g * 63 / 255.0) << 5) | Round8(b * 31 / 255.0));
      p[0] = v & 0xFF; p[1] = v >> 8; break;
    }
    case kRGB15: {
      int v = ((Round8(r * 31 / 255.0) << 10) | (Round8(g * 31 / 255.0) << 5) | Round8(b * 31 / 255.0));
      p[0] = v & 0xFF; p[1] = v >> 8; break;
    }
  }
}

// Stretches 5- and 6-bit fields back to 0..255, so a 5-bit 31 becomes 255; any space not named
// takes the 15-bit layout.
Rgb UnpackRgb(uint32_t space, const uint8_t* p) {
  switch (space) {
    case kRGB32: case kRGB24: return Rgb{double(p[2]), double(p[1]), double(p[0])};
    case kRGB16: {
      int v = p[0] | (p[1] << 8);
      return Rgb{(v >> 11) * 255 / 31.0, ((v >> 5) & 63) * 255 / 63.0, (v & 31) * 255 / 31.0};
    }
    default: {
      int v = p[0] | (p[1] << 8);
      return Rgb{((v >> 10) & 31) * 255 / 31.0, ((v >> 5) & 31) * 255 / 31.0, (v & 31) * 255 / 31.0};
    }
  }
}

// Byte offsets of Y0, U, Y1, V in a pair.
void Layout(uint32_t space, int* y0, int* u, int* y1, int* v) {
  // Any space other than YUY2 and UYVY gets the YVYU order.
  if (space == kYUY2) { *y0 = 0; *u = 1; *y1 = 2; *v = 3; }
  else if (space == kUYVY) { *u = 0; *y0 = 1; *v = 2; *y1 = 3; }
  else { *y0 = 0; *v = 1; *y1 = 2; *u = 3; }
}

}  // namespace

std::string SpaceName(uint32_t space) { return DescribeColorSpace(space)->name; }

Frame MakeFrame(uint32_t space, int w, int h) {
  Frame f;
  f.space = space;
  f.w = w;
  f.h = h;
  if (space == kYV12) {
    int cw = w >> 1, ch = h >> 1;
    // Chroma planes round down, so a 5 x 3 frame takes 15 + 2 x 2 x 1 = 19 bytes; bytes Fill skips
    // keep 0xCD.
    f.data.assign(static_cast<size_t>(w) * h + 2 * static_cast<size_t>(cw) * ch, 0xCD);
    f.planes[0] = f.data.data();
    f.planes[1] = f.planes[0] + static_cast<size_t>(w) * h;
    f.planes[2] = f.planes[1] + static_cast<size_t>(cw) * ch;
    f.strides[0] = w;
    f.strides[1] = f.strides[2] = cw;
  } else {
    int bytes = DescribeColorSpace(space)->bytesPerPixel * w;
    // Only RGB rows are padded to a multiple of 4 bytes, so a 15-byte row becomes 16.
    f.strides[0] = (space & kRgbMask) ? (bytes + 3) & ~3 : bytes;
    f.data.assign(static_cast<size_t>(f.strides[0]) * h, 0xCD);
    f.planes[0] = f.data.data();
  }
  return f;
}

void Fill(Frame& f, const std::function<Yuv(int, int)>& picture) {
  for (int y = 0; y < f.h; ++y) {
    for (int x = 0; x < f.w; ++x) {
      Yuv c = picture(x, y);
      if (f.space == kYV12) {
        f.planes[0][y * f.strides[0] + x] = Round8(c.y);
        // Chroma comes from each 2 x 2 block's top-left pixel, and an odd last row or column has
        // no block, so with w = 5 the pixel at x = 4 writes only luma.
        if (!(x & 1) && !(y & 1) && (x >> 1) < (f.w >> 1) && (y >> 1) < (f.h >> 1)) {
          f.planes[1][(y >> 1) * f.strides[1] + (x >> 1)] = Round8(c.u);
          f.planes[2][(y >> 1) * f.strides[2] + (x >> 1)] = Round8(c.v);
        }
      } else if (f.space & (kYUY2 | kUYVY | kYVYU)) {
        int y0, u, y1, v;
        Layout(f.space, &y0, &u, &y1, &v);
        uint8_t* pair = f.planes[0] + y * f.strides[0] + (x >> 1) * 4;
        // With w = 5 and x = 4, 2 == 2, and only the group's first two bytes, the luma and the
        // chroma beside it, are written.
        bool half = (x >> 1) == (f.w >> 1);  // the half pair of an odd width
        if (half) {
          int luma = y0 < 2 ? y0 : 0;
          pair[luma] = Round8(c.y);
          pair[1 - luma] = Round8(1 - luma == u ? c.u : c.v);
        } else {
          pair[(x & 1) ? y1 : y0] = Round8(c.y);
          if (!(x & 1)) { pair[u] = Round8(c.u); pair[v] = Round8(c.v); }
        }
      } else {
        int bpp = DescribeColorSpace(f.space)->bytesPerPixel;
        PackRgb(f.space, f.planes[0] + y * f.strides[0] + x * bpp, RefRgb(c));
      }
    }
  }
}

Yuv PixelYuv(const Frame& f, int x, int y) {
  if (f.space == kYV12) {
    int cw = f.w >> 1, ch = f.h >> 1;
    double luma = f.planes[0][y * f.strides[0] + x];
    if (cw == 0 || ch == 0) return Yuv{luma, 128, 128};
    // Odd edges reuse the last block, so with w = 5 the pixel at x = 4 reads column 1.
    int cx = (x >> 1) < cw ? x >> 1 : cw - 1, cy = (y >> 1) < ch ? y >> 1 : ch - 1;
    return Yuv{luma, double(f.planes[1][cy * f.strides[1] + cx]), double(f.planes[2][cy * f.strides[2] + cx])};
  }
  if (f.space & (kYUY2 | kUYVY | kYVYU)) {
    int y0, u, y1, v;
    Layout(f.space, &y0, &u, &y1, &v);
    const uint8_t* row = f.planes[0] + y * f.strides[0];
    const uint8_t* pair = row + (x >> 1) * 4;
    if ((x >> 1) < (f.w >> 1))
      return Yuv{double(pair[(x & 1) ? y1 : y0]), double(pair[u]), double(pair[v])};
    int luma = y0 < 2 ? y0 : 0, chroma = 1 - luma;
    double present = pair[chroma];
    // The half group holds one chroma byte. The other is taken from the group four bytes back, or
    // is 128 without one, so YUY2 at w = 5, x = 4 reads V there.
    double other = (f.w >= 3) ? pair[-4 + (chroma == u ? v : u)] : 128;
    return chroma == u ? Yuv{double(pair[luma]), present, other} : Yuv{double(pair[luma]), other, present};
  }
  int bpp = DescribeColorSpace(f.space)->bytesPerPixel;
  return RefYuv(UnpackRgb(f.space, f.planes[0] + y * f.strides[0] + x * bpp));
}

}  // namespace colortest
