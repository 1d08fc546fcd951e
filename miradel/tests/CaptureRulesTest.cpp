// Portable rules of the capture and drawing side: frame-rate thinning, the
// odd-row interpolation of wide captures, overlay clipping at the screen's
// edges and the BMP snapshot's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestHeaders.h"
#include "capture/FrameRateThinner.h"
#include "render/BmpSnapshot.h"
#include "render/OverlayClip.h"

namespace {

// Frames of a device delivering fps frames per second for seconds seconds;
// returns how many were admitted in each second.
std::vector<int> AdmittedPerSecond(CFrameRateThinner& thinner, int fps, int seconds, uint32_t start = 1000) {
  std::vector<int> admitted(seconds, 0);
  for (int i = 0; i < fps * seconds; ++i) {
    uint32_t now = start + static_cast<uint32_t>(i * 1000 / fps);
    if (thinner.Admit(now)) ++admitted[i / fps];
  }
  return admitted;
}

TEST(FrameRateThinner, ThinsToTheRequestedRateAfterTheFirstWindow) {
  CFrameRateThinner thinner;
  thinner.Reset(15);
  std::vector<int> admitted = AdmittedPerSecond(thinner, 30, 10);
  // The measured rate starts at 15: every frame passes for the first 5 s.
  for (int s = 0; s < 5; ++s) EXPECT_EQ(30, admitted[s]) << s;
  EXPECT_EQ(30u, thinner.MeasuredRate());
  EXPECT_DOUBLE_EQ(2.0, thinner.Ratio());
  for (int s = 6; s < 10; ++s) EXPECT_EQ(15, admitted[s]) << s;
}

TEST(FrameRateThinner, RatiosTable) {
  struct tagCase {
    int deviceFps, requested, expectedPerSecond;
  } cases[] = {{15, 10, 10}, {30, 10, 10}, {15, 15, 15}, {10, 15, 10}, {30, 0, 15}, {30, -3, 15}};
  for (const tagCase& c : cases) {
    CFrameRateThinner thinner;
    thinner.Reset(c.requested);
    std::vector<int> admitted = AdmittedPerSecond(thinner, c.deviceFps, 12);
    // After the first window has measured the device.
    for (int s = 7; s < 12; ++s)
      EXPECT_NEAR(c.expectedPerSecond, admitted[s], 1) << c.deviceFps << " -> " << c.requested << " at " << s;
  }
}

TEST(FrameRateThinner, WindowSurvivesTickWrapAndResetKeepsMeasurement) {
  CFrameRateThinner thinner;
  thinner.Reset(15);
  AdmittedPerSecond(thinner, 30, 6, 0xFFFFFFFFu - 2000);
  EXPECT_EQ(30u, thinner.MeasuredRate());
  // A new encoder keeps the measured device rate.
  thinner.Reset(10);
  EXPECT_DOUBLE_EQ(3.0, thinner.Ratio());
  EXPECT_EQ(15, CFrameRateThinner::CorrectedRate(0));
  EXPECT_EQ(1, CFrameRateThinner::CorrectedRate(1));
}

TEST(InterpolateOddLines, RebuildsOddRowsButTheLastTwoAndRowRemainders) {
  const int w = 5, h = 10, rowBytes = w * 3;
  std::vector<uint8_t> frame(static_cast<size_t>(rowBytes) * h);
  for (int r = 0; r < h; ++r)
    for (int i = 0; i < rowBytes; ++i) frame[r * rowBytes + i] = static_cast<uint8_t>(r % 2 ? 255 : r * 10 + 1);
  std::vector<uint8_t> before = frame;
  InterpolateOddLines(frame.data(), w, h, 24);
  for (int r = 0; r < h; ++r)
    for (int i = 0; i < rowBytes; ++i) {
      uint8_t expected = before[r * rowBytes + i];
      // Odd rows up to h - 5, in whole groups of 4 bytes (12 of 15).
      if (r % 2 == 1 && r <= h - 5 && i < 12)
        expected = static_cast<uint8_t>((before[(r - 1) * rowBytes + i] + before[(r + 1) * rowBytes + i]) / 2);
      EXPECT_EQ(expected, frame[r * rowBytes + i]) << "row " << r << " byte " << i;
    }
}

TEST(InterpolateOddLines, PlanarFramesTouchOnlyLuma) {
  const int w = 8, h = 8;
  std::vector<uint8_t> frame(w * h * 3 / 2, 200);
  for (int r = 0; r < h; r += 2) memset(&frame[r * w], 100, w);
  InterpolateOddLines(frame.data(), w, h, 12);
  EXPECT_EQ(100, frame[1 * w]);  // (100 + 100) / 2
  EXPECT_EQ(100, frame[3 * w]);
  EXPECT_EQ(200, frame[5 * w]);  // the last two odd rows stay
  EXPECT_EQ(200, frame[w * h]);  // chroma untouched
}

TEST(OverlayClip, CutsTheSourceInProportionTable) {
  struct tagCase {
    render::tagRect dst;
    render::tagRect expectSrc, expectDst;
  } cases[] = {
      {{100, 100, 420, 340}, {0, 0, 320, 240}, {100, 100, 420, 340}},    // inside
      {{1120, 0, 1440, 240}, {0, 0, 160, 240}, {1120, 0, 1280, 240}},    // off the right
      {{-160, 0, 160, 240}, {160, 0, 320, 240}, {0, 0, 160, 240}},       // off the left
      {{0, -120, 320, 120}, {0, 120, 320, 240}, {0, 0, 320, 120}},       // off the top
      {{0, 904, 320, 1144}, {0, 0, 320, 120}, {0, 904, 320, 1024}},      // off the bottom
      {{-320, 0, 320, 480}, {160, 0, 320, 240}, {0, 0, 320, 480}},       // stretched, off the left
      {{10, 10, 10, 10}, {0, 0, 320, 240}, {10, 10, 10, 10}},           // empty: left alone
  };
  for (const tagCase& c : cases) {
    render::tagRect src = {0, 0, 320, 240}, dst = c.dst;
    render::ClipOverlayToScreen(&src, &dst, 1280, 1024, 320, 240);
    EXPECT_EQ(c.expectSrc.left, src.left) << c.dst.left;
    EXPECT_EQ(c.expectSrc.top, src.top) << c.dst.top;
    EXPECT_EQ(c.expectSrc.right, src.right) << c.dst.right;
    EXPECT_EQ(c.expectSrc.bottom, src.bottom) << c.dst.bottom;
    EXPECT_EQ(c.expectDst.left, dst.left);
    EXPECT_EQ(c.expectDst.top, dst.top);
    EXPECT_EQ(c.expectDst.right, dst.right);
    EXPECT_EQ(c.expectDst.bottom, dst.bottom);
  }
}

TEST(BmpSnapshot, A32BitPictureBecomesA24BitFileWithPaddedRows) {
  VIDEOFORMAT format = {};
  format.header = testhdr::Header(0, 32, 3, 2);
  // Bottom-up rows of blue, green, red, each pixel B G R X.
  std::vector<uint8_t> picture = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0,
                                  1,  2,  3,  0, 4,  5,  6,  0, 7,  8,  9,  0};
  std::vector<uint8_t> file;
  ASSERT_TRUE(BuildBmpSnapshot(picture.data(), picture.size(), format, &file));
  ASSERT_EQ(54u + 2 * 12, file.size());
  EXPECT_EQ('B', file[0]);
  EXPECT_EQ('M', file[1]);
  uint32_t fileSize, offset;
  memcpy(&fileSize, &file[2], 4);
  memcpy(&offset, &file[10], 4);
  EXPECT_EQ(file.size(), fileSize);
  EXPECT_EQ(54u, offset);
  DIBHEADER info;
  memcpy(&info, &file[14], sizeof info);
  EXPECT_EQ(40u, info.biSize);
  EXPECT_EQ(3, info.biWidth);
  EXPECT_EQ(2, info.biHeight);
  EXPECT_EQ(24, info.biBitCount);
  EXPECT_EQ(0u, info.biCompression);
  EXPECT_EQ(24u, info.biSizeImage);
  const uint8_t rows[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
  EXPECT_EQ(0, memcmp(rows, &file[54], sizeof rows));
}

TEST(BmpSnapshot, RefusesPicturesShorterThanTheirFormat) {
  VIDEOFORMAT format = {};
  format.header = testhdr::Header(0, 32, 16, 16);
  std::vector<uint8_t> picture(16 * 16 * 4 - 1);
  std::vector<uint8_t> file;
  EXPECT_FALSE(BuildBmpSnapshot(picture.data(), picture.size(), format, &file));
  EXPECT_FALSE(BuildBmpSnapshot(nullptr, 0, format, &file));
  format.header.biCompression = MakeFourcc('Y', 'V', 'Y', 'U');
  picture.assign(16 * 16 * 2, 0x80);
  EXPECT_TRUE(BuildBmpSnapshot(picture.data(), picture.size(), format, &file));
  format.header.biCompression = MakeFourcc('X', 'X', 'X', 'X');
  EXPECT_FALSE(BuildBmpSnapshot(picture.data(), picture.size(), format, &file));
}

}  // namespace
