#include "BmpOverlayFile.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

bool ParseBmpOverlay(const uint8_t* file, size_t length, tagBmpOverlayImage* out) {
  const size_t kFileHeader = 14, kInfoHeader = 40;
  if (!file || !out || length < kFileHeader + kInfoHeader) return false;
  if (file[0] != 'B' || file[1] != 'M') return false;
  uint32_t fileSize = Read32(file + 2), offset = Read32(file + 10);
  DIBHEADER h;
  memcpy(&h, file + kFileHeader, sizeof h);
  if (h.biSize < kInfoHeader || h.biBitCount != 24 || h.biCompression != kBiRgb) return false;
  if (h.biWidth <= 0 || h.biHeight <= 0) return false;
  // 4 bytes per pixel is the widest frame format the picture is converted to.
  const uint64_t w = static_cast<uint64_t>(h.biWidth), rows = static_cast<uint64_t>(h.biHeight);
  if (w * rows * 4 > kOverlayImageBytes) return false;
  const uint64_t stride = (w * 3 + 3) & ~uint64_t(3);
  const uint64_t needed = stride * rows;
  // The pixel data the header announces must cover every row and be in the file.
  if (offset < kFileHeader + kInfoHeader || fileSize < offset || fileSize - offset < needed) return false;
  if (offset > length || length - offset < needed) return false;
  out->header = h;
  out->header.biSizeImage = static_cast<uint32_t>(needed);
  out->pixels.assign(file + offset, file + offset + needed);
  out->mask.assign(static_cast<size_t>(w * rows), 0);
  for (uint64_t r = 0; r < rows; ++r) {
    const uint8_t* row = &out->pixels[r * stride];
    for (uint64_t x = 0; x < w; ++x)
      out->mask[r * w + x] = (row[3 * x] | row[3 * x + 1] | row[3 * x + 2]) != 0;
  }
  return true;
}

bool LoadBmpOverlay(const char* path, tagBmpOverlayImage* out) {
  if (!path) return false;
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  // The largest acceptable file is a little over the overlay buffer.
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < 4 * kOverlayImageBytes)
    bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(f);
  return ParseBmpOverlay(bytes.data(), bytes.size(), out);
}
