/*
 * Maps a frame header to one of five pixel layouts and draws masks into such frames: each routine
 * checks that the buffer holds the whole frame, clips the overlay, then walks displayed rows and
 * copies one pixel wherever the mask byte is nonzero, taken from a per-format colour for text or
 * from converted image rows.
 */
#include "OverlayDraw.h"

#include <cstdlib>
#include <cstring>

#include "picture/ColorSpace.h"

namespace overlay {

FrameKind KindOf(const DIBHEADER& f) {
  if (f.biCompression == MakeFourcc('Y', 'U', 'Y', '2')) return kYuy2Kind;
  if (f.biCompression == MakeFourcc('U', 'Y', 'V', 'Y')) return kUyvyKind;
  if (f.biCompression == kBiRgb) {
    if (f.biBitCount == 16) return kRgb16Kind;
    if (f.biBitCount == 24) return kRgb24Kind;
    if (f.biBitCount == 32) return kRgb32Kind;
  }
  // 16-bit bitfield frames share the 16-bit routine with plain 16-bit RGB.
  if (f.biCompression == kBiBitfields && f.biBitCount == 16) return kRgb16Kind;
  return kNoKind;
}

int BytesPerPixel(FrameKind kind) {
  switch (kind) {
    case kRgb24Kind: return 3;
    case kRgb32Kind: return 4;
    case kNoKind: return 0;
    // The packed YUV kinds and 16-bit RGB all take two bytes a pixel.
    default: return 2;
  }
}

namespace {

// The part of the overlay that fits, and where: never the frame's last
// column, and for images (drawn one row down) never past its last row.
struct tagClip {
  int x, y, columns, rows;
};

bool Clip(int W, int H, int w, int h, int x, int y, int rowShift, tagClip* c) {
  int columns = w < W ? w : W, rows = h < H ? h : H;
  // Example: W 100, w 30, x 80 moves x to 69, so columns 69 to 98 are drawn; an overlay wider than
  // the frame starts at 0 and is cut to 99 columns.
  if (x > W - columns - 1) x = W - columns - 1;
  if (y > H - rows - 1) y = H - rows - 1;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (columns > W - 1 - x) columns = W - 1 - x;
  // rowShift reserves the extra row an image is drawn down; with H 50, h 10, y 45 it gives y 39
  // and image rows 40 to 49.
  if (rows > H - rowShift - y) rows = H - rowShift - y;
  *c = tagClip{x, y, columns, rows};
  return columns > 0 && rows > 0;
}

// Frame geometry; false when the frame bytes are fewer than its format says.
bool Geometry(FrameKind kind, const DIBHEADER& f, size_t length, int* stride, int* rows) {
  int bytes = BytesPerPixel(kind) * f.biWidth;
  *stride = (kind == kYuy2Kind || kind == kUyvyKind) ? bytes : ((bytes + 3) & ~3);
  *rows = std::abs(f.biHeight);
  return f.biWidth > 0 && static_cast<size_t>(*stride) * static_cast<size_t>(*rows) <= length;
}

uint8_t* DisplayedRow(FrameKind kind, uint8_t* pixels, int stride, int rows, int row) {
  bool bottomUp = kind == kRgb16Kind || kind == kRgb24Kind || kind == kRgb32Kind;
  // RGB frames are stored bottom row first, so displayed row 0 is the last stored row.
  return pixels + static_cast<ptrdiff_t>(bottomUp ? rows - 1 - row : row) * stride;
}

const uint8_t* MaskRow(const tagMask& m, int k) {
  return m.bits + static_cast<ptrdiff_t>(m.bottomUp ? m.height - 1 - k : k) * m.width;
}

// The text colour of a frame pixel (packed YUV depends on its parity).
const uint8_t* TextColour(FrameKind kind, int frameX) {
  static const uint8_t yuy2[2][2] = {{0x23, 0xED}, {0x23, 0x6E}};
  static const uint8_t uyvy[2][2] = {{0xED, 0x23}, {0x6E, 0x23}};
  static const uint8_t rgb16[2] = {0xFF, 0x00};
  static const uint8_t rgb24[3] = {255, 0, 0};
  static const uint8_t rgb32[4] = {0xFF, 0, 0, 0};
  switch (kind) {
    // frameX & 1 picks the entry for an even or odd frame column.
    case kYuy2Kind: return yuy2[frameX & 1];
    case kUyvyKind: return uyvy[frameX & 1];
    case kRgb16Kind: return rgb16;
    case kRgb24Kind: return rgb24;
    default: return rgb32;
  }
}

}  // namespace

void DrawText(FrameKind kind, const DIBHEADER& f, uint8_t* pixels, size_t length, const tagMask& m,
              int x, int y) {
  int stride, H;
  tagClip c;
  if (kind == kNoKind || !pixels || !m.bits || !Geometry(kind, f, length, &stride, &H)) return;
  if (!Clip(f.biWidth, H, m.width, m.height, x, y, 0, &c)) return;
  const int bpp = BytesPerPixel(kind);
  for (int k = 0; k < c.rows; ++k) {
    const uint8_t* bits = MaskRow(m, k);
    uint8_t* row = DisplayedRow(kind, pixels, stride, H, c.y + k);
    for (int i = 0; i < c.columns; ++i)
      if (bits[i]) memcpy(row + (c.x + i) * bpp, TextColour(kind, c.x + i), bpp);
  }
}

void DrawImage(FrameKind kind, const DIBHEADER& f, uint8_t* pixels, size_t length, const tagMask& m,
               const uint8_t* image, int imageStride, int x, int y) {
  int stride, H;
  tagClip c;
  if (kind == kNoKind || !pixels || !m.bits || !image || !Geometry(kind, f, length, &stride, &H)) return;
  if (!Clip(f.biWidth, H, m.width, m.height, x, y, 1, &c)) return;
  const int bpp = BytesPerPixel(kind);
  const bool imageBottomUp = kind == kRgb16Kind || kind == kRgb24Kind || kind == kRgb32Kind;
  for (int k = 0; k < c.rows; ++k) {
    const uint8_t* bits = MaskRow(m, k);
    // For RGB kinds displayed row k comes from stored row height-1-k of the image, the bottom-up
    // order the header describes.
    const uint8_t* src = image + static_cast<ptrdiff_t>(imageBottomUp ? m.height - 1 - k : k) * imageStride;
    uint8_t* row = DisplayedRow(kind, pixels, stride, H, c.y + 1 + k);
    for (int i = 0; i < c.columns; ++i)
      if (bits[i]) memcpy(row + (c.x + i) * bpp, src + i * bpp, bpp);
  }
}

}  // namespace overlay
