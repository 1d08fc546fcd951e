#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EchoCancellerCore.h"
#include "HighPassFilter.h"
#include "PairingTrial.h"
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
// later; at 40 ms or more it moves it so that the peak falls the headroom
// (30 ms) into the filter, never nearer its start: a path that then
// shortens by less stays inside the filter (the peak was taken to 12 ms,
// and a path 14 ms shorter put the echo ahead of the filter, which took
// only its tail off, 25 dB, for 23 s). Nothing in the first 30 s and at
// most once per 30 s, never twice for the same estimate, and nothing while
// a trial runs. A new bulk delay goes on trial; where the bulk delay cannot
// go (below 0, beyond the delay line: 62 ms) a frame is to be dropped,
// earlier only where the peak lies 60 ms in or more (a frame dropped is
// heard, and at 50 ms a room's tail still fits).
TEST(EchoCancellerCore, DelayControlFollowsTheEstimateAfterTheHoldPeriod) {
  struct Case {
    int estimate;
    int baseMs;
    int state;
    int trialMs;  // -1: no trial
  } cases[] = {{1, 0, -1, -1}, {0, 0, -1, -1},  {1, 20, 0, 0},   {20, 0, 0, 10},  {30, 20, 0, 50},
               {25, 50, 0, 62}, {30, 62, 1, -1}, {25, 62, 0, -1}, {11, 0, 0, -1},  {15, 20, 0, -1},
               {19, 0, 0, -1},  {3, 0, 0, -1},   {10, 0, 0, -1},  {-1, 0, 0, -1}};  // 3: 6 ms, 10: 20 ms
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
    // Acted: another 30 s of hold begin, in which no estimate acts, not even
    // another one that would (estimate ^ 1: the same step, 2 ms off).
    const int other = c.estimate ^ 1;
    EXPECT_EQ(14999, core.HoldCountdown());
    for (int block = 0; block < 14999; ++block) {
      core.RunDelayControl(other);
      ASSERT_EQ(0, core.State());
      ASSERT_EQ(c.trialMs < 0 ? -1 : c.trialMs * 16, core.TrialBulkDelay());
    }
    if (c.trialMs >= 0) {
      // While the trial runs, nothing else is proposed, the hold over or not.
      core.RunDelayControl(other);
      EXPECT_EQ(0, core.State());
      EXPECT_EQ(c.trialMs * 16, core.TrialBulkDelay());
      continue;
    }
    // After the hold the estimate that acted is not acted on again, while
    // another one is.
    core.RunDelayControl(c.estimate);
    EXPECT_EQ(0, core.State());
    core.RunDelayControl(other);
    EXPECT_EQ(c.state, core.State());
  }
}

// A trial of a new bulk delay is judged on far-end sound alone. The delay
// control may propose one 30 s into a call whatever the far end does; where
// that was in a pause, the trial's filter at the later bulk delay hears
// the far end's first blocks after the pause as silence, while the filter
// in use leaves its small misfit of the returning echo: the trial left
// less on those blocks and took over at once (its time had run in the
// pause), with a filter that had learnt nothing (the calls road: 10 dB for
// two seconds where the filter in use cancelled 23). Now it has a second of
// far-end sound to show what it cancels, and the filter in use stays.
TEST(EchoCancellerCore, ATrialProposedInAPauseWaitsForTheFarEndToTalk) {
  const int block = 32, echoDelay = 960;  // 60 ms: the delay control moves the reference 20 ms
  const int talkBlocks = 14500, pauseBlocks = 1500, afterBlocks = 250;
  const int total = talkBlocks + pauseBlocks + afterBlocks;
  const std::vector<double> noise = testsig::WhiteNoise(static_cast<size_t>(total) * block, 3000.0, 5);
  std::vector<int16_t> far(noise.size(), 0), near(noise.size(), 0), out(block);
  for (size_t i = 0; i < far.size(); ++i) {
    const size_t b = i / block;
    if (b < static_cast<size_t>(talkBlocks) || b >= static_cast<size_t>(talkBlocks + pauseBlocks))
      far[i] = static_cast<int16_t>(noise[i]);
  }
  for (size_t i = echoDelay; i < near.size(); ++i) near[i] = static_cast<int16_t>(0.4 * far[i - echoDelay]);
  EchoCancellerCore core;
  ASSERT_TRUE(core.Init(16000, 2.0f, 128.0f));
  bool proposedInPause = false;
  for (int b = 0; b < total; ++b) {
    // The echo lies 60 ms in: once the 30 s are over, the reference is to
    // move 20 ms.
    if (b == talkBlocks + pauseBlocks / 2) core.RunDelayControl(30, false);
    ASSERT_TRUE(core.Process(&far[b * block], &near[b * block], out.data(), block));
    if (b >= talkBlocks && b < talkBlocks + pauseBlocks && core.TrialBulkDelay() >= 0) proposedInPause = true;
  }
  ASSERT_TRUE(proposedInPause) << "the delay control proposed nothing in the pause";
  EXPECT_EQ(0, core.TrialsTaken()) << "a trial took over on the first blocks after the pause";
  EXPECT_EQ(0, core.BulkDelay());
}

// The same holds for another pairing on trial: its frames count only where
// the far end talks. One begun in a pause took over on the first frame of
// far-end sound after it, where its filter (the far audio of a later
// pairing) left nothing and the filter in use its misfit.
TEST(PairingTrial, IsJudgedOnFarEndSoundAlone) {
  const int frame = PairingTrial::kBlocksPerFrame * 32;
  EchoCancellerCore inUse;
  ASSERT_TRUE(inUse.Init(16000, 2.0f, 128.0f));
  PairingTrial trial;
  ASSERT_TRUE(trial.Start(-320, inUse, nullptr));
  const std::vector<int16_t> silence(frame, 0), dither(frame, 3);
  std::vector<int16_t> out(frame);
  for (int f = 0; f < 2 * PairingTrial::kMinFramesNew; ++f)
    ASSERT_EQ(PairingTrial::kRunning, trial.Run(dither.data(), silence.data(), silence.data(), false, out.data()));
  // The far end talks again; the filter in use leaves a little of the
  // returning echo, the trial's, on the far audio of before, nothing.
  const std::vector<double> noise = testsig::WhiteNoise(frame, 3000.0, 9);
  std::vector<int16_t> reference(frame), misfit(frame);
  for (int i = 0; i < frame; ++i) {
    reference[i] = static_cast<int16_t>(noise[i]);
    misfit[i] = static_cast<int16_t>(0.05 * noise[i]);
  }
  EXPECT_EQ(PairingTrial::kRunning, trial.Run(silence.data(), silence.data(), misfit.data(), true, out.data()));
  EXPECT_EQ(1, trial.JudgedFrames());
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
