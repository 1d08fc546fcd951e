#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "PipelineRunner.h"
#include "RoomSimulator.h"

using room::PipelineRun;
using room::RoadTurns;
using room::Scenario;
using room::Signals;

namespace {
const size_t kBankDelay = 353;  // samples from near input to canceller output
const int kPeriodsIn30s = 1500;

int BulkChanges(const PipelineRun& run, int* firstPeriod) {
  int changes = 0, last = run.bulkDelay.empty() ? 0 : run.bulkDelay[0];
  *firstPeriod = -1;
  for (size_t p = 0; p < run.bulkDelay.size(); ++p)
    if (run.bulkDelay[p] != last) {
      last = run.bulkDelay[p];
      if (changes++ == 0) *firstPeriod = static_cast<int>(p);
    }
  return changes;
}
// Every step of the pairing from second `from` on leaves at least the echo
// reduction of the half second before it (less 1 dB), as the filters give
// it out: the suppression that holds the echo down meanwhile is no step's.
void ExpectNoPairingStepMakesItWorse(const Signals& sig, const PipelineRun& run, double from) {
  for (size_t p = static_cast<size_t>(from * 50); p < run.pairing.size(); ++p) {
    if (run.pairing[p] == run.pairing[p - 1]) continue;
    const double at = p / 50.0;
    const double erleBefore = room::Erle(sig.echo, sig.near, run.filterOut, at - 0.5, at, kBankDelay);
    const double erleAfter = room::Erle(sig.echo, sig.near, run.filterOut, at, at + 0.5, kBankDelay);
    std::printf("  pairing %lld -> %lld at %.2f s: %.1f dB before, %.1f dB after\n",
                static_cast<long long>(run.pairing[p - 1]), static_cast<long long>(run.pairing[p]), at, erleBefore,
                erleAfter);
    EXPECT_GE(erleAfter, erleBefore - 1.0);
  }
}
// A room whose playback loses audio with nothing announcing it (the gaps
// played as silence), as an echo path 30 ms long at 9 dB echo loss: the
// jumps are the caller's.
Scenario SilentGapRoom(double seconds, int tailSamples, uint32_t seed) {
  Scenario s;
  s.seconds = seconds;
  s.delayMs = 30;
  s.erlDb = 9.0;
  s.tailSamples = tailSamples;
  s.seed = seed;
  s.silentGaps = true;
  return s;
}

// The echo reduction of the two seconds before an echo move at second `at`,
// and how long after the echo's return every quarter second up to `next`
// holds above 30 dB (negative: never).
struct tagRefit {
  double before, settled;
};
tagRefit RefitAfter(const Signals& sig, const PipelineRun& run, double at, double next) {
  return {room::Erle(sig.echo, sig.near, run.out, at - 2.0, at, kBankDelay),
          room::SettledAfter(sig.echo, sig.near, run.out, at, next, 30.0, kBankDelay)};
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

// A far end with no low voice (a whistle, a treble instrument, a voice
// through a thin loudspeaker: noise around 2.5 kHz, nothing under 500 Hz)
// is cancelled as well. The lattice judged its convergence by the lowest
// voice band alone, which such a far end leaves empty: it then counted as
// never converged and passed the echo through unchanged (about 0 dB).
TEST(RoomSimulation, AFarEndWithoutLowVoiceIsCancelled) {
  const size_t n = 20 * 16000 + room::kFrame;
  const std::vector<double> noise = testsig::WhiteNoise(n, 1.0, 7);
  testsig::Resonator band(2500.0, 1500.0);
  std::vector<double> treble(n);
  double last[5] = {}, energy = 0.0;
  for (size_t i = 0; i < n; ++i) {
    // Five first differences take the lowest voice band 80 dB down.
    double x = band.Step(noise[i]);
    for (double& before : last) {
      const double d = x - before;
      before = x;
      x = d;
    }
    treble[i] = x;
    energy += x * x;
  }
  for (double& v : treble) v *= 3000.0 / std::sqrt(energy / n);
  Scenario s;
  s.delayMs = 30;
  s.seconds = 20.0;
  s.farSource = &treble;
  s.nearNoiseRms = 20.0;  // a quiet microphone's noise, -64 dBFS
  const Signals sig = room::Make(s);
  const PipelineRun run = room::RunPipeline(sig);
  const double erle = room::Erle(sig.echo, sig.near, run.out, 10.0, 20.0, kBankDelay);
  std::printf("far end without low voice: steady-state ERLE %.1f dB\n", erle);
  EXPECT_GT(erle, 25.0);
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

// The double-talk room of the benchmark (40 s: path 16 ms at 9 dB echo
// loss, 30 ms at 6 dB from 20 s) with the near talker's 4 s starting at
// several times, each a few seconds after the path changed or long after.
// A talker who starts while the far end talks leads the lattice off, and
// it adds echo in his pauses as after a path change: a refit that learnt
// the echo anew then went on over him, cutting him and letting the echo
// through for seconds (7.9 and 8.5 dB of his speech lost from 30 and 32 s,
// where 4.8 and 5.6 dB were before the refit was made; 6.5 dB at most once
// the refit gives way to him). Each run starts alike (the lattices' block
// count, the dither).
TEST(RoomSimulation, DoubleTalkAtSeveralTimesKeepsTheNearSpeech) {
  const double kTalkTimes[] = {8.0, 26.0, 30.0, 32.0, 34.0};
  Scenario s;
  s.seconds = 38.0;
  s.delayMs = 16;
  s.erlDb = 9.0;
  s.changeAt = 20.0;
  s.delayMs2 = 30;
  s.erlDb2 = 6.0;
  auto run = [](const Signals& sig) {
    GetLatticeShared().blockCounter = 0;
    std::srand(1);
    return room::RunPipeline(sig);
  };
  double erleSum = 0.0, lossSum = 0.0;
  for (double from : kTalkTimes) {
    s.talkFrom = from;
    s.talkTo = from + 4.0;
    const room::DoubleTalkSet set = room::MakeDoubleTalkSet(s);
    static const PipelineRun quiet = run(set.withoutTalk);  // the same for every talk time
    const PipelineRun both = run(set.withTalk), alone = run(set.alone);
    const double erle = room::RatioToDifference(set.withTalk.echo, both.out, alone.out, from, from + 4.0, kBankDelay);
    const double loss = room::RatioToDifference(set.withTalk.talk, both.out, quiet.out, from, from + 4.0, kBankDelay);
    std::printf("near talker from %.0f s: ERLE %.2f dB, his speech %.2f dB lower\n", from, erle, loss);
    EXPECT_LT(loss, 7.0) << from;
    erleSum += erle;
    lossSum += loss;
  }
  const double n = sizeof(kTalkTimes) / sizeof(kTalkTimes[0]);
  std::printf("mean: ERLE %.2f dB, near speech %.2f dB lower\n", erleSum / n, lossSum / n);
  EXPECT_GE(erleSum / n, 0.9);
  EXPECT_LE(lossSum / n, 5.2);
}

// The delay control on long runs: it proposes a new alignment only after
// its 30-s hold, and a proposal goes on trial beside the filter in use;
// only an alignment that cancels clearly better is taken. So rooms whose
// echo the filter covers keep their alignment (a trial that does no better
// is given up), while an echo whose tail goes beyond the filter's reach
// (90 ms, 20 ms more in the pipeline) gets one that covers it, each step
// leaving more echo reduction than before.
TEST(RoomSimulation, DelayControlStepsOnlyToAnAlignmentThatCancelsBetter) {
  struct Case {
    int delayMs;
    bool whiteFar;
    double seconds;
    int minTaken, maxTaken;
    double gainDb;  // at least this much more echo reduction at the end than before 30 s
  } cases[] = {{30, false, 40.0, 0, 0, -1.0}, {90, true, 70.0, 1, 3, 10.0}, {0, true, 45.0, 0, 0, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delayMs);
    Scenario s;
    s.delayMs = c.delayMs;
    s.seconds = c.seconds;
    s.seed = 8;
    s.whiteFar = c.whiteFar;  // a steady reference: the echo peak settles reliably
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    int first = -1;
    const int changes = BulkChanges(run, &first);
    const double before = room::Erle(sig.echo, sig.near, run.out, 20.0, 30.0, kBankDelay);
    const double after = room::Erle(sig.echo, sig.near, run.out, c.seconds - 5.0, c.seconds, kBankDelay);
    std::printf("%d ms room: %d trials taken, %d given up, bulk delay %d ms at the end; ERLE %.1f dB before 30 s, "
                "%.1f dB at the end\n", c.delayMs, run.trialsTaken, run.trialsGivenUp, run.bulkDelay.back() / 16,
                before, after);
    EXPECT_GE(run.trialsTaken, c.minTaken);
    EXPECT_LE(run.trialsTaken, c.maxTaken);
    EXPECT_EQ(run.trialsTaken, changes);
    if (changes > 0) {
      EXPECT_GE(first, kPeriodsIn30s);
    }
    EXPECT_GE(after, before + c.gainDb);
    EXPECT_TRUE(run.droppedNear.empty());
    EXPECT_EQ(0, run.droppedFar);
  }
}

// A room that changes: the echo path shortens and lengthens by 10 to 40 ms
// every 20 s while the far end talks with pauses. After each change the
// echo reduction (1-s windows) of the filters is back above 30 dB within
// 10 s, and once it is, no step of the delay control throws it back. (What
// is heard holds more: the suppression while the filter adds echo; its
// figures are printed.)
TEST(RoomSimulation, PathChangesBothWaysRecoverWithinTenSeconds) {
  Scenario s;
  s.seconds = 120.0;
  s.delayMs = 30;
  s.erlDb = 9.0;
  s.changes = {{20, 16, 9.0}, {40, 46, 9.0}, {60, 20, 12.0}, {80, 56, 6.0}, {100, 30, 9.0}};
  s.seed = 5;
  const Signals sig = room::Make(s);
  const PipelineRun run = room::RunPipeline(sig);
  for (size_t c = 0; c < s.changes.size(); ++c) {
    const double at = s.changes[c].at, next = c + 1 < s.changes.size() ? s.changes[c + 1].at : s.seconds;
    const room::Recovery r = room::RecoveryAfter(sig.echo, sig.near, run.filterOut, at, next, 30.0, kBankDelay);
    const room::Recovery heard = room::RecoveryAfter(sig.echo, sig.near, run.out, at, next, 30.0, kBankDelay);
    std::printf("path %d -> %d ms at %.0f s: above 30 dB after %.0f s, then at least %.1f dB (heard: %.0f s, "
                "%.1f dB)\n", c ? s.changes[c - 1].delayMs : s.delayMs, s.changes[c].delayMs, at, r.seconds,
                r.leastAfter, heard.seconds, heard.leastAfter);
    EXPECT_GT(r.seconds, 0.0);
    EXPECT_LE(r.seconds, 10.0);
    EXPECT_GT(r.leastAfter, 25.0);
  }
  EXPECT_TRUE(run.droppedNear.empty());
  EXPECT_EQ(0, run.droppedFar);
}

// A room tried as a user's would be: far speech with its pauses, its echo
// 10 dB down through a pure delay and a decaying tail (T60 150 ms, 120 ms
// long), near noise at -75 dBFS. At 50 s, while the far end talks, the
// delay shortens from 30 to 16 ms, within the filter's reach. The lattice's
// memory, which a flat echo profile (speech, a long tail) had lengthened to
// ten seconds, kept most of the old path's fit for as long: the filter took
// 2 to 10 dB off for seconds; and where its memory had gone short enough
// for an echo peak, the delay control moved the reference after the old
// path's peak, which put the new echo ahead of the filter (17 dB to the
// end). Now the lattice learns the new path from nothing, at its shortest
// memory, and its peak counts only once it settles anew: over 1-s windows where the
// far end talks, the 10 s after the change hold 30 dB on average, and no
// 5-s window after it falls below 25 dB.
TEST(RoomSimulation, APathThatShortensMidTalkIsCancelledAgainWithinSeconds) {
  for (uint32_t seed : {2u, 3u}) {
    SCOPED_TRACE(seed);
    Scenario s = room::ReverberantRoom(30, 70.0);
    s.changeAt = 50.0;
    s.delayMs2 = 16;
    s.erlDb2 = 10.0;
    s.seed = seed;
    const Signals sig = room::Make(s);
    bool talks = false;
    room::Erle(sig.echo, sig.near, sig.near, s.changeAt, s.changeAt + 0.1, 0, &talks);
    ASSERT_TRUE(talks) << "the far end pauses at the change";
    const PipelineRun run = room::RunPipeline(sig);
    const double before = room::MeanOfSeconds(sig, run.out, 40.0, 50.0, kBankDelay);
    const double after = room::MeanOfSeconds(sig, run.out, 50.0, 60.0, kBankDelay);
    double least = 200.0;
    std::printf("seed %u: %.1f dB the 10 s before the change, %.1f dB the 10 s after; 5-s windows:", seed, before,
                after);
    for (double a = 50.0; a + 5.0 <= s.seconds; a += 5.0) {
      const double mean = room::MeanOfSeconds(sig, run.out, a, a + 5.0, kBankDelay);
      std::printf(" %.1f", mean);
      least = std::min(least, mean);
    }
    std::printf(" dB\n");
    EXPECT_GE(after, 30.0);
    EXPECT_GE(least, 25.0);
  }
}

// A far end that talks in sentences of 2 to 6 s (speech-like syllables,
// `syllablePauses` of the time paused between them), each followed by a
// pause of `pauseFrom` to `pauseTo` seconds.
std::vector<double> SentenceTalker(double seconds, uint32_t seed, double syllablePauses, double pauseFrom,
                                   double pauseTo) {
  const size_t n = static_cast<size_t>(seconds * 16000);
  std::vector<double> voice = testsig::SpeechLike(n, 3000.0, seed, syllablePauses);
  testsig::Lcg rng(seed + 100);
  for (size_t t = 0; t < n;) {
    t += static_cast<size_t>((4.0 + 2.0 * rng.Uniform()) * 16000);
    const size_t pause = static_cast<size_t>((pauseFrom + (pauseTo - pauseFrom) * (rng.Uniform() + 1.0) / 2.0) * 16000);
    for (size_t i = t; i < t + pause && i < n; ++i) voice[i] = 0.0;
    t += pause;
  }
  return voice;
}

// The table of rooms whose path changes mid-talk (room::PathChangeCases),
// on five far ends taken in turn: quick talkers who hardly pause, middling
// ones, slow ones with long pauses. A path that shortened after the
// reference was moved put the echo ahead of the filter, which cancelled
// only its tail (25 dB) until the delay follower moved back, 23 s later;
// and a filter took seconds to let go of the old path's fit. For every
// case, over the 1-s windows where the far end talks: the 10 s after the
// change hold 30 dB on average, and no 5-s window of the 15 s after it
// falls below 25 dB.
class PathChangeTable : public testing::TestWithParam<size_t> {};

TEST_P(PathChangeTable, TheEchoIsCancelledAgainWithinSeconds) {
  struct tagTalker {
    uint32_t seed;
    double syllablePauses, pauseFrom, pauseTo;
  };
  static const tagTalker kTalkers[] = {
      {31, 0.10, 0.3, 0.7}, {32, 0.25, 0.8, 1.6}, {33, 0.35, 1.5, 3.0}, {34, 0.20, 0.5, 1.2}, {35, 0.30, 1.0, 2.5}};
  const size_t index = GetParam();
  const room::PathChangeCase c = room::PathChangeCases()[index];
  const tagTalker& talker = kTalkers[index % 5];
  const std::vector<double> far =
      SentenceTalker(90.0, talker.seed, talker.syllablePauses, talker.pauseFrom, talker.pauseTo);
  const double kAfter = 15.0;
  Scenario s = room::PathChangeRoom(c, far, kAfter);
  s.seed = talker.seed;
  const Signals sig = room::Make(s);
  const PipelineRun run = room::RunPipeline(sig);
  const room::ChangeFigures f = room::AfterChange(sig, run.out, s.changeAt, s.seconds, kBankDelay);
  std::printf("path %d -> %d ms at %.2f s, %s, far end %zu: %.1f dB the 10 s before, %.1f dB the 10 s after, "
              "least 5-s window %.1f dB\n",
              c.fromMs, c.toMs, s.changeAt, c.moved ? "reference moved before" : "reference unmoved", index % 5,
              room::MeanOfSeconds(sig, run.out, s.changeAt - 10.0, s.changeAt, kBankDelay), f.mean10, f.least5);
  EXPECT_GE(f.mean10, 30.0);
  EXPECT_GE(f.least5, 25.0);
}

INSTANTIATE_TEST_SUITE_P(RoomSimulation, PathChangeTable, testing::Range<size_t>(0, room::PathChangeCases().size()));

// Device threads that run late on a busy machine hand in the frames they owe
// in bursts (and the playback starts after the capture): the pairing goes by
// the frames' places and times, so the canceller holds the same echo
// reduction as with punctual threads.
TEST(RoomSimulation, LateDeviceThreadsLeaveTheEchoReductionAlone) {
  Scenario s;
  s.delayMs = 16;
  s.erlDb = 9.0;
  s.seconds = 20.0;
  s.seed = 11;
  const Signals sig = room::Make(s);
  room::Timing late;
  late.stallChance = 0.05;
  late.maxStallFrames = 5;
  late.farStartFrame = 7;
  late.seed = 3;
  const PipelineRun punctual = room::RunPipeline(sig);
  const PipelineRun bursty = room::RunPipeline(sig, true, nullptr, late);
  const double a = room::Erle(sig.echo, sig.near, punctual.out, 5.0, 20.0, kBankDelay);
  const double b = room::Erle(sig.echo, sig.near, bursty.out, 5.0, 20.0, kBankDelay);
  std::printf("late threads: %d bursts; ERLE %.1f dB punctual, %.1f dB with bursts\n", bursty.bursts, a, b);
  EXPECT_GT(bursty.bursts, 100);
  EXPECT_GT(b, 25.0);
  EXPECT_GT(b, a - 1.0);
  EXPECT_TRUE(bursty.droppedNear.empty());
  EXPECT_EQ(0, bursty.droppedFar);
}

// The echo moves where no stamp shows it, as under Wine on a busy machine:
// in busy spells of a second the sound server fills gaps in the playback
// with silence (the echo comes later) or drops captured audio (earlier),
// and the echo moves by 20 to 40 ms three or four times a second, by
// 100 ms and more in all, beyond the filter's reach. The delay follower
// finds the echo and moves the pairing after it (or the jump finder's wide
// search finds where what the filter had learnt fits), and cancelling is
// back above 30 dB within seconds of each spell (sooner where the echo is a
// clean copy, as through a loopback: the move is then known to the sample
// and the filter fits at once); on the stamps alone (neither follower nor
// finder nor the search for an echo no filter fits, nor the suppression
// that holds the echo down while they work) the echo stays out of reach.
// Before the first spell, where the stamps are right, the follower moves
// nothing.
TEST(RoomSimulation, EchoMovesTheStampsDoNotShowAreFollowed) {
  const double spells[] = {8.0, 16.0, 24.0, 32.0};
  const int extraMs[][4] = {{20, 50, 80, 110}, {140, 160, 190, 220}, {190, 170, 150, 140}, {170, 200, 240, 260}};
  struct Case {
    const char* name;
    int tailSamples;
    double recoverySeconds;
  } cases[] = {{"room", 960, 8.0}, {"loopback", 0, 4.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    s.seconds = 40.0;
    s.delayMs = 30;
    s.erlDb = 9.0;
    s.tailSamples = c.tailSamples;
    s.seed = 21;
    for (int k = 0; k < 4; ++k)
      for (int m = 0; m < 4; ++m) s.jumps.push_back({spells[k] + 0.3 * m, extraMs[k][m]});
    const Signals sig = room::Make(s);
    const PipelineRun followed = room::RunPipeline(sig);
    const PipelineRun stamped = room::RunPipeline(sig, true, [](EchoCanceller& e) {
      e.FollowEchoDelay(false);
      e.FindEchoJumps(false);
      e.SearchLostEcho(false);
      e.SuppressWhileRefitting(false);
    });
    const double before = room::Erle(sig.echo, sig.near, followed.out, 3.0, 7.0, kBankDelay);
    EXPECT_NEAR(before, room::Erle(sig.echo, sig.near, stamped.out, 3.0, 7.0, kBankDelay), 0.5);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(spells[k]);
      const double from = spells[k] + 1.0, to = k + 1 < 4 ? spells[k + 1] : s.seconds;
      const room::Recovery r = room::RecoveryAfter(sig.echo, sig.near, followed.out, from, to, 30.0, kBankDelay);
      const double settled = room::Erle(sig.echo, sig.near, followed.out, to - 2.0, to, kBankDelay);
      const double stamps = room::Erle(sig.echo, sig.near, stamped.out, from, to, kBankDelay);
      std::printf("%s, spell at %.0f s: followed, above 30 dB %.0f s after it ends, %.1f dB in its last 2 s; "
                  "%.1f dB on the stamps alone\n", c.name, spells[k], r.seconds, settled, stamps);
      EXPECT_GT(r.seconds, 0.0);
      EXPECT_LE(r.seconds, c.recoverySeconds);
      EXPECT_LT(stamps, 10.0);
    }
    EXPECT_GE(followed.followerMoves + followed.pairingTrialsTaken, 4);
  }
}

// Through a loopback the echo is a clean copy of what was played, at its
// level, with next to no noise: a filter that has learnt it takes 50 dB and
// more off. Where the far end's talk fades into a pause, the filter's
// output holds a moment more than the fading echo, as when the path
// changed; the filter, still cancelling well, has not lost the path and is
// not restarted (a restart left 24 to 30 dB for 2 s after). Cancelling is
// switched on after 2.5 s, as in the loopback test.
TEST(RoomSimulation, AStillLoopbackEchoStaysCancelledThroughThePausesOfTheFarEnd) {
  for (int delayMs : {40, 60}) {
    SCOPED_TRACE(delayMs);
    Scenario s;
    s.seconds = 12.0;
    s.delayMs = delayMs;
    s.erlDb = 0.0;
    s.tailSamples = 0;
    s.nearNoiseRms = 0.5;
    s.seed = 5;
    const Signals sig = room::Make(s);
    room::Timing switchedOn;
    switchedOn.beforeNear = [](EchoCanceller& e, int period) {
      if (period == 125) e.SetAec(1);
    };
    const PipelineRun run = room::RunPipeline(sig, false, nullptr, switchedOn);
    double least = 200.0;
    for (double w = 7.0; w + 0.5 <= s.seconds; w += 0.5) {
      bool counted = false;
      const double erle = room::Erle(sig.echo, sig.near, run.out, w, w + 0.5, kBankDelay, &counted);
      if (counted) least = std::min(least, erle);
    }
    std::printf("loopback of %d ms: least echo reduction of a half second from 7 s %.1f dB\n", delayMs, least);
    EXPECT_GT(least, 40.0);
  }
}

// A room of several echoes, as in a call between two programs on one
// machine: the first lies about 100 ms behind the pairing, where the delay
// follower first keeps it, and further ones 20 and 68 ms after it, past
// the filter's end. The filter then cancels only part of the echo, and the
// follower moves the room's first echo near the filter's start, where all
// of them fit.
TEST(RoomSimulation, AllEchoesOfAFarLyingRoomAreCancelled) {
  const int delays[] = {56, 60};
  for (int delayMs : delays) {
    SCOPED_TRACE(delayMs);
    Scenario s;
    s.seconds = 30.0;
    s.delayMs = delayMs;
    s.erlDb = 9.0;
    s.tailSamples = 320;
    s.reflections = {{20, 3.0}, {68, 6.0}};
    s.seed = 31;
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    const double erle = room::Erle(sig.echo, sig.near, run.out, 15.0, 30.0, kBankDelay);
    std::printf("echoes at %d, %d and %d ms: echo held at %d samples, ERLE %.1f dB from 15 s on\n", delayMs,
                delayMs + 20, delayMs + 68, run.followerLag, erle);
    EXPECT_GT(erle, 25.0);
  }
}

// A laptop's echo path: the loudspeaker's sound reaches the microphone 20
// to 60 ms late, attenuated, with a decaying tail and the room's later
// echoes 20 and 68 ms after the first (as the two-program road's room has
// them). Where the first echo lies far in the filter the later ones lie
// past its end; a pairing that puts the first echo near the filter's start
// is tried beside the one in use and takes over once it cancels better. So
// a long path is cancelled as soon as a short one: above 30 dB within 10 s
// of the call's start (1-s windows), and it stays there.
TEST(RoomSimulation, LaptopPathsOfTwentyToSixtyMillisecondsConvergeSoon) {
  const int delays[] = {20, 40, 50, 60};
  for (int delayMs : delays) {
    SCOPED_TRACE(delayMs);
    Scenario s;
    s.seconds = 20.0;
    s.delayMs = delayMs;
    s.erlDb = 9.0;
    s.tailSamples = 320;
    s.reflections = {{20, 8.0}, {68, 16.0}};
    s.seed = 60 + delayMs;
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    const room::Recovery r = room::RecoveryAfter(sig.echo, sig.near, run.out, 0.0, s.seconds, 30.0, kBankDelay);
    const double settled = room::Erle(sig.echo, sig.near, run.out, 10.0, s.seconds, kBankDelay);
    std::printf("laptop path %d ms: above 30 dB after %.0f s, then at least %.1f dB; %.1f dB from 10 s on, echo "
                "held at %d samples\n", delayMs, r.seconds, r.leastAfter, settled, run.followerLag);
    EXPECT_GT(r.seconds, 0.0);
    EXPECT_LE(r.seconds, 10.0);
    EXPECT_GT(r.leastAfter, 25.0);
    EXPECT_GT(settled, 40.0);
  }
}

// A playback underrun: the far stream stalls in the middle of far speech
// and goes on 60 ms later (or captured audio is lost: the echo comes 60 ms
// earlier), and the played frames' stamps show it at once or up to 0.7 s
// later (the stream clock takes a second to trust a later start). Where the
// filter had fitted before, moved as the stamps say, is tried with what it
// had learnt there: it fits at once and takes over, so cancelling is back
// above 30 dB (1-s windows) within 2 to 4 s of the jump (5 s before, with
// the filter learning the echo again after the delay follower found it).
// No step of the pairing after the jump leaves less echo reduction than
// there was before it.
TEST(RoomSimulation, AnUnderrunTheStampsShowIsCancelledWithWhatTheFilterLearnt) {
  struct Case {
    int extraMs;
    double stampsLate;  // seconds
    double recoverySeconds;
  } cases[] = {{60, 0.0, 3.0}, {60, 0.3, 3.0}, {60, 0.7, 4.0}, {-60, 0.0, 2.0}, {-60, 0.3, 2.0}, {-60, 0.7, 3.0}};
  const double jumpAt = 12.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extraMs);
    SCOPED_TRACE(c.stampsLate);
    Scenario s;
    s.seconds = 20.0;
    s.delayMs = 30;
    s.erlDb = 9.0;
    s.seed = 31;
    s.jumps = {{jumpAt, c.extraMs}};
    const Signals sig = room::Make(s);
    room::Timing timing;
    timing.farStampShifts = {{jumpAt + c.stampsLate, c.extraMs}};
    const PipelineRun run = room::RunPipeline(sig, true, nullptr, timing);
    const double before = room::Erle(sig.echo, sig.near, run.out, jumpAt - 4.0, jumpAt, kBankDelay);
    const room::Recovery r = room::RecoveryAfter(sig.echo, sig.near, run.out, jumpAt, s.seconds, 30.0, kBankDelay);
    std::printf("echo %+d ms, stamps %.1f s late: %.1f dB before, above 30 dB %.0f s after, then at least %.1f dB\n",
                c.extraMs, c.stampsLate, before, r.seconds, r.leastAfter);
    EXPECT_GT(before, 30.0);
    EXPECT_GT(r.seconds, 0.0);
    EXPECT_LE(r.seconds, c.recoverySeconds);
    EXPECT_GT(r.leastAfter, 30.0);
    ExpectNoPairingStepMakesItWorse(sig, run, jumpAt);
  }
}

// Cancelling switched off while a pairing is on trial (the laptop path's
// first echo being moved near the filter's start): the trial ends and the
// delay follower goes on following the echo, here a jump of 100 ms that
// the stamps do not show.
TEST(RoomSimulation, SwitchingCancellingOffEndsATrialAndTheFollowerGoesOn) {
  Scenario s;
  s.seconds = 10.0;
  s.delayMs = 50;
  s.erlDb = 9.0;
  s.tailSamples = 320;
  s.reflections = {{20, 8.0}, {68, 16.0}};
  s.seed = 110;
  s.jumps = {{6.0, 100}};
  const Signals sig = room::Make(s);
  room::Timing timing;
  bool onTrial = false, stillOnTrial = true;
  timing.beforeNear = [&](EchoCanceller& e, int period) {
    if (period < 100 && e.Trial().Active() && !onTrial) {
      onTrial = true;
      e.SetAec(0);
    }
    if (period == 200) stillOnTrial = e.Trial().Active();
  };
  const PipelineRun run = room::RunPipeline(sig, true, nullptr, timing);
  ASSERT_TRUE(onTrial);
  EXPECT_FALSE(stillOnTrial);
  const int64_t beforeJump = run.pairing[290], atTheEnd = run.pairing.back();
  std::printf("cancelling off during a trial: pairing %lld before the jump, %lld at the end\n",
              static_cast<long long>(beforeJump), static_cast<long long>(atTheEnd));
  EXPECT_NEAR(static_cast<double>(beforeJump - 100 * 16), static_cast<double>(atTheEnd), 4 * 16);
}

// The echo moves (the stamps do not show it) while a pairing that puts the
// laptop path's first echo near the filter's start is on trial: the delay
// follower follows it at once, the pairing in use and the one on trial
// alike, and the trial goes on to take over.
TEST(RoomSimulation, EchoMovesDuringATrialAreFollowed) {
  const int jumps[] = {60, -40};
  for (int jumpMs : jumps) {
    SCOPED_TRACE(jumpMs);
    Scenario s;
    s.seconds = 14.0;
    s.delayMs = 50;
    s.erlDb = 9.0;
    s.tailSamples = 320;
    s.reflections = {{20, 8.0}, {68, 16.0}};
    s.seed = 110;
    s.jumps = {{2.0, jumpMs}};
    const Signals sig = room::Make(s);
    room::Timing timing;
    bool onTrialAtTheJump = false;
    timing.beforeNear = [&](EchoCanceller& e, int period) {
      if (period == 100) onTrialAtTheJump = e.Trial().Active();
    };
    const PipelineRun run = room::RunPipeline(sig, true, nullptr, timing);
    const room::Recovery r = room::RecoveryAfter(sig.echo, sig.near, run.out, 2.0, s.seconds, 30.0, kBankDelay);
    std::printf("echo %+d ms during a trial: above 30 dB %.0f s after, then at least %.1f dB\n", jumpMs, r.seconds,
                r.leastAfter);
    EXPECT_TRUE(onTrialAtTheJump);
    EXPECT_GT(r.seconds, 0.0);
    EXPECT_LE(r.seconds, 7.0);
    EXPECT_GT(r.leastAfter, 25.0);
  }
}

// The same underrun in a room whose echo lies so far that the delay control
// has taken a bulk delay (90 ms, the far end white noise): what the filter
// had learnt fits at that bulk delay, and the pairing tried with it counts
// it in, so cancelling is back within seconds there too.
TEST(RoomSimulation, AnUnderrunAfterABulkDelayIsCancelledWithWhatTheFilterLearnt) {
  const double jumpAt = 60.0;
  Scenario s;
  s.seconds = 68.0;
  s.delayMs = 90;
  s.seed = 8;
  s.whiteFar = true;
  s.jumps = {{jumpAt, 60}};
  const Signals sig = room::Make(s);
  room::Timing timing;
  timing.farStampShifts = {{jumpAt, 60}};
  int bulkAtTheJump = 0;
  timing.beforeNear = [&](EchoCanceller& e, int period) {
    if (period == static_cast<int>(jumpAt * 50)) bulkAtTheJump = e.Core().BulkDelay();
  };
  const PipelineRun run = room::RunPipeline(sig, true, nullptr, timing);
  const double before = room::Erle(sig.echo, sig.near, run.out, jumpAt - 4.0, jumpAt, kBankDelay);
  const room::Recovery r = room::RecoveryAfter(sig.echo, sig.near, run.out, jumpAt, s.seconds, 30.0, kBankDelay);
  std::printf("underrun at a bulk delay of %d ms: %.1f dB before, above 30 dB %.0f s after, then at least %.1f dB\n",
              bulkAtTheJump / 16, before, r.seconds, r.leastAfter);
  ASSERT_GT(bulkAtTheJump, 0);
  EXPECT_GT(before, 30.0);
  EXPECT_GT(r.seconds, 0.0);
  EXPECT_LE(r.seconds, 3.0);
}

// The echo jumps by 10 to 30 ms where no stamp shows it, both ways and
// several times (a playback underrun that the sound server filled with
// silence makes it later, captured audio lost makes it earlier), while the
// far end talks with pauses. The filter in use then leaves most of the echo
// at once; the jump finder finds where the echo went, to the sample, from
// what the filter had learnt, and that filter takes over at the pairing the
// echo moved to. So the echo reduction of every quarter second is back above
// 30 dB within a second of the echo's return (the filter learning the echo
// again took 2 to 4 s and more), and no step of the pairing leaves less
// echo reduction than there was before it.
TEST(RoomSimulation, EchoJumpsNothingAnnouncedAreRefitWithinASecond) {
  struct Case {
    const char* name;
    int tailSamples;
    uint32_t seed;
  } cases[] = {{"room", 960, 2}, {"loopback", 0, 5}};
  const int extraMs[] = {10, 33, 20, 47, 30, 13};  // +10, +23, -13, +27, -17, -17 ms
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s = SilentGapRoom(32.0, c.tailSamples, c.seed);
    for (int k = 0; k < 6; ++k) s.jumps.push_back({8.0 + 4.0 * k, extraMs[k]});
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    for (size_t k = 0; k < s.jumps.size(); ++k) {
      SCOPED_TRACE(s.jumps[k].at);
      const double at = s.jumps[k].at, next = k + 1 < s.jumps.size() ? s.jumps[k + 1].at : s.seconds;
      const tagRefit refit = RefitAfter(sig, run, at, next);
      std::printf("%s, echo %+d ms at %.0f s: %.1f dB before, above 30 dB %.2f s after it returns\n", c.name,
                  s.jumps[k].extraMs - (k ? s.jumps[k - 1].extraMs : 0), at, refit.before, refit.settled);
      EXPECT_GT(refit.before, 30.0);
      EXPECT_GE(refit.settled, 0.0);
      EXPECT_LE(refit.settled, 1.0);
    }
    ExpectNoPairingStepMakesItWorse(sig, run, 8.0);
  }
}

