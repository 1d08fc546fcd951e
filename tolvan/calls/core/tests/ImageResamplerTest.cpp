// The resampler against small images whose scaled pixels are known: copies,
// interpolation across columns and rows, the repeated last column, padded
// 24-bit rows, 16-bit formats that keep their fields, row order, and the
// sizes it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "ImageResampler.h"

namespace {

// A 32-bit image whose pixel (x, y) is (x * 10, y * 10, x + y, 7).
std::vector<uint8_t> Ramp32(int w, int h) {
  std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* o = &p[(size_t(y) * size_t(w) + size_t(x)) * 4];
      o[0] = uint8_t(x * 10);
      o[1] = uint8_t(y * 10);
      o[2] = uint8_t(x + y);
      o[3] = 7;
    }
  return p;
}

TEST(ImageResampler, TheSameSizeIn32BitsCopiesTheImage) {
  std::vector<uint8_t> in = Ramp32(5, 4), out(in.size(), 0xEE);
  CImageResampler r;
  ASSERT_TRUE(r.ScaleImage(in.data(), 5, 4, out.data(), 5, 4, 32));
  EXPECT_EQ(out, in);
}

TEST(ImageResampler, ColumnsAndRowsAreInterpolatedAndTheLastColumnRepeats) {
  // Two columns (blue 0 and 200) to four: 0, 100, then the last one twice.
  std::vector<uint8_t> in = {0, 0, 0, 0, 200, 0, 0, 0};
  std::vector<uint8_t> out(16, 0xEE);
  CImageResampler r;
  ASSERT_TRUE(r.ScaleImage(in.data(), 2, 1, out.data(), 4, 1, 32));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[4], 100);
  EXPECT_EQ(out[8], 200);
  EXPECT_EQ(out[12], 200);
  // Two rows (green 0 and 100) to four: 0, 50, then the last row twice.
  std::vector<uint8_t> tall = {0, 0, 0, 0, 0, 100, 0, 0};
  std::vector<uint8_t> high(16, 0xEE);
  ASSERT_TRUE(r.ScaleImage(tall.data(), 1, 2, high.data(), 1, 4, 32));
  EXPECT_EQ(high[1], 0);
  EXPECT_EQ(high[5], 50);
  EXPECT_EQ(high[9], 100);
  EXPECT_EQ(high[13], 100);
}

TEST(ImageResampler, FormatsKeepTheirRowsAndFields) {
  struct Case {
    const char* what;
    int bits;
    int bytes;  // per pixel
  } cases[] = {{"24-bit", 24, 3}, {"5-6-5", 16, 2}, {"5-5-5", 15, 2}, {"32-bit", 32, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A uniform 3 x 2 image (rows padded to 4 bytes) to 7 x 5: uniform again.
    int format = c.bits == 24 ? 1 : c.bits == 16 ? 2 : c.bits == 15 ? 3 : 0;
    size_t inStride = CImageResampler::Stride(3, format), outStride = CImageResampler::Stride(7, format);
    EXPECT_EQ(inStride % 4, 0u);
    std::vector<uint8_t> in(inStride * 2, 0), out(outStride * 5, 0xEE);
    const uint8_t pixel[4] = {0x35, 0x2A, 0x17, 0x00};  // fits every format's fields
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        for (int k = 0; k < c.bytes; ++k) in[size_t(y) * inStride + size_t(x * c.bytes + k)] = pixel[k];
    CImageResampler r;
    ASSERT_TRUE(r.ScaleImage(in.data(), 3, 2, out.data(), 7, 5, c.bits));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        for (int k = 0; k < c.bytes && k < 3; ++k)
          ASSERT_EQ(out[size_t(y) * outStride + size_t(x * c.bytes + k)], pixel[k]) << x << "," << y;
  }
}

TEST(ImageResampler, TheFirstRowStaysFirst) {
  // Bottom-up or top-down, the rows keep their order: the caller says which.
  std::vector<uint8_t> in = Ramp32(4, 6), out(size_t(2) * 3 * 4);
  CImageResampler r;
  ASSERT_TRUE(r.ScaleImage(in.data(), 4, 6, out.data(), 2, 3, 32));
  EXPECT_EQ(out[1], 0);    // row 0
  EXPECT_EQ(out[9], 20);   // row 1 is source row 2
  EXPECT_EQ(out[17], 40);  // row 2 is source row 4
}

TEST(ImageResampler, EmptySizesAndNullPointersAreRefused) {
  std::vector<uint8_t> in = Ramp32(2, 2), out(64);
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{0, 2, 2, 2}, {2, 0, 2, 2}, {2, 2, 0, 2}, {2, 2, 2, 0}, {-2, 2, 2, 2}};
  for (const Case& c : cases) {
    CImageResampler r;
    EXPECT_FALSE(r.ScaleImage(in.data(), c.sw, c.sh, out.data(), c.dw, c.dh, 32));
  }
  CImageResampler r;
  EXPECT_FALSE(r.ScaleImage(nullptr, 2, 2, out.data(), 2, 2, 32));
  EXPECT_FALSE(r.ScaleImage(in.data(), 2, 2, nullptr, 2, 2, 32));
}

}  // namespace
