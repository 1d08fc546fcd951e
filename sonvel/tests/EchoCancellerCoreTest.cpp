#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EchoCancellerCore.h"
#include "HighPassFilter.h"
#include "TestSignals.h"

TEST(EchoCancellerCore, InitAcceptsOnlySupportedParameters) {
  struct Case {
    int rate;
    float blockMs, tailMs;
    bool ok;
    int block;
  } cases[] = {
      {16000, 2.0f, 128.0f, true, 32}, {8000, 2.0f, 128.0f, true, 16},  {16000, 0.5f, 64.0f, true, 8},
      {16000, 10.0f, 999.0f, true, 160}, {44100, 2.0f, 128.0f, false, 0}, {16000, 0.4f, 128.0f, false, 0},
      {16000, 11.0f, 128.0f, false, 0},  {8000, 0.7f, 128.0f, false, 0},  {0, 2.0f, 128.0f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    SCOPED_TRACE(c.blockMs);
    EchoCancellerCore core;
    EXPECT_EQ(c.ok, core.Init(c.rate, c.blockMs, c.tailMs));
    EXPECT_EQ(c.block, core.BlockSize());
  }
}

TEST(EchoCancellerCore, RefusesBlocksOfTheWrongLengthOrBeforeInit) {
  std::vector<int16_t> far(64, 100), nearIn(64, 200), out(64, 7);
  EchoCancellerCore idle;
  EXPECT_FALSE(idle.Process(far.data(), nearIn.data(), out.data(), 32));
  EchoCancellerCore core;
  ASSERT_TRUE(core.Init(16000, 2.0f, 128.0f));
  EXPECT_FALSE(core.Process(far.data(), nearIn.data(), out.data(), 31));
  EXPECT_FALSE(core.Process(far.data(), nearIn.data(), out.data(), 64));
  EXPECT_EQ(7, out[0]);
  EXPECT_TRUE(core.Process(far.data(), nearIn.data(), out.data(), 32));
}

// The delay control's table: a stage below 5 ms moves the reference 20 ms
// later, at 40 ms or more 20 ms earlier, between 20 and 40 ms so that the
// peak falls about 12 ms into the filter; nothing in the first 30 s and at
// most once per 30 s. A new bulk delay goes on trial; where the bulk delay
// cannot go (below 0, beyond the delay line) a frame is to be dropped.
TEST(EchoCancellerCore, DelayControlFollowsTheEstimateAfterTheHoldPeriod) {
  struct Case {
    int estimate;
    int baseMs;
    int state;
    int trialMs;  // -1: no trial
  } cases[] = {{1, 0, -1, -1},  {0, 0, -1, -1},  {1, 20, 0, 0},   {20, 0, 0, 20},  {30, 20, 0, 40},
               {20, 60, 1, -1}, {11, 0, 0, 10},  {15, 20, 0, 38}, {19, 0, 0, 26},  {3, 0, 0, -1},
               {10, 0, 0, -1},  {-1, 0, 0, -1}};  // 3: 6 ms, 10: 20 ms
  for (const Case& c : cases) {
    SCOPED_TRACE(c.estimate);
    SCOPED_TRACE(c.baseMs);
    EchoCancellerCore core;
    ASSERT_TRUE(core.Init(16000, 2.0f, 128.0f));
    core.SetBaseDelay(c.baseMs * 16);
    EXPECT_EQ(15000, core.HoldCountdown());
    for (int block = 0; block < 15000; ++block) {
      core.RunDelayControl(c.estimate);
      ASSERT_EQ(0, core.State());
      ASSERT_EQ(-1, core.TrialBulkDelay());
    }
    core.RunDelayControl(c.estimate);
    EXPECT_EQ(c.state, core.State());
    EXPECT_EQ(c.trialMs < 0 ? -1 : c.trialMs * 16, core.TrialBulkDelay());
    EXPECT_EQ(c.baseMs * 16, core.BulkDelay());  // only a trial that wins moves it
    if (c.state == 0 && c.trialMs < 0) continue;  // 5 to 20 ms, or no estimate: nothing acted
    // Acted: the same estimate is ignored, and a new one waits another 30 s.
    core.RunDelayControl(c.estimate);
    EXPECT_EQ(0, core.State());
  }
}

// Far silence and no echo: the output follows the high-passed near signal
// after the filter bank's delay (the lattice does not touch the near
// spectrum; the residual suppression stays at its floor of 0 dB and -6 dB).
TEST(EchoCancellerCore, WithoutEchoTheOutputFollowsTheHighPassedNear) {
  EchoCancellerCore core;
  ASSERT_TRUE(core.Init(16000, 2.0f, 128.0f));
  core.SetPostFilter(false);
  const size_t n = 16000 * 2;
  const std::vector<int16_t> nearIn = testsig::ToPcm(testsig::WhiteNoise(n, 3000.0, 3));
  std::vector<int16_t> far(n), out(n);
  for (size_t i = 0; i < n; ++i) far[i] = static_cast<int16_t>(i * 7 % 16);  // dither-like reference
  for (size_t b = 0; b < n; b += 32) ASSERT_TRUE(core.Process(&far[b], &nearIn[b], &out[b], 32));

  std::vector<int16_t> filtered(nearIn);
  HighPassFilter hp;
  hp.Apply(filtered.data(), static_cast<int>(n));
  double best = -1e9;
  for (int delay = 300; delay < 400; ++delay) {
    double signal = 0.0, error = 0.0;
    for (size_t i = 8000; i < n; ++i) {
      const double ref = filtered[i - delay] * 1.045;  // the bank's gain
      signal += ref * ref;
      error += (out[i] - ref) * (out[i] - ref);
    }
    best = std::max(best, testsig::Db(signal / error));
  }
  EXPECT_GT(best, 25.0);
}

TEST(HighPassFilter, RemovesDcAndSaturatesBothEnds) {
  HighPassFilter hp;
  std::vector<int16_t> dc(16000, 10000);
  hp.Apply(dc.data(), 16000);
  EXPECT_LT(std::abs(dc.back()), 150);  // about -40 dB at DC
  EXPECT_EQ(32767, SaturateToPcm16(40000.4));
  EXPECT_EQ(-32768, SaturateToPcm16(-40000.4));
  EXPECT_EQ(-3, SaturateToPcm16(-2.6));
  // Halves go to the even neighbour, as the C library's lrint takes them.
  EXPECT_EQ(2, SaturateToPcm16(2.5));
  EXPECT_EQ(4, SaturateToPcm16(3.5));
  EXPECT_EQ(-2, SaturateToPcm16(-2.5));
  EXPECT_EQ(32766, SaturateToPcm16(32766.4));
  EXPECT_EQ(0, SaturateToPcm16(std::nan("")));
  // A full-scale step overshoots past the 16-bit range: it is limited, not wrapped.
  HighPassFilter step;
  std::vector<int16_t> x(8, -32768);
  x[0] = 0;
  for (int i = 4; i < 8; ++i) x[i] = 32767;
  step.Apply(x.data(), 8);
  EXPECT_EQ(32767, x[4]);
}
