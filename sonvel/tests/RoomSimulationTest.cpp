#include <gtest/gtest.h>

#include <cstdio>

#include "PipelineRunner.h"
#include "RoomSimulator.h"

using room::PipelineRun;
using room::Scenario;
using room::Signals;

namespace {
const size_t kBankDelay = 353;  // samples from near input to canceller output
const int kPeriodsIn30s = 1500;

int BulkChanges(const PipelineRun& run, int* firstPeriod) {
  int changes = 0, last = 0;
  *firstPeriod = -1;
  for (size_t p = 0; p < run.bulkDelay.size(); ++p)
    if (run.bulkDelay[p] != last) {
      last = run.bulkDelay[p];
      if (changes++ == 0) *firstPeriod = static_cast<int>(p);
    }
  return changes;
}
}  // namespace

// Steady-state ERLE and time to 10 dB over echo paths of several delays and
// echo return losses.
TEST(RoomSimulation, ConvergesOnEveryDelayAndEchoReturnLoss) {
  struct Case {
    int delayMs;
    double erlDb;
  } cases[] = {{8, 6.0}, {16, 12.0}, {30, 9.0}, {50, 6.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delayMs);
    Scenario s;
    s.delayMs = c.delayMs;
    s.erlDb = c.erlDb;
    s.seconds = 20.0;
    s.seed = 40 + c.delayMs;
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    const double erle = room::Erle(sig.echo, sig.near, run.out, 10.0, 20.0, kBankDelay);
    const double t10 = room::TimeTo10Db(sig.echo, sig.near, run.out, 0.0, kBankDelay);
    std::printf("room %d ms, ERL %.0f dB: steady-state ERLE %.1f dB, time to 10 dB %.2f s\n", c.delayMs, c.erlDb, erle,
                t10);
    EXPECT_GT(erle, 25.0);
    EXPECT_GE(t10, 0.0);
    EXPECT_LT(t10, 3.0);
  }
}

TEST(RoomSimulation, ReconvergesAfterThePathChanges) {
  Scenario s;
  s.delayMs = 16;
  s.erlDb = 9.0;
  s.changeAt = 10.0;
  s.delayMs2 = 8;
  s.erlDb2 = 6.0;
  s.seconds = 20.0;
  const Signals sig = room::Make(s);
  const PipelineRun run = room::RunPipeline(sig);
  const double before = room::Erle(sig.echo, sig.near, run.out, 5.0, 10.0, kBankDelay);
  const double t10 = room::TimeTo10Db(sig.echo, sig.near, run.out, 10.0, kBankDelay);
  const double after = room::Erle(sig.echo, sig.near, run.out, 15.0, 20.0, kBankDelay);
  std::printf("path change: ERLE %.1f dB before, back to 10 dB in %.2f s, %.1f dB after\n", before, t10, after);
  EXPECT_GT(before, 25.0);
  EXPECT_GE(t10, 0.0);
  EXPECT_LT(t10, 3.0);
  EXPECT_GT(after, 20.0);
}

// Near speech during far speech: the canceller passes the near talker with
// little loss. The lattice has no double-talk detector, so it follows the
// near talker for the time and lets echo through; it is back above 10 dB
// shortly after the double talk ends.
TEST(RoomSimulation, DoubleTalkKeepsTheNearSpeech) {
  Scenario s;
  s.delayMs = 16;
  s.erlDb = 9.0;
  s.seconds = 18.0;
  s.talkFrom = 12.0;
  s.talkTo = 16.0;
  const room::DoubleTalkSet set = room::MakeDoubleTalkSet(s);
  const Signals& withTalk = set.withTalk;
  const PipelineRun a = room::RunPipeline(withTalk), b = room::RunPipeline(set.withoutTalk),
                    c = room::RunPipeline(set.alone);
  const double attenuation = room::RatioToDifference(withTalk.talk, a.out, b.out, 12.0, 16.0, kBankDelay);
  const double erle = room::RatioToDifference(withTalk.echo, a.out, c.out, 12.0, 16.0, kBankDelay);
  const double recovery = room::TimeTo10Db(withTalk.echo, withTalk.near, a.out, 16.0, kBankDelay);
  std::printf("double talk: near speech attenuated %.1f dB, ERLE %.1f dB, 10 dB again %.2f s after\n", attenuation,
              erle, recovery);
  EXPECT_LT(attenuation, 6.5);  // the residual-echo gain never goes below -6 dB
  EXPECT_GE(recovery, 0.0);
  EXPECT_LT(recovery, 2.0);
}

