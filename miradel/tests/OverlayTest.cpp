// Text and image overlays on every frame format: placement, clipping, the
// fixed text colours, transparency of black, and the BMP checks.
#include <gtest/gtest.h>

#include <vector>

#include "BmpBuilder.h"
#include "TestHeaders.h"
#include "overlay/BmpOverlayFile.h"
#include "overlay/ImageOverlay.h"
#include "overlay/TextOverlay.h"

using testhdr::Header;
using namespace bmptest;

namespace {

// One row per frame layout under test: its name for failure messages, the DIB compression code and
// bit depth given to Header, the bytes expected at an even text pixel, and whether overlays draw
// on it at all. YVYU and YV12 rows are expected to stay untouched.
struct FrameFormat { const char* name; uint32_t compression; int bits; std::vector<uint8_t> colour; bool drawn; };

// The text colour of an even pixel in each format ("YUY2": luma 0x23, U
// 0xED; RGB: pure blue).
const FrameFormat kFormats[] = {
    {"YUY2", MakeFourcc('Y', 'U', 'Y', '2'), 16, {0x23, 0xED}, true},
    {"UYVY", MakeFourcc('U', 'Y', 'V', 'Y'), 16, {0xED, 0x23}, true},
    {"RGB16", kBiRgb, 16, {0xFF, 0x00}, true},
    {"BITFIELDS16", kBiBitfields, 16, {0xFF, 0x00}, true},
    {"RGB24", kBiRgb, 24, {255, 0, 0}, true},
    {"RGB32", kBiRgb, 32, {0xFF, 0, 0, 0}, true},
    {"YVYU", MakeFourcc('Y', 'V', 'Y', 'U'), 16, {}, false},
    {"YV12", MakeFourcc('Y', 'V', '1', '2'), 12, {}, false},
};

// The RGB layouts (plain and bitfields) are stored bottom-up as in a DIB, while the FourCC layouts
// are stored top-down.
bool BottomUp(const FrameFormat& f) { return f.compression == kBiRgb || f.compression == kBiBitfields; }

// Bytes of the pixel at displayed (x, y).
const uint8_t* Pixel(const std::vector<uint8_t>& frame, const DIBHEADER& h, const FrameFormat& f, int x, int y) {
  // Bottom-up rows are padded to a multiple of four bytes and packed YUV rows are not. For
  // example, RGB24 at width 10 gives 30 bytes rounded up to 32. Only drawn formats reach this, so
  // YV12's 12 / 8 is never used.
  int bpp = f.bits / 8, stride = BottomUp(f) ? ((bpp * h.biWidth + 3) & ~3) : bpp * h.biWidth;
  // Displayed row y sits at stored row biHeight - 1 - y in bottom-up frames, so y = 0 of a 4-row
  // frame is stored row 3.
  int row = BottomUp(f) ? h.biHeight - 1 - y : y;
  return &frame[row * stride + x * bpp];
}

// The 4 x 2 mask covers columns 0 and 1 of row 0 and columns 1 and 2 of row 1. The frame is filled
// with 0x11 so that any byte the overlay wrote stands out.
TEST(TextOverlay, DrawsTheFixedColourAtTheTopLeftOfEveryFormat) {
  for (const FrameFormat& f : kFormats) {
    DIBHEADER h = Header(f.compression, f.bits, 16, 8);
    std::vector<uint8_t> frame(h.biSizeImage, 0x11);
    CTextOverlay text;
    text.SetMask(4, 2, {1, 1, 0, 0, 0, 1, 1, 0});
    text.SetFormat(&h);
    text.Apply(frame.data(), frame.size());
    // On layouts the overlay does not draw, every byte must still be 0x11.
    if (!f.drawn) {
      EXPECT_EQ(std::vector<uint8_t>(h.biSizeImage, 0x11), frame) << f.name;
      continue;
    }
    // The whole colour is compared here, not just the first byte, so both chroma order and channel
    // order are checked.
    EXPECT_EQ(0, memcmp(Pixel(frame, h, f, 0, 0), f.colour.data(), f.colour.size())) << f.name;
    EXPECT_EQ(0x11, Pixel(frame, h, f, 2, 0)[0]) << f.name;  // mask 0: kept
    EXPECT_EQ(0x11, Pixel(frame, h, f, 0, 1)[0]) << f.name;
    // Mask row 1 column 1 is set, so this pixel must have been drawn.
    EXPECT_NE(0x11, Pixel(frame, h, f, 1, 1)[0]) << f.name;
    EXPECT_EQ(0x11, Pixel(frame, h, f, 0, 2)[0]) << f.name;  // below the text
  }
  // Odd pixels of packed YUV carry V: 0x6E.
  DIBHEADER h = Header(MakeFourcc('Y', 'U', 'Y', '2'), 16, 16, 8);
  // A zero frame shows both pixels of the first YUY2 pair: Y, U, Y, V. The mask is only 2 wide, so
  // bytes 4 and 5 must stay 0.
  std::vector<uint8_t> frame(h.biSizeImage, 0);
  CTextOverlay text;
  text.SetMask(2, 1, {1, 1});
  text.SetFormat(&h);
  text.Apply(frame.data(), frame.size());
  EXPECT_EQ(std::vector<uint8_t>({0x23, 0xED, 0x23, 0x6E, 0, 0}), std::vector<uint8_t>(frame.begin(), frame.begin() + 6));
}

// PlaceAt's point is kept as a fraction of the frame size, so each SetFormat rescales it. X: 100 /
// 320 x 640 = 200 exactly. Y is truncated, not rounded.
TEST(TextOverlay, PointFollowsFrameSizeAsAFraction) {
  CTextOverlay text;
  text.SetMask(10, 4, std::vector<uint8_t>(40, 1));
  text.PlaceAt(100, 50);
  DIBHEADER small = Header(kBiRgb, 32, 320, 240), large = Header(kBiRgb, 32, 640, 480);
  text.SetFormat(&small);
  EXPECT_EQ(100, text.X());
  EXPECT_EQ(50, text.Y());
  EXPECT_FLOAT_EQ(100.0f / 320, text.Point().RelativeX());
  text.SetFormat(&large);
  EXPECT_EQ(200, text.X());
  EXPECT_EQ(99, text.Y());  // 480 x the float nearest 50/240 is just below 100

  // A point at the origin scales to the origin for any frame size.
  CTextOverlay left;
  left.SetMask(10, 4, std::vector<uint8_t>(40, 1));
  left.PlaceAt(0, 0);
  left.SetFormat(&small);
  left.SetFormat(&large);
  EXPECT_EQ(0, left.X());
  EXPECT_EQ(0, left.Y());
}

// A 12-wide mask on an 8-wide RGB24 frame. If the cut-off columns 8 and 10 of row 0 wrapped, they
// would land on row 1 columns 0 and 2, which the row 1 checks require to stay 0.
TEST(TextOverlay, TextWiderThanTheFrameIsCutAtTheRight) {
  DIBHEADER h = Header(kBiRgb, 24, 8, 4);
  std::vector<uint8_t> frame(h.biSizeImage, 0);
  CTextOverlay text;
  std::vector<uint8_t> mask(12 * 2, 0);
  for (int x = 0; x < 12; x += 2) mask[x] = 1;  // row 0: every other column
  mask[12 + 1] = 1;                              // row 1: column 1 only
  text.SetMask(12, 2, mask);
  text.SetFormat(&h);
  text.Apply(frame.data(), frame.size());
  // Entry 4 is RGB24; it supplies Pixel's stride and bottom-up order.
  const FrameFormat& rgb24 = kFormats[4];
  for (int x = 0; x < 8; ++x) {
    bool expected = x < 7 && (x % 2) == 0;  // the first 7 columns fit
    EXPECT_EQ(expected ? 255 : 0, Pixel(frame, h, rgb24, x, 0)[0]) << x;
    EXPECT_EQ(x == 1 ? 255 : 0, Pixel(frame, h, rgb24, x, 1)[0]) << x;
  }
}

// A 33-wide 24-bit BMP: pixel bytes keep the file's padded row stride, but the mask has one byte
// per pixel with no padding. Black pixels, where (x + y) % 3 is 0, get mask 0.
TEST(BmpOverlayFile, MaskFollowsColumnsAtTheRowStrideAndBlackIsTransparent) {
  auto bytes = MakeBmp(33, 3, [](int x, int y) { return Bgr{0, 0, static_cast<uint8_t>((x + y) % 3 ? 200 : 0)}; });
  tagBmpOverlayImage image;
  ASSERT_TRUE(ParseBmpOverlay(bytes.data(), bytes.size(), &image));
  // 33 x 3 = 99 bytes per row, padded to 100, times 3 rows.
  EXPECT_EQ(300u, image.pixels.size());  // stride 100
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 33; ++x)
      ASSERT_EQ((x + (2 - y)) % 3 ? 1 : 0, image.mask[y * 33 + x]) << x << "," << y;  // bottom row first
}