// Near-end speech that begins while the filter cancels well raises what it
// leaves as a jump of the echo does, but holds no copy of the echo: the jump
// finder moves no pairing, and the echo reduction during the double talk
// and after it is what it is without the finder.
TEST(RoomSimulation, NearSpeechIsNoEchoJump) {
  const double talkers[] = {1500.0, 4000.0};
  for (double rms : talkers) {
    SCOPED_TRACE(rms);
    Scenario s;
    s.seconds = 16.0;
    s.delayMs = 30;
    s.erlDb = 9.0;
    s.seed = 7;
    s.talkFrom = 8.0;
    s.talkTo = 12.0;
    s.nearSpeechRms = rms;
    const room::DoubleTalkSet set = room::MakeDoubleTalkSet(s);
    const Signals& sig = set.withTalk;
    int suspected = 0, found = 0;
    room::Timing timing;
    timing.beforeNear = [&](EchoCanceller& e, int) {
      suspected = e.JumpFinder().Suspected();
      found = e.JumpFinder().Found();
    };
    const PipelineRun on = room::RunPipeline(sig, true, nullptr, timing);
    const PipelineRun off = room::RunPipeline(sig, true, [](EchoCanceller& e) { e.FindEchoJumps(false); });
    const PipelineRun alone = room::RunPipeline(set.alone);
    const double during = room::RatioToDifference(sig.echo, on.out, alone.out, 8.0, 12.0, kBankDelay);
    const double duringOff = room::RatioToDifference(sig.echo, off.out, alone.out, 8.0, 12.0, kBankDelay);
    const double after = room::Erle(sig.echo, sig.near, on.out, 12.0, 16.0, kBankDelay);
    const double afterOff = room::Erle(sig.echo, sig.near, off.out, 12.0, 16.0, kBankDelay);
    std::printf("near speech at %.0f rms: %d suspected, %d found; ERLE %.1f dB in the double talk (%.1f without "
                "the finder), %.1f dB after it (%.1f)\n", rms, suspected, found, during, duringOff, after, afterOff);
    EXPECT_GE(suspected, 1);  // the error rose as it does after a jump
    for (size_t p = 6 * 50; p < on.pairing.size(); ++p) EXPECT_EQ(on.pairing[6 * 50], on.pairing[p]) << p;
    EXPECT_GE(during, duringOff - 0.5);
    EXPECT_GE(after, afterOff - 0.5);
  }
}

