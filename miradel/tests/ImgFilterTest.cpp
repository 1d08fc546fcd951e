// The five image filters and their defining edge cases.
#include <gtest/gtest.h>

#include <cmath>

#include "FilterTestFrames.h"
#include "postproc/DeblockFilter.h"
#include "postproc/Denoise3DFilter.h"
#include "postproc/HueSatFilter.h"
#include "postproc/LumaFilter.h"
#include "postproc/TimeSmoothFilter.h"

using namespace filtertest;

namespace {

// Fresh default settings for each test, taken from GetDefaultImgFilterSetting.
ImgFilterSetting Defaults() {
  ImgFilterSetting s;
  GetDefaultImgFilterSetting(s);
  return s;
}

// Saturation scales the distance from 128: at 128 the distance doubles, so 100 → 72 and 150 → 172.
// Hue 180 mirrors chroma around 128, so 100 → about 155. Hue outside -180..180 acts as 180.
TEST(HueSatFilter, SaturationScalesChromaDistanceAndHueIsBounded) {
  struct { int hue, saturation; uint8_t u, v; uint8_t expectU, expectV; bool changes; } cases[] = {
      {0, 64, 100, 150, 100, 150, false},  // neutral: not run
      {0, 128, 100, 150, 72, 172, true},   // distance doubled
      {0, 128, 20, 250, 0, 255, true},     // ... and clamped
      {0, 0, 40, 220, 128, 128, true},     // grey
      {180, 64, 100, 150, 155, 106, true},  // half a turn mirrors chroma around 128
      {500, 64, 100, 150, 155, 106, true},  // beyond 180 acts as 180
      {-900, 64, 100, 150, 155, 106, true},
  };
  for (auto& c : cases) {
    // A 16x4 frame has 8x2 chroma planes, so chroma point (3,1) lies inside them.
    Yv12Frame f(16, 4, 90, c.u, c.v);
    CVideoPicture p = f.Picture();
    ImgFilterSetting s = Defaults();
    s.hue = c.hue;
    s.saturation = c.saturation;
    CHueSatFilter filter;
    ASSERT_EQ(c.changes, filter.Process(p, s)) << c.hue << "/" << c.saturation;
    // At reads through WorkPlane, because the filter writes its result into its own planes and
    // leaves the read-only frame alone.
    EXPECT_NEAR(c.expectU, At(p, 1, 3, 1), 1) << c.hue << "/" << c.saturation;
    EXPECT_NEAR(c.expectV, At(p, 2, 3, 1), 1) << c.hue << "/" << c.saturation;
    EXPECT_EQ(90, At(p, 0, 5, 2));
    EXPECT_EQ(c.u, f.U(3, 1));  // the frame itself is never written
  }
}

// Gain 128 is unity and 256 doubles the value. The offset is added, then the result is clamped to
// 0..255 (250 + 10 → 255, 10 - 20 → 0). The gamma cases fit 255 * (in / 255) ^ (100 / gamma)
// rounded down: 64 → 127 at gamma 200, 128 → 64 at gamma 50.
TEST(LumaFilter, GainOffsetAndGamma) {
  struct { int gain, offset, gamma; uint8_t in, out; } cases[] = {
      {128, 10, 100, 250, 255}, {128, 10, 100, 0, 10}, {256, 0, 100, 100, 200},
      {128, 0, 200, 64, 127},   {128, 0, 200, 255, 255}, {128, 0, 50, 128, 64},
      {128, -20, 100, 10, 0},
  };
  for (auto& c : cases) {
    Yv12Frame f(16, 4, c.in, 128, 128);
    CVideoPicture p = f.Picture();
    ImgFilterSetting s = Defaults();
    s.lumGain = c.gain; s.lumOffset = c.offset; s.gamma = c.gamma;
    CLumaFilter filter;
    ASSERT_TRUE(filter.Process(p, s));
    EXPECT_EQ(c.out, At(p, 0, 7, 3)) << c.gain << " " << c.offset << " " << c.gamma << " " << int(c.in);
  }
  Yv12Frame f(16, 4, 77, 128, 128);
  CVideoPicture p = f.Picture();
  CLumaFilter filter;
  // Default settings are neutral for luma, so Process reports no change.
  EXPECT_FALSE(filter.Process(p, Defaults()));
}

// Rows are compared in blocks of 8 pixels. A block whose summed change is 80 (8 × 10, twice the
// strength) takes the new values. A block with a change of 32 (8 × 4) is blended to 103, between
// the old 100 and the new 104.
TEST(TimeSmoothFilter, StaticPicturesPassLargeChangesFollowSmallOnesAreSmoothed) {
  ImgFilterSetting s = Defaults();  // strength 40
  CTimeSmoothFilter filter;
  Yv12Frame a(16, 2, 100, 128, 128);
  CVideoPicture p = a.Picture();
  ASSERT_TRUE(filter.Process(p, s));
  EXPECT_EQ(100, At(p, 0, 3, 0));  // first frame: follows the source
  p = a.Picture();
  ASSERT_TRUE(filter.Process(p, s));
  EXPECT_EQ(100, At(p, 0, 3, 0));  // static: unchanged
  Yv12Frame b(16, 2, 100, 128, 128);
  for (int x = 0; x < 8; ++x) b.Y(x, 0) = 110;  // SAD 80: twice the strength
  for (int x = 8; x < 16; ++x) b.Y(x, 0) = 104;  // SAD 32: smoothed
  p = b.Picture();
  ASSERT_TRUE(filter.Process(p, s));
  EXPECT_EQ(110, At(p, 0, 2, 0));
  EXPECT_EQ(103, At(p, 0, 10, 0));
  s.smoothStrength = 0;
  p = b.Picture();
  // Strength 0 switches the filter off, so Process reports no change.
  EXPECT_FALSE(filter.Process(p, s));
}

// A width of 20 gives two full blocks (columns 0..15). Columns 16..19 have no block and take the
// new source value 60 unsmoothed.
TEST(TimeSmoothFilter, ColumnsPastTheLastBlockOfEightAreCopied) {
  CTimeSmoothFilter filter;
  Yv12Frame a(20, 2, 50, 128, 128), b(20, 2, 60, 128, 128);
  CVideoPicture p = a.Picture();
  filter.Process(p, Defaults());
  b.Y(0, 0) = 51;  // block 0: small change
  p = b.Picture();
  ASSERT_TRUE(filter.Process(p, Defaults()));
  EXPECT_EQ(60, At(p, 0, 17, 1));
  EXPECT_EQ(60, At(p, 0, 19, 0));
}

// Levels of 6 and above give mode 0x77, and levels of 0 or below give 0. ModeText must produce
// these exact strings for the postprocessing library.
TEST(DeblockFilter, LevelsMapToModesAndTheLibrarysModeText) {
  EXPECT_EQ(0x77, CDeblockFilter::ModeOfLevel(9));
  EXPECT_EQ(0x77, CDeblockFilter::ModeOfLevel(6));
  EXPECT_EQ(0, CDeblockFilter::ModeOfLevel(-1));
  EXPECT_EQ(0, CDeblockFilter::ModeOfLevel(0));
  EXPECT_EQ("hb:y", CDeblockFilter::ModeText(0x02));
  EXPECT_EQ("vb:y/hb", CDeblockFilter::ModeText(0x23));
  EXPECT_EQ("vb/hb/dr:y", CDeblockFilter::ModeText(0x37));
  EXPECT_EQ("vb/hb/dr", CDeblockFilter::ModeText(0x77));
}

// 8 x 8 blocks with a small step between neighbours, as a coarse
// quantiser leaves them.
Yv12Frame BlockyFrame(int w, int h) {
  // Luma alternates between 100 and 104 in a checkerboard of 8x8 blocks. Chroma is flat 128.
  Yv12Frame f(w, h, 0, 128, 128);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.Y(x, y) = static_cast<uint8_t>(100 + 4 * (((x >> 3) + (y >> 3)) & 1));
  return f;
}

// Default settings must change some luma pixels while the frame itself keeps its values. Level -1,
// level 0, deblocking off and a width of 15 must each leave Process returning false.
TEST(DeblockFilter, SmoothsBlockEdgesAndRespectsItsLimits) {
  ImgFilterSetting s = Defaults();
  {
    Yv12Frame f = BlockyFrame(64, 32);
    CVideoPicture p = f.Picture();
    CDeblockFilter filter;
    ASSERT_TRUE(filter.Process(p, s));
    int changed = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) changed += At(p, 0, x, y) != f.Y(x, y);
    EXPECT_GT(changed, 0);
    EXPECT_EQ(100, f.Y(7, 0));  // into its own buffer
  }
  struct { int level; bool on; int w; } off[] = {{-1, true, 64}, {0, true, 64}, {6, false, 64}, {6, true, 15}};
  for (auto& c : off) {
    Yv12Frame f = BlockyFrame(c.w, 32);
    CVideoPicture p = f.Picture();
    s.deblockLevel = c.level;
    s.deblockOn = c.on;
    CDeblockFilter filter;
    EXPECT_FALSE(filter.Process(p, s)) << c.level << " " << c.on << " " << c.w;
  }
}