// Each case changes one field of a valid 8 x 4 BMP at its standard offset: 0 signature, 2 file
// size, 10 pixel data offset, 18 width, 22 height, 28 bit count, 30 compression.
TEST(BmpOverlayFile, RefusesFilesThatAreNotWhatTheyClaim) {
  const auto good = MakeBmp(8, 4, [](int, int) { return Bgr{1, 2, 3}; });
  // Returns a copy of the good file with patch written starting at byte at.
  auto with = [&](size_t at, std::vector<uint8_t> patch) {
    auto b = good;
    for (size_t i = 0; i < patch.size(); ++i) b[at + i] = patch[i];
    return b;
  };
  struct { const char* what; std::vector<uint8_t> file; } cases[] = {
      {"not BM", with(0, {'X'})},
      {"32-bit", with(28, {32})},
      {"compressed", with(30, {1})},
      {"negative height", with(22, {0xFC, 0xFF, 0xFF, 0xFF})},
      {"zero width", with(18, {0, 0, 0, 0})},
      {"wider than its pixel data", with(18, {0xC8, 0x00, 0, 0})},  // 200 x 4
      {"pixel offset past the end", with(10, {0xFF, 0xFF, 0, 0})},
      {"file size field short", with(2, {60, 0, 0, 0})},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 54)},
  };
  // The unpatched file must parse, so each refusal below comes from its single change.
  tagBmpOverlayImage image;
  EXPECT_TRUE(ParseBmpOverlay(good.data(), good.size(), &image));
  for (auto& c : cases) EXPECT_FALSE(ParseBmpOverlay(c.file.data(), c.file.size(), &image)) << c.what;
  // A well-formed file is still refused once its converted pixels pass the parser's size limit.
  auto huge = MakeBmp(200, 200, [](int, int) { return Bgr{1, 1, 1}; });  // 160,000 bytes converted
  EXPECT_FALSE(ParseBmpOverlay(huge.data(), huge.size(), &image));
}