// The playback stalls for 130 to 350 ms in far speech (the gap played as
// silence), beyond the jump finder's reach, and the played frames' stamps
// show the stall only roughly (5 to 40 ms off) once the stream clock takes
// the later start in. What the filter had learnt is looked for, to the
// sample, around where the stamps' move puts it, and tried there: the echo
// reduction of every quarter second is back above 30 dB 0.25 to 1.3 s after
// the echo returns (up to 2.8 s, and once not within 6 s, with only the
// stamps' pairing tried), and no step of the pairing leaves less echo
// reduction than there was before it.
TEST(RoomSimulation, LongStallsTheStampsShowRoughlyAreRefitSoon) {
  struct Case {
    int extraMs, stampsMs, tailSamples;  // a tail of 0: a loopback
    uint32_t seed;
  } cases[] = {{136, 141, 960, 31}, {206, 186, 960, 31}, {347, 374, 960, 31}, {150, 110, 960, 31},
               {145, 152, 960, 2},  {136, 141, 0, 5},    {206, 207, 0, 5},    {347, 374, 0, 5}};
  const double jumpAt = 12.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extraMs);
    Scenario s = SilentGapRoom(18.0, c.tailSamples, c.seed);
    s.jumps = {{jumpAt, c.extraMs}};
    const Signals sig = room::Make(s);
    room::Timing timing;
    timing.farStampShifts = {{jumpAt, c.stampsMs}};
    const PipelineRun run = room::RunPipeline(sig, true, nullptr, timing);
    const tagRefit refit = RefitAfter(sig, run, jumpAt, s.seconds);
    std::printf("stall of %d ms, stamps %d ms, %s: %.1f dB before, above 30 dB %.2f s after the echo returns\n",
                c.extraMs, c.stampsMs, c.tailSamples ? "room" : "loopback", refit.before, refit.settled);
    EXPECT_GT(refit.before, 30.0);
    EXPECT_GE(refit.settled, 0.0);
    EXPECT_LE(refit.settled, 1.5);
    ExpectNoPairingStepMakesItWorse(sig, run, jumpAt);
  }
}

