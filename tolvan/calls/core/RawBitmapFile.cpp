/*
 * Builds the 54 header bytes in a vector with little-endian helpers, then writes the headers and
 * pixels to a numbered file. The file is deleted again when any write or the close fails.
 */
#include "RawBitmapFile.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::string WriteRawBitmap(const char* prefix, const void* pixels, int width, int height, int bits) {
  static std::atomic<int> counter(0);
  // fetch_add is atomic, so callers on different threads get distinct file numbers.
  const int number = counter.fetch_add(1);
  if (!prefix || !pixels || width <= 0 || height == 0 || width > 65536 || std::abs(height) > 65536) return "";
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return "";
  // Bits per row rounded up to whole 32-bit words: 5 pixels at 24 bits is 120 bits, (120 + 31) /
  // 32 = 4 words, or 16 bytes.
  const uint64_t stride = (uint64_t(bits) * uint64_t(width) + 31) / 32 * 4;
  const uint64_t size = stride * uint64_t(std::abs(height));
  // Keeps the file size, headers included, within a signed 32-bit value.
  if (size > 0x7FFFFFFF - kFileHeaderSize - kInfoHeaderSize) return "";
  std::vector<uint8_t> head;
  head.push_back('B');
  head.push_back('M');
  Put32(head, uint32_t(kFileHeaderSize + kInfoHeaderSize + size));
  Put32(head, 0);  // two reserved 16-bit fields
  Put32(head, kFileHeaderSize + kInfoHeaderSize);
  Put32(head, kInfoHeaderSize);
  Put32(head, uint32_t(width));
  // A negative height keeps its two's-complement bits, which BMP readers take as top-down rows.
  Put32(head, uint32_t(height));
  Put16(head, 1);
  Put16(head, uint32_t(bits));
  Put32(head, 0);  // no compression
  Put32(head, uint32_t(size));
  for (int i = 0; i < 4; ++i) Put32(head, 0);  // resolution and colour counts
  char name[1024];
  // A name that snprintf had to truncate is refused rather than written.
  if (snprintf(name, sizeof name, "%s_bmp_%d.bmp", prefix, number) >= int(sizeof name)) return "";
  FILE* f = fopen(name, "wb");
  if (!f) return "";
  bool written = fwrite(head.data(), 1, head.size(), f) == head.size() &&
                 fwrite(pixels, 1, size_t(size), f) == size_t(size);
  // fclose runs even after a failed write, so the handle is always released.
  written = fclose(f) == 0 && written;
  if (!written) {
    remove(name);
    return "";
  }
  return name;
}