// A 32 x 24 picture placed bottom-right on a 320 x 240 frame. The checks pin each edge from both
// sides: columns 286 and 319 and row 215 stay untouched, while column 318 and rows 216 and 239 are
// drawn.
TEST(ImageOverlay, BottomRightPlacementAndTransparentBlackOnEveryFormat) {
  // 32 x 24: white with a black 4 x 4 square at its top-left corner.
  auto bytes = MakeBmp(32, 24, [](int x, int y) { return x < 4 && y < 4 ? Bgr{0, 0, 0} : Bgr{255, 255, 255}; });
  std::string path = WriteTempFile("miradel_overlay_br.bmp", bytes);
  for (const FrameFormat& f : kFormats) {
    DIBHEADER h = Header(f.compression, f.bits, 320, 240);
    std::vector<uint8_t> frame(h.biSizeImage, 0x11);
    CImageOverlay image;
    // SetImage only loads the file and records the placement; the position is resolved when
    // SetFormat gives the frame size.
    ASSERT_TRUE(image.SetImage(path.c_str(), IMG_BOTTOMRIGHT));
    image.SetFormat(&h);
    EXPECT_EQ(287, image.X());
    EXPECT_EQ(215, image.Y());
    image.Apply(frame.data(), frame.size());
    if (!f.drawn) {
      EXPECT_EQ(std::vector<uint8_t>(h.biSizeImage, 0x11), frame) << f.name;
      continue;
    }
    // Columns 287 to 318, rows 216 to 239; the black square stays see-through.
    EXPECT_EQ(0x11, Pixel(frame, h, f, 286, 230)[0]) << f.name;
    EXPECT_EQ(0x11, Pixel(frame, h, f, 319, 230)[0]) << f.name;
    EXPECT_EQ(0x11, Pixel(frame, h, f, 300, 215)[0]) << f.name;
    EXPECT_NE(0x11, Pixel(frame, h, f, 318, 239)[0]) << f.name;
    EXPECT_NE(0x11, Pixel(frame, h, f, 300, 216)[0]) << f.name;
    // The picture's black 4 x 4 corner maps to columns 287 to 290 and rows 216 to 219, so (290,
    // 219) is its last transparent pixel and (291, 220) the first white one.
    EXPECT_EQ(0x11, Pixel(frame, h, f, 287, 216)[0]) << f.name;  // black: transparent
    EXPECT_EQ(0x11, Pixel(frame, h, f, 290, 219)[0]) << f.name;
    EXPECT_NE(0x11, Pixel(frame, h, f, 291, 220)[0]) << f.name;
  }
}

// A missing path and a null path both fail SetImage.
TEST(ImageOverlay, MissingFilesAndShortFramesDrawNothing) {
  CImageOverlay image;
  EXPECT_FALSE(image.SetImage("no-such-overlay.bmp", IMG_TOPLEFT));
  EXPECT_FALSE(image.SetImage(nullptr, IMG_TOPLEFT));
  auto bytes = MakeBmp(8, 8, [](int, int) { return Bgr{9, 9, 9}; });
  std::string path = WriteTempFile("miradel_overlay_small.bmp", bytes);
  ASSERT_TRUE(image.SetImageAt(path.c_str(), 4, 4));
  DIBHEADER h = Header(kBiRgb, 24, 32, 32);
  image.SetFormat(&h);
  // Apply is given a buffer half the size the format declares; the expected result is no drawing
  // at all, even inside the part that does exist.
  std::vector<uint8_t> frame(h.biSizeImage / 2, 0);  // shorter than the format says
  image.Apply(frame.data(), frame.size());
  EXPECT_EQ(std::vector<uint8_t>(h.biSizeImage / 2, 0), frame);
}

}  // namespace