// The delay control on long runs: nothing in the first 30 s; a peak between
// 20 and 40 ms moves the bulk delay once; at 40 ms or more one near frame is
// dropped (and the bulk delay follows 30 s later); below 5 ms one far frame.
TEST(RoomSimulation, DelayControlActsOnlyAfterThirtySeconds) {
  {
    Scenario s;
    s.delayMs = 30;
    s.seconds = 40.0;
    s.seed = 7;
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    int first = -1;
    EXPECT_EQ(1, BulkChanges(run, &first));
    EXPECT_GE(first, kPeriodsIn30s);
    EXPECT_GE(run.bulkDelay.back(), 10 * 16);
    EXPECT_LE(run.bulkDelay.back(), 26 * 16);
    EXPECT_TRUE(run.droppedNear.empty());
    EXPECT_EQ(0, run.droppedFar);
    std::printf("30 ms room: bulk delay %d ms from %.1f s, ERLE %.1f dB after\n", run.bulkDelay.back() / 16,
                first / 50.0, room::Erle(sig.echo, sig.near, run.out, first / 50.0 + 3.0, 40.0, kBankDelay));
  }
  {
    Scenario s;
    s.delayMs = 50;
    s.seconds = 70.0;
    s.seed = 8;
    s.whiteFar = true;  // a steady reference: the echo peak settles reliably
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    ASSERT_EQ(1u, run.droppedNear.size());
    EXPECT_GE(run.droppedNear[0], kPeriodsIn30s);
    int first = -1;
    EXPECT_EQ(1, BulkChanges(run, &first));
    EXPECT_GE(first, run.droppedNear[0] + kPeriodsIn30s);
    EXPECT_EQ(0, run.droppedFar);
    // The dropped frame skips the core but not the cancelling: it goes out
    // with the reduction of the frames before it, not as raw echo.
    const size_t at = static_cast<size_t>(run.droppedNear[0]) * room::kFrame;
    const double skipped = testsig::Db(testsig::Power(&sig.near[at], room::kFrame) /
                                       (testsig::Power(&run.out[at], room::kFrame) + 1e-9));
    EXPECT_GT(skipped, 20.0);
    std::printf("50 ms room: near frame dropped at %.1f s (echo reduced %.1f dB), bulk delay %d ms from %.1f s, "
                "ERLE %.1f dB at the end\n",
                run.droppedNear[0] / 50.0, skipped, run.bulkDelay.back() / 16, first / 50.0,
                room::Erle(sig.echo, sig.near, run.out, 65.0, 70.0, kBankDelay));
  }
  {
    Scenario s;
    s.delayMs = 0;
    s.seconds = 45.0;
    s.seed = 1;
    s.whiteFar = true;
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    EXPECT_EQ(1, run.droppedFar);
    EXPECT_GE(run.firstDropFarPeriod, kPeriodsIn30s);
    EXPECT_TRUE(run.droppedNear.empty());
    std::printf("0 ms room: far frame dropped at %.1f s\n", run.firstDropFarPeriod / 50.0);
  }
}

// A path that gets shorter after the delay control has set a bulk delay: the
// echo then arrives before the delayed reference and no estimate can find
// it. The long stretch of far-end sound without a peak takes the bulk delay
// back once the hold period allows, and the canceller converges again.
TEST(RoomSimulation, BulkDelayComesBackWhenThePathShortens) {
  Scenario s;
  s.delayMs = 30;
  s.changeAt = 32.0;
  s.delayMs2 = 4;
  s.erlDb2 = 9.0;
  s.seconds = 70.0;
  s.seed = 7;
  const Signals sig = room::Make(s);
  const PipelineRun run = room::RunPipeline(sig);
  int first = -1;
  EXPECT_EQ(2, BulkChanges(run, &first));
  EXPECT_GE(first, kPeriodsIn30s);
  EXPECT_GE(run.bulkDelay[static_cast<size_t>(31 * 50)], 10 * 16);  // set for the 30 ms path
  int back = -1;
  for (size_t p = first; p < run.bulkDelay.size() && back < 0; ++p)
    if (run.bulkDelay[p] == 0) back = static_cast<int>(p);
  ASSERT_GE(back, first + kPeriodsIn30s);  // not before the hold period is over
  EXPECT_EQ(0, run.bulkDelay.back());
  const double shortened = room::Erle(sig.echo, sig.near, run.out, 40.0, 55.0, kBankDelay);
  const double recovered = room::Erle(sig.echo, sig.near, run.out, back / 50.0 + 5.0, 70.0, kBankDelay);
  std::printf("shorter path: bulk delay back to 0 at %.1f s; ERLE %.1f dB before, %.1f dB after\n", back / 50.0,
              shortened, recovered);
  EXPECT_LT(back / 50.0, 64.0);
  EXPECT_GT(recovered, 25.0);
}