// The playback breaks off several times within a second (each break an
// underrun the sound server filled with silence, 5 to 40 ms, the echo that
// much later each time; one pattern drops audio too, the echo earlier),
// while the far end talks with pauses and no stamp shows it. Together the
// breaks move the echo beyond the reach of a search for one jump, and each
// comes before a search over the last could end. The search stays armed
// while cancelling stays poor: the echo reduction of every quarter second
// is back above 30 dB soon after the last break.
TEST(RoomSimulation, SeveralBreaksWithinASecondAreRefitSoonAfterTheLast) {
  struct tagBreak {
    double after;  // seconds after the first
    int gapMs;     // negative: audio dropped
  };
  struct Case {
    const char* name;
    std::vector<tagBreak> breaks;
    uint32_t seed;  // of the room and far speech (0: 2 in the room, 5 through a loopback)
  } cases[] = {
      {"3 breaks", {{0.0, 10}, {0.35, 25}, {0.7, 15}}, 0},
      {"5 breaks", {{0.0, 5}, {0.2, 20}, {0.45, 40}, {0.6, 10}, {0.9, 15}}, 0},
      {"10 breaks", {{0.0, 8}, {0.1, 15}, {0.2, 30}, {0.3, 5}, {0.4, 12}, {0.5, 40}, {0.6, 20}, {0.7, 6}, {0.8, 25},
                     {0.9, 10}}, 0},
      {"breaks and drops", {{0.0, 20}, {0.25, -15}, {0.5, 30}, {0.8, -10}}, 0},
      // Searches that each find a break inside the stretch they compare, or
      // the far end pausing, until the last break.
      {"6 breaks in 1.4 s", {{0.0, 8}, {0.28, 15}, {0.56, 30}, {0.84, 5}, {1.12, 12}, {1.4, 40}}, 17},
  };
  const int tails[] = {960, 0};
  const double firstAt = 8.0, seconds = 14.0;
  for (const Case& c : cases)
    for (int tail : tails) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(tail);
      Scenario s = SilentGapRoom(seconds, tail, c.seed ? c.seed : tail ? 2 : 5);
      int extra = 0;
      for (const tagBreak& b : c.breaks) s.jumps.push_back({firstAt + b.after, extra += b.gapMs});
      const Signals sig = room::Make(s);
      const PipelineRun run = room::RunPipeline(sig);
      const double last = s.jumps.back().at;
      const tagRefit refit = RefitAfter(sig, run, firstAt, last);
      const double settled = room::SettledAfter(sig.echo, sig.near, run.out, last, seconds, 30.0, kBankDelay);
      const double end = room::Erle(sig.echo, sig.near, run.out, seconds - 2.0, seconds, kBankDelay);
      std::printf("%s, %s, echo %+d ms in all: %.1f dB before, above 30 dB %.2f s after the last break, "
                  "%.1f dB in the last 2 s\n", c.name, tail ? "room" : "loopback", extra, refit.before, settled, end);
      EXPECT_GT(refit.before, 30.0);
      EXPECT_GE(settled, 0.0);
      EXPECT_LE(settled, 1.5);
      ExpectNoPairingStepMakesItWorse(sig, run, last);
    }
}

