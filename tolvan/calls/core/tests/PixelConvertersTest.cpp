// Pixel format conversions: known colours through every pair of formats,
// the 16-bit formats in place, scaling while converting, and a band of
// rows out of a bottom-up picture.
#include <gtest/gtest.h>

#include <vector>

#include "PixelConverters.h"

namespace {

using namespace pixelconv;

struct tagColour {
  uint8_t b, g, r;
};

// Colours every format holds exactly (5-bit values widen back to themselves).
const tagColour kColours[] = {{0, 0, 0}, {255, 255, 255}, {0, 0, 255}, {255, 0, 0}, {0x84, 0x10, 0x21}};

std::vector<uint8_t> Picture24(int width, int height) {
  std::vector<uint8_t> p(Stride(width, 24) * size_t(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const tagColour& c = kColours[size_t(x + y * width) % 5];
      uint8_t* at = &p[size_t(y) * Stride(width, 24) + size_t(x) * 3];
      at[0] = c.b;
      at[1] = c.g;
      at[2] = c.r;
    }
  return p;
}

TEST(PixelConverters, ColoursSurviveEveryFormat) {
  const int w = 5, h = 2;  // odd widths pad their rows
  const std::vector<uint8_t> original = Picture24(w, h);
  for (int bits : {32, 16, 15}) {
    SCOPED_TRACE(bits);
    std::vector<uint8_t> there(Stride(w, bits) * h), back(original.size());
    ASSERT_TRUE(ConvertScaled(original.data(), w, h, 24, there.data(), w, h, bits));
    ASSERT_TRUE(ConvertScaled(there.data(), w, h, bits, back.data(), w, h, 24));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 3; ++x) {
        size_t at = size_t(y) * Stride(w, 24) + size_t(x);
        EXPECT_EQ(back[at], original[at]) << "row " << y << " byte " << x;
      }
  }
  // The named converters agree with the general one.
  std::vector<uint8_t> a(Stride(w, 16) * h), b(a.size());
  Convert24To565(original.data(), a.data(), w, h);
  ASSERT_TRUE(ConvertScaled(original.data(), w, h, 24, b.data(), w, h, 16));
  EXPECT_EQ(a, b);
  std::vector<uint8_t> wide(Stride(w, 32) * h), narrow(original.size());
  Convert24To32(original.data(), wide.data(), w, h);
  Convert32To24(wide.data(), narrow.data(), w, h);
  EXPECT_EQ(narrow, original);
  std::vector<uint8_t> from565(original.size());
  Convert565To24(a.data(), from565.data(), w, h);
  EXPECT_EQ(from565, original);
  // 5-6-5 to 5-5-5 in place is what 24 to 5-5-5 gives; and back.
  std::vector<uint8_t> five(a.size());
  Convert24To555(original.data(), five.data(), w, h);
  Convert565To555(a.data(), w, h);
  EXPECT_EQ(a, five);
  Convert555To565(a.data(), w, h);
  EXPECT_EQ(a, b);
}

TEST(PixelConverters, ScalingWhileConvertingAndTheirLimits) {
  // A flat grey 4 x 4 picture of 32 bits to 8 x 2 of 24 bits stays grey.
  std::vector<uint8_t> grey(Stride(4, 32) * 4, 0x80), out(Stride(8, 24) * 2, 0);
  ASSERT_TRUE(ConvertScaled(grey.data(), 4, 4, 32, out.data(), 8, 2, 24));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 24; ++x) EXPECT_EQ(out[size_t(y) * Stride(8, 24) + size_t(x)], 0x80);
  EXPECT_FALSE(ConvertScaled(grey.data(), 4, 4, 8, out.data(), 8, 2, 24)) << "8 bits is no format here";
  EXPECT_FALSE(ConvertScaled(grey.data(), 0, 4, 32, out.data(), 8, 2, 24));
  EXPECT_FALSE(ConvertScaled(nullptr, 4, 4, 32, out.data(), 8, 2, 24));
}

TEST(PixelConverters, ABandOfRowsFromTheTopOfABottomUpPicture) {
  const int w = 3, h = 4;
  const size_t stride = Stride(w, 24);
  // Stored bottom-up: stored row s is the picture's row h - 1 - s; each row
  // is filled with its picture row number.
  std::vector<uint8_t> picture(stride * h);
  for (int s = 0; s < h; ++s) std::fill_n(&picture[size_t(s) * stride], stride, uint8_t(h - 1 - s));
  std::vector<uint8_t> band(stride * 2, 0xFF);
  ASSERT_TRUE(CopyBand(picture.data(), w, h, 24, 1, 2, band.data()));
  EXPECT_EQ(band[0], 2) << "the band's bottom row comes first";
  EXPECT_EQ(band[stride], 1);
  EXPECT_FALSE(CopyBand(picture.data(), w, h, 24, 3, 2, band.data())) << "past the bottom";
  EXPECT_FALSE(CopyBand(picture.data(), w, h, 24, -1, 1, band.data()));
}

}  // namespace
