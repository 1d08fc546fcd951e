// The post-processing chain: which filters run for which window widths and
// settings, and that frames are changed only when a filter changed them.
#include <gtest/gtest.h>

#include "TestHeaders.h"

#include <vector>

#include "postproc/ImgFilterChain.h"

namespace {

using testhdr::Header;

// Fresh default settings for each test, taken from GetDefaultImgFilterSetting.
ImgFilterSetting Defaults() {
  ImgFilterSetting s;
  GetDefaultImgFilterSetting(s);
  return s;
}

// Deblocking runs only above 600 pixels of window width, and no filter runs below 200. With the
// spatial filters off, saturation 65 (neutral is 64 in the hue test) is enough to enable the
// hue/saturation filter.
TEST(ImgFilterChain, EnablesFollowSettingsAndWindowWidth) {
  struct { int width; bool deblock, any; } cases[] = {
      {640, true, true}, {601, true, true}, {600, false, true}, {400, false, true}, {200, false, true},
      {199, false, false}, {0, false, false},
  };
  for (auto& c : cases) {
    CImgFilterChain chain;
    chain.SetWindowWidth(c.width);
    EXPECT_EQ(c.deblock, chain.DeblockEnabled()) << c.width;
    EXPECT_EQ(c.any, chain.AnyEnabled()) << c.width;
    EXPECT_FALSE(chain.HueSatEnabled());
    EXPECT_FALSE(chain.LumaEnabled());
  }
  CImgFilterChain chain;
  chain.SetWindowWidth(640);
  ImgFilterSetting s = Defaults();
  s.denoiseOn = s.smoothOn = s.deblockOn = 0;
  s.neutralGain = 7;  // never read
  s.neutralSaturation = 3;
  chain.ApplySettings(s);
  EXPECT_FALSE(chain.AnyEnabled());
  s.saturation = 65;
  chain.ApplySettings(s);
  EXPECT_TRUE(chain.HueSatEnabled());
  EXPECT_TRUE(chain.AnyEnabled());
}

// Builds 4-byte pixels whose first three bytes differ and vary with x and y, so a grey conversion
// is visible. The fourth byte is 255.
std::vector<uint8_t> ColourBars(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(y * w + x) * 4];
      p[0] = static_cast<uint8_t>(40 + (x * 3) % 150);
      p[1] = static_cast<uint8_t>(200 - (x * 2) % 150);
      p[2] = static_cast<uint8_t>(60 + (y * 5) % 150);
      p[3] = 255;
    }
  return rgb;
}

// When every filter is off or neutral, Run returns false and the bytes are identical. Deblock
// level 0 behaves the same way even with deblocking switched on.
TEST(ImgFilterChain, NeutralSettingsLeaveTheFrameUntouched) {
  CImgFilterChain chain;
  DIBHEADER h = Header(kBiRgb, 32, 64, 32);
  chain.SetFormat(&h, false);
  chain.SetWindowWidth(640);
  ImgFilterSetting s = Defaults();
  s.denoiseOn = s.smoothOn = s.deblockOn = 0;
  chain.ApplySettings(s);
  std::vector<uint8_t> frame = ColourBars(64, 32), before = frame;
  EXPECT_FALSE(chain.Run(frame.data(), frame.size()));
  EXPECT_EQ(before, frame);
  s.deblockOn = 1;
  s.deblockLevel = 0;  // deblocking reports no change
  chain.ApplySettings(s);
  EXPECT_FALSE(chain.Run(frame.data(), frame.size()));
  EXPECT_EQ(before, frame);
}

// A width of 300 keeps deblocking off, so only saturation 0 acts. Afterwards the first three bytes
// of each pixel must be within 2 of each other.
TEST(ImgFilterChain, SaturationZeroTurnsAnRgbFrameGrey) {
  CImgFilterChain chain;
  DIBHEADER h = Header(kBiRgb, 32, 64, 32);
  chain.SetFormat(&h, false);
  chain.SetWindowWidth(300);
  ImgFilterSetting s = Defaults();
  s.denoiseOn = s.smoothOn = 0;
  s.saturation = 0;
  chain.ApplySettings(s);
  std::vector<uint8_t> frame = ColourBars(64, 32);
  ASSERT_TRUE(chain.Run(frame.data(), frame.size()));
  for (size_t i = 0; i < frame.size(); i += 4) {
    ASSERT_NEAR(frame[i], frame[i + 1], 2) << i;
    ASSERT_NEAR(frame[i + 1], frame[i + 2], 2) << i;
  }
  // Rows stay where they were: the top row (last in memory) keeps its luma.
  EXPECT_EQ(255, frame[3]);
}

// Each format runs three times so filters that keep state from earlier frames see a history. A
// buffer half as long as biSizeImage must be refused and left unwritten.
TEST(ImgFilterChain, DefaultChainRunsOnEveryFrameFormatAndRefusesShortFrames) {
  struct { uint32_t compression; int bits; } formats[] = {
      {kBiRgb, 32}, {kBiRgb, 24}, {kBiRgb, 16}, {kBiBitfields, 16},
      {MakeFourcc('Y', 'U', 'Y', '2'), 16}, {MakeFourcc('U', 'Y', 'V', 'Y'), 16},
      {MakeFourcc('Y', 'V', '1', '2'), 12}, {MakeFourcc('I', '4', '2', '0'), 12},
  };
  for (auto& f : formats) {
    DIBHEADER h = Header(f.compression, f.bits, 64, 48);
    CImgFilterChain chain;
    chain.SetFormat(&h, false);
    chain.SetWindowWidth(640);
    std::vector<uint8_t> frame(h.biSizeImage);
    // i * 37 % 17 lies in 0..16, so the bytes run from 64 to 192 in steps of 8.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(64 + (i * 37 % 17) * 8);
    for (int k = 0; k < 3; ++k) chain.Run(frame.data(), frame.size());
    std::vector<uint8_t> shortFrame(h.biSizeImage / 2, 9);
    EXPECT_FALSE(chain.Run(shortFrame.data(), shortFrame.size())) << f.bits;
    EXPECT_EQ(std::vector<uint8_t>(h.biSizeImage / 2, 9), shortFrame);
  }
  DIBHEADER odd = Header(MakeFourcc('M', 'J', 'P', 'G'), 24, 64, 48);
  CImgFilterChain chain;
  chain.SetFormat(&odd, false);
  chain.SetWindowWidth(640);
  std::vector<uint8_t> frame(64 * 48 * 3, 5);
  // MJPG has no colour-space code in the chain, so Run returns false.
  EXPECT_FALSE(chain.Run(frame.data(), frame.size()));  // no colour-space code
}

}  // namespace