// A call's hold as the calls road has it: 30 s of far speech in which the
// playback breaks off now and then, once at a time (5 to 40 ms, filled with
// silence), the echo later by 120 ms in all. Each break is refit within a
// second, also in a room whose echo the delay follower first tries
// elsewhere in the filter (seed 3: that trial, with a new filter, ran for
// six seconds, and jumps were not looked for meanwhile). Printed: the least
// echo reduction of any 4 s, the road's measure (its bar of 25 dB below
// the talker, with the room's 9 dB, asks about 16 dB): a break costs 0.2 to
// 0.3 s of echo, which leaves about 16 dB through the loopback and less in
// the reverberant room, where one refit takes 0.8 s.
TEST(RoomSimulation, SingleBreaksOfACallAreEachRefitWithinASecond) {
  const int tails[] = {960, 0};
  const double breaksAt[] = {6.0, 10.7, 14.2, 19.5, 23.1, 27.6};
  const int gapsMs[] = {20, 8, 35, 12, 40, 5};
  for (int tail : tails) {
    SCOPED_TRACE(tail);
    Scenario s = SilentGapRoom(32.0, tail, tail ? 3 : 6);
    int extra = 0;
    for (int k = 0; k < 6; ++k) s.jumps.push_back({breaksAt[k], extra += gapsMs[k]});
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    for (size_t k = 0; k < s.jumps.size(); ++k) {
      SCOPED_TRACE(s.jumps[k].at);
      const tagRefit refit = RefitAfter(sig, run, s.jumps[k].at, k + 1 < s.jumps.size() ? s.jumps[k + 1].at : s.seconds);
      std::printf("%s, break of %d ms at %.1f s: %.1f dB before, above 30 dB %.2f s after the echo returns\n",
                  tail ? "room" : "loopback", gapsMs[k], s.jumps[k].at, refit.before, refit.settled);
      EXPECT_GT(refit.before, 30.0);
      EXPECT_GE(refit.settled, 0.0);
      EXPECT_LE(refit.settled, 1.0);
    }
    double least = 200.0;
    for (double w = 5.0; w + 4.0 <= s.seconds; w += 0.5)
      least = std::min(least, room::Erle(sig.echo, sig.near, run.out, w, w + 4.0, kBankDelay));
    std::printf("%s: least echo reduction of 4 s %.1f dB\n", tail ? "room" : "loopback", least);
  }
}