// The table holds 512 entries indexed by difference + 256. A strength of 0 or below fills it with
// zeros. A positive strength keeps zero at no difference, follows the sign of the difference, and
// never exceeds the difference (entry +200 ≤ 200).
TEST(Denoise3DFilter, TablesOfStrengthsAtOrBelowZeroAreOff) {
  int table[512];
  CDenoise3DFilter::BuildTable(0, table);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(0, table[i]);
  CDenoise3DFilter::BuildTable(-3, table);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(0, table[i]);
  CDenoise3DFilter::BuildTable(6.0, table);
  EXPECT_EQ(0, table[256]);
  EXPECT_GT(table[256 + 3], 0);
  EXPECT_LT(table[256 - 3], 0);
  EXPECT_LE(table[256 + 200], 200);
}

// Sums the squared distance of each luma sample from the flat level 100.
double NoiseEnergy(const CVideoPicture& p, int w, int h) {
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sum += std::pow(At(p, 0, x, y) - 100.0, 2);
  return sum;
}

// The noise moves each sample by -4..+4 in a pattern that shifts each frame. After six frames the
// filtered energy must be below half the input's. With all three strengths at 0, Process still
// returns true but must copy luma exactly.
TEST(Denoise3DFilter, ReducesNoiseOverTimeAndIsOffAtStrengthZero) {
  // Flat grey with noise that changes from frame to frame.
  auto noisy = [](int frame) {
    Yv12Frame f(32, 16, 100, 128, 128);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) f.Y(x, y) = static_cast<uint8_t>(100 + ((x * 7 + y * 13 + frame * 5) % 9) - 4);
    return f;
  };
  CDenoise3DFilter filter;
  double in = 0, out = 0;
  for (int frame = 0; frame < 6; ++frame) {
    Yv12Frame f = noisy(frame);
    CVideoPicture p = f.Picture();
    in = NoiseEnergy(f.Picture(), 32, 16);
    ASSERT_TRUE(filter.Process(p, Defaults()));
    out = NoiseEnergy(p, 32, 16);
    if (frame == 0) {
      EXPECT_LE(out, in);  // the first frame is its own history
    }
  }
  EXPECT_LT(out, in * 0.5);

  Yv12Frame f = noisy(0);
  CVideoPicture p;
  ImgFilterSetting off = Defaults();
  off.denoiseLumaSpatial = off.denoiseChromaSpatial = off.denoiseLumaTemporal = 0;
  CDenoise3DFilter idle;
  for (int frame = 0; frame < 2; ++frame) {
    p = f.Picture();
    ASSERT_TRUE(idle.Process(p, off));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(f.Y(x, y), At(p, 0, x, y));
  }
}

}  // namespace
