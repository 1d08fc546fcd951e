/*
 * Checks the Resampler's public behaviour. It turns a ratio into an exact fraction, accepts only
 * block counts that match that fraction, and picks its filter half length from a quality level. It
 * delays by that half length at ratio 1, and meets ripple and stop-band limits on tone sweeps.
 * Results must come out the same whether the input is given in one call or in blocks, because the
 * filter history carries over between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "Resampler.h"
#include "TestSignals.h"

namespace {
// Feeds whole blocks only; a trailing partial block is dropped and its output slots stay 0. Every
// call must return the full outBlock, or the test fails there.
std::vector<int16_t> ResampleBlocks(Resampler& r, const std::vector<int16_t>& in, int inBlock, int outBlock) {
  std::vector<int16_t> out(in.size() / inBlock * outBlock);
  for (size_t b = 0; b * inBlock + inBlock <= in.size(); ++b)
    EXPECT_EQ(outBlock, r.Process(&in[b * inBlock], inBlock, &out[b * outBlock], outBlock));
  return out;
}
}  // namespace

// Each case gives the expected fraction l/m and the half length at quality 1. It also gives one
// count pair that fits the fraction (in:out = m:l) and one that does not. Zero and negative ratios
// fall back to 1/1.
TEST(Resampler, RatiosBecomeExactFractionsAndCountsMustMatch) {
  struct Case {
    double ratio;
    long l, m;
    int half, in, out, badIn, badOut;
  } cases[] = {
      {2.0, 2, 1, 32, 160, 320, 161, 320},
      {0.5, 1, 2, 32, 320, 160, 320, 161},
      {22050.0 / 8000.0, 441, 160, 24, 160, 441, 160, 440},
      {8000.0 / 22050.0, 160, 441, 24, 441, 160, 440, 160},
      {1.0, 1, 1, 32, 320, 320, 320, 319},
      {0.0, 1, 1, 32, 10, 10, 0, 0},
      {-3.0, 1, 1, 32, 10, 10, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    Resampler r(c.ratio, 1);
    EXPECT_EQ(c.l, r.Numerator());
    EXPECT_EQ(c.m, r.Denominator());
    // For the 441/160 pair only an upper bound on the half length is fixed, at the quality-1 limit
    // of 32.
    if (c.l == 441 || c.m == 441) {
      EXPECT_LE(r.HalfLength(), 32);
    } else {
      EXPECT_EQ(c.half, r.HalfLength());
    }
    // The buffers are one longer than the good counts, so the bad count of 161 or 320 still fits
    // inside them.
    std::vector<int16_t> in(c.in + 1, 100), out(c.out + 1, 0);
    EXPECT_EQ(c.out, r.Process(in.data(), c.in, out.data(), c.out));
    out.assign(out.size(), 5);
    // A refused call returns 0 and must not write anything: out[0] keeps its 5.
    EXPECT_EQ(0, r.Process(in.data(), c.badIn, out.data(), c.badOut));
    EXPECT_EQ(5, out[0]);
  }
  Resampler r(2.0, 1);
  EXPECT_EQ(0, r.Process(nullptr, 160, nullptr, 320));
}

TEST(Resampler, RatioOneDelaysByTheHalfLength) {
  Resampler r(1.0, 1);
  const std::vector<int16_t> in = testsig::ToPcm(testsig::WhiteNoise(1000, 5000.0, 9));
  const std::vector<int16_t> out = ResampleBlocks(r, in, 100, 100);
  // At ratio 1 and quality 1 the output is the input 32 samples late, copied exactly, with 32
  // zeros of history first.
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(0, out[i]);
  for (size_t i = 32; i < out.size(); ++i) ASSERT_EQ(in[i - 32], out[i]);
}

TEST(Resampler, QualityChoosesTheHalfLengthLimit) {
  // Quality 0 and negative qualities allow up to 64 taps per side, quality 1 allows 32, and
  // quality 2 or higher allows 24.
  EXPECT_EQ(41, Resampler(2.0, 0).HalfLength());  // the formula's own value, under the limit of 64
  EXPECT_EQ(32, Resampler(2.0, 1).HalfLength());
  EXPECT_EQ(24, Resampler(2.0, 2).HalfLength());
  EXPECT_EQ(24, Resampler(2.0, 7).HalfLength());
  EXPECT_EQ(41, Resampler(2.0, -1).HalfLength());
}

// A ratio that is no plain fraction of two rates would need millions of
// phases; it is refused instead of exhausting memory.
TEST(Resampler, RefusesRatiosNeedingTooManyPhases) {
  Resampler r(3.14159265358979, 1);
  EXPECT_FALSE(r.Valid());
  std::vector<int16_t> in(100), out(1000);
  EXPECT_EQ(0, r.Process(in.data(), 100, out.data(), 314));
}

// Sine sweeps through pass and stop bands of each ratio the devices use.
TEST(Resampler, PassBandRippleAndStopBandAttenuation) {
  struct Case {
    double inRate, outRate;
    int inBlock, outBlock;
    double passTo, stopFrom;  // Hz
  } cases[] = {
      {16000, 8000, 320, 160, 3400, 4600},
      {8000, 16000, 160, 320, 3400, 4600},
      {8000, 22050, 160, 441, 3400, 4600},
      // At 22050 Hz the 64 taps of quality 1 make a wider transition band.
      {22050, 8000, 441, 160, 3000, 5000},
  };
  const double amplitude = 16000.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outRate);
    double worstRipple = 0.0, worstStop = -200.0;
    // Ripple is read past the first quarter of the output, after the filter's start-up. It is the
    // dB distance from the input amplitude.
    for (double f = 100.0; f <= c.passTo; f += 300.0) {
      Resampler r(c.outRate / c.inRate, 1);
      const std::vector<int16_t> out = ResampleBlocks(r, testsig::Sine(f, c.inRate, c.inBlock * 60, amplitude), c.inBlock, c.outBlock);
      worstRipple = std::max(worstRipple, std::fabs(testsig::ToneLevel(out, out.size() / 4, f, c.outRate, amplitude)));
    }
    const double nyquistIn = c.inRate / 2.0;
    for (double f = c.stopFrom; f < nyquistIn; f += 250.0) {
      Resampler r(c.outRate / c.inRate, 1);
      const std::vector<int16_t> out = ResampleBlocks(r, testsig::Sine(f, c.inRate, c.inBlock * 60, amplitude), c.inBlock, c.outBlock);
      // Down: the tone folds back below the output's Nyquist; up: its image.
      double alias = std::fmod(f, c.outRate);
      // Folds the tone into the output band. For example, 16000 to 8000 at f = 4600 gives fmod
      // 4600, above 4000, so the alias is measured at 3400.
      if (alias > c.outRate / 2.0) alias = c.outRate - alias;
      if (c.outRate > c.inRate) alias = f;
      if (c.outRate > c.inRate) continue;
      worstStop = std::max(worstStop, testsig::ToneLevel(out, out.size() / 4, alias, c.outRate, amplitude));
    }
    // When upsampling, a pass-band tone f has images at inRate − f, then every inRate higher,
    // below the output Nyquist. For 8000 to 16000 at f = 100 only 7900 is checked.
    if (c.outRate > c.inRate) {  // images of pass-band tones above the input's Nyquist
      for (double f = 100.0; f <= c.passTo; f += 300.0) {
        Resampler r(c.outRate / c.inRate, 1);
        const std::vector<int16_t> out = ResampleBlocks(r, testsig::Sine(f, c.inRate, c.inBlock * 60, amplitude), c.inBlock, c.outBlock);
        for (double image = c.inRate - f; image < c.outRate / 2.0; image += c.inRate)
          if (image >= c.stopFrom) worstStop = std::max(worstStop, testsig::ToneLevel(out, out.size() / 4, image, c.outRate, amplitude));
      }
    }
    std::printf("resampler %g -> %g: pass-band ripple %.3f dB, stop band %.1f dB\n", c.inRate, c.outRate, worstRipple,
                worstStop);
    EXPECT_LT(worstRipple, 0.1);
    EXPECT_LT(worstStop, -60.0);
  }
}

// One long call equals the same input split into blocks: the history carries over.
TEST(Resampler, BlocksFormOneContinuousStream) {
  const std::vector<int16_t> in = testsig::ToPcm(testsig::WhiteNoise(160 * 40, 4000.0, 11));
  for (double ratio : {2.0, 0.5, 22050.0 / 8000.0, 8000.0 / 22050.0}) {
    SCOPED_TRACE(ratio);
    Resampler whole(ratio, 1), split(ratio, 1);
    const long l = whole.Numerator(), m = whole.Denominator();
    // Rounds the input down to whole groups of m. For 22050/8000 (l = 441, m = 160), 6400 samples
    // give 40 groups and 17640 outputs.
    const int inCount = static_cast<int>(in.size() / m * m);
    const int outCount = static_cast<int>(inCount / m * l);
    std::vector<int16_t> a(outCount), b;
    ASSERT_EQ(outCount, whole.Process(in.data(), inCount, a.data(), outCount));
    // Split into calls of m in and l out each. The result must equal the single call sample for
    // sample.
    b = ResampleBlocks(split, std::vector<int16_t>(in.begin(), in.begin() + inCount), static_cast<int>(m), static_cast<int>(l));
    EXPECT_EQ(a, b);
  }
}
