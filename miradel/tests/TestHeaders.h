// DIB headers for the tests.
#pragma once

#include "picture/DibHeader.h"

namespace testhdr {

// Builds a 40-byte header with one plane. biSizeImage is filled last because DibImageSize reads
// the width, height, depth and compression set before it.
inline DIBHEADER Header(uint32_t compression, int bits, int w, int h) {
  DIBHEADER hd = {};
  hd.biSize = 40; hd.biWidth = w; hd.biHeight = h; hd.biPlanes = 1;
  hd.biBitCount = static_cast<uint16_t>(bits); hd.biCompression = compression;
  hd.biSizeImage = DibImageSize(hd);
  return hd;
}

}  // namespace testhdr
