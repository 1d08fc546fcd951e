/*
 * Builds a whole 24-bit BMP file in memory. It sizes the padded pixel rows, converts the picture
 * into them with CDibConverter, then puts the file header and the info header in front at offset
 * 0.
 */
#include "BmpSnapshot.h"

#include <cstdlib>
#include <cstring>

#include "picture/DibConverter.h"

namespace {
// Stores v little-endian, the byte order of the BMP header fields.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

bool BuildBmpSnapshot(const uint8_t* picture, size_t size, const VIDEOFORMAT& format,
                      std::vector<uint8_t>* file) {
  if (!picture || !file) return false;
  const DIBHEADER& in = format.header;
  // Limiting sides to 8192 keeps the image size, at most 24576*8192 bytes, within the 32-bit
  // biSizeImage.
  if (in.biWidth <= 0 || in.biWidth > 8192 || in.biHeight == 0 || std::abs(in.biHeight) > 8192) return false;
  DIBHEADER out = {};
  out.biSize = sizeof(DIBHEADER);
  out.biWidth = in.biWidth;
  out.biHeight = in.biHeight;
  out.biPlanes = 1;
  out.biBitCount = 24;
  out.biCompression = kBiRgb;
  // Rows of a 24-bit DIB are padded to 4 bytes.
  const size_t stride = (static_cast<size_t>(in.biWidth) * 3 + 3) & ~size_t(3);
  const size_t imageSize = stride * static_cast<size_t>(std::abs(in.biHeight));
  out.biSizeImage = static_cast<uint32_t>(imageSize);

  file->assign(54 + imageSize, 0);
  uint8_t* bytes = file->data();
  CDibConverter converter;
  DIBHEADER source = in;
  source.biSize = sizeof(DIBHEADER);
  converter.Configure(source, out);
  // Headers are written only after conversion succeeds, and a failure leaves the vector empty.
  if (!converter.Convert(picture, size, bytes + 54, imageSize)) {
    file->clear();
    return false;
  }
  bytes[0] = 'B';
  bytes[1] = 'M';
  // The file size goes at offset 2 and the pixel data offset, 54, goes at offset 10.
  Put32(bytes + 2, static_cast<uint32_t>(imageSize + 54));
  Put32(bytes + 10, 54);
  memcpy(bytes + 14, &out, sizeof out);
  return true;
}
