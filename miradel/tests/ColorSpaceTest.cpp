// Colour-space codes from DIB headers, descriptors and the preference rule.
#include <gtest/gtest.h>

#include "picture/ColorSpace.h"

using namespace cspace;

namespace {

// Only size, planes, width, height, depth and compression are set; every other field is zero.
DIBHEADER Header(uint32_t compression, int bits, int width, int height) {
  DIBHEADER h = {};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<uint16_t>(bits);
  h.biCompression = compression;
  return h;
}

// RGB strides round up to a multiple of 4 bytes, so 33 pixels give 99 to 100 at 24 bits and 66 to
// 68 at 16, while the packed YUV row at width 33 keeps 66.
TEST(ColorSpace, CodesAndStridesFromHeaders) {
  struct { uint32_t compression; int bits, width; bool known; uint32_t code; int stride; } cases[] = {
      {kBiRgb, 24, 33, true, 0x80008000, 100},
      {kBiRgb, 32, 33, true, 0x80004000, 132},
      {kBiRgb, 16, 33, true, 0x80020000, 68},
      {kBiRgb, 15, 10, true, 0x80010000, 20},
      {kBiBitfields, 16, 10, true, 0x80020000, 20},
      {kBiRgb, 8, 10, false, 0, 0},
      {MakeFourcc('Y', 'U', 'Y', '2'), 16, 33, true, 0x20, 66},
      {MakeFourcc('Y', 'U', 'Y', 'V'), 16, 8, true, 0x20, 16},
      {MakeFourcc('V', '4', '2', '2'), 16, 8, true, 0x20, 16},
      {MakeFourcc('U', 'Y', 'V', 'Y'), 16, 8, true, 0x40, 16},
      {MakeFourcc('Y', 'V', 'Y', 'U'), 16, 8, true, 0x80, 16},
      {MakeFourcc('Y', 'V', '1', '2'), 12, 8, true, 0x20000001, 8},
      {MakeFourcc('I', '4', '2', '0'), 12, 8, true, 0x30000001, 8},
      {MakeFourcc('I', 'Y', 'U', 'V'), 12, 8, true, 0x30000001, 8},
      {MakeFourcc('R', 'G', 'B', '5'), 16, 8, true, 0x80010000, 16},
      {MakeFourcc('R', 'G', 'B', '6'), 16, 8, true, 0x80020000, 16},
      {MakeFourcc('M', 'J', 'P', 'G'), 16, 8, false, 0, 0},
  };
  for (auto& c : cases) {
    uint32_t code = 0;
    // Starting at -1 makes a stride the call leaves unwritten fail the checks.
    int strides[4] = {-1, -1, -1, -1};
    ASSERT_EQ(c.known, ColorSpaceFromHeader(Header(c.compression, c.bits, c.width, 4), &code, strides))
        << std::hex << c.compression << " " << std::dec << c.bits;
    // Rows marked unknown are checked only for the return value.
    if (!c.known) continue;
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.stride, strides[0]);
    // The second stride must be zero on every row, the 12-bit planar ones included.
    EXPECT_EQ(0, strides[1]);
  }
}

// Extra high bits such as kFlagFlip still find a descriptor; zero or two low bits find none.
TEST(ColorSpace, DescriptorsFollowTheBit) {
  EXPECT_STREQ("YUY2", DescribeColorSpace(0x20)->name);
  EXPECT_EQ(3, DescribeColorSpace(kFlagFlip | kYV12)->planes);
  EXPECT_EQ(MakeFourcc('I', 'Y', 'U', 'V'), DescribeColorSpace(0x10000001)->fourcc);
  EXPECT_EQ(MakeFourcc('Y', 'V', '1', '2'), DescribeColorSpace(0x1)->fourcc);
  EXPECT_EQ(nullptr, DescribeColorSpace(0x3));  // two bits
  EXPECT_EQ(nullptr, DescribeColorSpace(0));
}

// The current space's flip flag is carried over, an accepted current space is kept, and 0 means
// nothing fits.
TEST(ColorSpace, PreferenceKeepsFlagsAndFollowsTheLists) {
  struct { uint32_t current, accepted, expected; } cases[] = {
      {kYV12, kPlanarMask, kYV12},
      {kFlagFlip | kRGB32, kPlanarMask, kFlagFlip | kYV12},
      {kYUY2, kPlanarMask, kYV12},
      {kUYVY, kPlanarMask, kYV12},
      {kRGB24, kRGB32 | kBGR24, kBGR24},
      {kRGB32, kRGB24 | kBGR15, kRGB24},
      {kRGB15, kRGB16 | kBGR15, kBGR15},
      {kYVYU, kUYVY | kYUY2, kYUY2},
      {kCljr, kYUY2, 0},
      {kYUY2, 0, 0},
  };
  for (auto& c : cases)
    EXPECT_EQ(c.expected, PreferredColorSpace(c.current, c.accepted)) << std::hex << c.current;
}

}  // namespace
