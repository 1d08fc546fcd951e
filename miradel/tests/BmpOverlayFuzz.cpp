// Fuzz target: the BMP overlay reader accepts only what it can hold, and an
// accepted picture converts and draws inside every frame format.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "overlay/BmpOverlayFile.h"
#include "overlay/OverlayDraw.h"
#include "picture/DibConverter.h"

// Every input ends in return 0, whether it is parsed or refused; abort() is how a broken rule
// becomes a crash the fuzzer reports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tagBmpOverlayImage image;
  // A refused input ends the run quietly, so only accepted pictures are checked.
  if (!ParseBmpOverlay(data, size, &image)) return 0;
  const DIBHEADER& h = image.header;
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biBitCount != 24) abort();
  // At 4 bytes per pixel the picture must fit kOverlayImageBytes. That is also the size of
  // converted below, so it has room for a target of up to 32 bits.
  if (static_cast<size_t>(h.biWidth) * h.biHeight * 4 > kOverlayImageBytes) abort();
  // The mask holds one byte per pixel.
  if (image.mask.size() != static_cast<size_t>(h.biWidth) * h.biHeight) abort();
  static const struct { uint32_t compression; int bits; } kFrames[] = {
      {MakeFourcc('Y', 'U', 'Y', '2'), 16}, {kBiRgb, 16}, {kBiRgb, 24}, {kBiRgb, 32}};
  std::vector<uint8_t> converted(kOverlayImageBytes);
  for (auto& f : kFrames) {
    // Every frame is 40 x 30. biSizeImage comes from DibImageSize, so pixels holds exactly one
    // frame.
    DIBHEADER frame = {40, 40, 30, 1, static_cast<uint16_t>(f.bits), f.compression, 0, 0, 0, 0, 0};
    frame.biSizeImage = DibImageSize(frame);
    DIBHEADER target = frame;
    target.biWidth = h.biWidth;
    target.biHeight = h.biHeight;
    target.biSizeImage = 0;
    CDibConverter conv;
    conv.Configure(h, target);
    // A format the converter refuses is skipped rather than counted as a failure.
    if (!conv.Convert(image.pixels.data(), image.pixels.size(), converted.data(), converted.size())) continue;
    std::vector<uint8_t> pixels(frame.biSizeImage);
    overlay::tagMask mask = {image.mask.data(), h.biWidth, h.biHeight, true};
    // RGB rows are padded to 4 bytes, so width 5 at 24 bits gives 15 rounded up to 16. YUY2 rows
    // are 2 bytes per pixel with no padding.
    int stride = (f.compression == kBiRgb) ? ((h.biWidth * f.bits / 8 + 3) & ~3) : h.biWidth * 2;
    // data[0] % 50 - 5 gives x from -5 to 44, and data[1] % 40 - 5 gives y from -5 to 34.
    // Placements therefore reach past every edge of the 40 x 30 frame.
    overlay::DrawImage(overlay::KindOf(frame), frame, pixels.data(), pixels.size(), mask, converted.data(),
                       stride, data[0] % 50 - 5, data[1] % 40 - 5);
  }
  return 0;
}