// The near talker speaks first, alone, while the far end only sends back
// what its canceller left of his voice (a faint copy of it, a round trip
// later) or nothing; then the far end talks. The delay follower's levels
// correlate with the near talker's own voice in that copy: it moved the
// pairing after it by up to a second, and the far end's echo then lay
// beyond every reach and stayed uncancelled (0 to 4 dB over the 10 s after).
// A move of the follower is taken only once a filter at it cancels better,
// so the echo stays within reach: the filter, set off by the near speech,
// fits again within a few seconds.
TEST(RoomSimulation, TheFarEndIsCancelledAfterTheNearTalkerSpokeAlone) {
  struct Case {
    int roundTripMs;
    double copyDb;  // the copy of the near talker against his voice (0: nothing comes back)
    int delayMs;    // the room's first echo
  } cases[] = {{150, -25.0, 40}, {200, -20.0, 60}, {300, -25.0, 60}, {200, 0.0, 40}};
  const double farFirst = 8.0, nearAlone = 8.0, seconds = 26.0;
  const size_t n = static_cast<size_t>(seconds * 16000) + room::kFrame;
  const std::vector<double> voice = testsig::SpeechLike(n, 3000.0, 3, 0.25);
  const std::vector<double> farVoice = testsig::SpeechLike(n, 3000.0, 4, 0.25);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roundTripMs);
    SCOPED_TRACE(c.copyDb);
    const size_t from = static_cast<size_t>(farFirst * 16000), to = static_cast<size_t>((farFirst + nearAlone) * 16000);
    const size_t late = static_cast<size_t>(c.roundTripMs) * 16;
    const double gain = c.copyDb < 0.0 ? std::pow(10.0, c.copyDb / 20.0) : 0.0;
    std::vector<double> far = farVoice;
    for (size_t i = from; i < to; ++i) far[i] = gain * voice[i - late];
    Scenario s;
    s.seconds = seconds;
    s.delayMs = c.delayMs;
    s.erlDb = 9.0;
    s.tailSamples = 320;
    s.reflections = {{20, 8.0}, {68, 16.0}};
    s.farSource = &far;
    s.talkSource = &voice;
    s.talkFrom = farFirst;
    s.talkTo = farFirst + nearAlone;
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    const double before = room::Erle(sig.echo, sig.near, run.out, farFirst - 3.0, farFirst, kBankDelay);
    const double soon = room::Erle(sig.echo, sig.near, run.out, s.talkTo, s.talkTo + 5.0, kBankDelay);
    const double then = room::Erle(sig.echo, sig.near, run.out, s.talkTo + 5.0, seconds, kBankDelay);
    const int64_t moved = run.pairing[to / room::kFrame] - run.pairing[from / room::kFrame];
    std::printf("near talker alone, copy %.0f dB %d ms late, echo at %d ms: %.1f dB before; pairing moved %lld "
                "samples; %.1f dB in the 5 s after, %.1f dB in the next 5 s\n", c.copyDb, c.roundTripMs, c.delayMs,
                before, static_cast<long long>(moved), soon, then);
    EXPECT_GT(before, 30.0);
    EXPECT_GT(then, 30.0);
  }
}

// A call that begins in double talk, as the calls road's do: both talkers
// at once and without end for 10 s (in bands of their own), then the far
// end alone. The room is the road's (copies 20 and 68 ms after the first
// echo, 8 and 16 dB weaker) and its first echo lies so far in the filter
// that the last lies beyond it. The move of the first echo near the
// filter's start, tried beside the pairing in use, does not show it cancels
// better while the near talker fills both outputs, and the follower's first
// estimate, which the near talker's syllables set off, put the echo where
// no filter cancels. The filter then cancelled 23 dB to the end with the
// first echo at 70 and 80 ms, which the follower took for a fit. Now the
// follower tries the move again below 30 dB, and a lag in use where no
// filter cancels gives way to where the filter finds the echo: above 40 dB
// 10 s after the far end began alone.
TEST(RoomSimulation, AFarLyingRoomIsCancelledWholeAfterACallBeganInDoubleTalk) {
  const int delays[] = {70, 80, 90};
  const double together = 10.0, seconds = 25.0;
  const size_t n = static_cast<size_t>(seconds * 16000) + room::kFrame;
  const std::vector<double> farVoice = testsig::BandSyllables(n, 1500.0, 3500.0, 5.0, 4000.0, 3);
  const std::vector<double> nearVoice = testsig::BandSyllables(n, 300.0, 1000.0, 4.0, 4000.0, 4);
  for (int delayMs : delays) {
    SCOPED_TRACE(delayMs);
    const Scenario s = RoadTurns(seconds, delayMs, farVoice, nearVoice, together);
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    const double alone = room::Erle(sig.echo, sig.near, run.out, together + 2.0, together + 5.0, kBankDelay);
    const double end = room::Erle(sig.echo, sig.near, run.out, seconds - 5.0, seconds, kBankDelay);
    std::printf("double talk first, first echo at %d ms: %.1f dB 2 to 5 s after, %.1f dB in the last 5 s; echo "
                "held at %d samples\n", delayMs, alone, end, run.followerLag);
    EXPECT_GT(end, 40.0);
  }
}

// The calls road's turns: both talk 10 s (in bands of their own), then the
// near talker alone for 6 s while the far end sends back only what its
// canceller leaves of him (25 dB down, 200 ms late), then the far end
// alone. As the far talker stops, his playback runs dry and the echo comes
// back 33 or 40 ms later. The filter never cancelled well enough to keep
// what it learnt (the near talker was always there), so nothing looked for
// the jump; the delay follower, which found it to the sample, left it to
// the filter because the filter still cancelled part of the echo, and
// during the near talker's turn it had followed his voice in the copy
// instead. The echo was cancelled 0 to 24 dB over the 2 to 6 s after the
// far end began alone; now the move is tried there, 23 dB and more.
TEST(RoomSimulation, AnEchoThatJumpedWhileOnlyTheNearTalkerSpokeIsFollowed) {
  struct Case {
    int jumpMs;
    uint32_t seed;
  } cases[] = {{33, 3}, {40, 3}, {33, 4}};
  const double together = 10.0, nearAlone = 6.0, seconds = 26.0;
  const size_t n = static_cast<size_t>(seconds * 16000) + room::kFrame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jumpMs);
    SCOPED_TRACE(c.seed);
    std::vector<double> farVoice = testsig::BandSyllables(n, 1500.0, 3500.0, 5.0, 4000.0, c.seed);
    const std::vector<double> nearVoice = testsig::BandSyllables(n, 300.0, 1000.0, 4.0, 4000.0, c.seed + 1);
    const size_t from = static_cast<size_t>(together * 16000), to = static_cast<size_t>((together + nearAlone) * 16000);
    const double copy = std::pow(10.0, -25.0 / 20.0);
    for (size_t i = from; i < to; ++i) farVoice[i] = copy * nearVoice[i - 200 * 16];
    Scenario s = RoadTurns(seconds, 80, farVoice, nearVoice, together + nearAlone);
    s.jumps = {{together + 0.5, c.jumpMs}};
    s.silentGaps = true;
    s.seed = c.seed;
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    const double start = together + nearAlone;
    const double first = room::Erle(sig.echo, sig.near, run.out, start, start + 2.0, kBankDelay);
    const double then = room::Erle(sig.echo, sig.near, run.out, start + 2.0, start + 6.0, kBankDelay);
    std::printf("echo %d ms later after the near talker's turn: %.1f dB in the far end's first 2 s alone, %.1f dB in "
                "the 4 s after\n", c.jumpMs, first, then);
    EXPECT_GT(then, 20.0);
  }
}

// The calls road's turns (both talk 10 s in bands of their own, then the
// far end alone), where the far stream's stamps moved 500 or 700 ms early
// half a second into the call, before the filter ever cancelled: the
// pairing moved with them, and the echo lay 580 or 780 ms behind it, more
// than the near frames may wait for its far audio, beyond every filter and
// the delay follower's look. Nothing was cancelled for the rest of the
// call. Now, after a second of far-end sound cancelled next to nothing,
// the echo is searched for over the whole span it can lie at and a filter
// tried where it is found: above 30 dB from 3 s after the far end began
// alone (a search over the near talker finds too little to tell).
TEST(RoomSimulation, APairingPutHalfASecondWrongBeforeTheFilterCancelledIsFoundAgain) {
  struct Case {
    int stampsMs;  // the far stream stamped that much early from 0.5 s on
    uint32_t seed;
  } cases[] = {{-500, 3}, {-700, 4}};
  const double together = 10.0, seconds = 20.0;
  const size_t n = static_cast<size_t>(seconds * 16000) + room::kFrame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stampsMs);
    const std::vector<double> farVoice = testsig::BandSyllables(n, 1500.0, 3500.0, 5.0, 4000.0, c.seed);
    const std::vector<double> nearVoice = testsig::BandSyllables(n, 300.0, 1000.0, 4.0, 4000.0, c.seed + 1);
    Scenario s = RoadTurns(seconds, 80, farVoice, nearVoice, together);
    s.seed = c.seed;
    room::Timing timing;
    timing.farStampShifts = {{0.5, c.stampsMs}};
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig, true, nullptr, timing);
    std::printf("stamps %d ms early: after the far end began alone", -c.stampsMs);
    for (double t = together; t + 1.0 <= seconds + 1e-9; t += 1.0)
      std::printf(" %.1f", room::Erle(sig.echo, sig.near, run.out, t, t + 1.0, kBankDelay));
    std::printf(" dB\n");
    EXPECT_GT(room::Erle(sig.echo, sig.near, run.out, together + 3.0, seconds, kBankDelay), 30.0);
  }
}
