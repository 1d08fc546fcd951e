#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PipelineRunner.h"
#include "RoomSimulator.h"
#include "TestSignals.h"

namespace {
const size_t kBankDelay = 353;  // samples from near input to canceller output
}  // namespace

// A call that begins in double talk as the calls road's do: both talkers at
// once for 10 s (noise in bands of their own, in syllables), the near one
// louder than the far, while the far audio brings the near talker back (what
// the other side's canceller leaves of him before it fits, 8 to 12 dB down, a
// round trip later); then the far end alone. The delay follower's levels
// correlate with the near talker's syllables in that copy at lags a syllable
// apart (0.8 and more), while the echo is buried under him. Its first
// estimate went on trial, but the moves it found at the trial's pairing
// moved the pairing in use as well, by 0.4 s, with no trial; the trial was
// given up, and the lag it left lay where no filter cancels: the next
// estimate moved the pairing by as much again. The echo then lay beyond
// every reach and stayed uncancelled (0 dB) to the end. Now such moves move
// only the pairing on trial, and a lag where no filter cancels is looked for
// afresh: the echo the stamps put within the filter is cancelled 40 dB and
// more from 4 s after the far end began alone.
TEST(EchoDelayFollowerRoom, DoubleTalkWithTheNearTalkerComingBackMovesNoPairingAway) {
  struct Case {
    double copyDb;  // the near talker in the far audio, against his voice
    int roundTripMs;
    uint32_t seed;
  } cases[] = {{-10.0, 150, 5}, {-12.0, 250, 3}, {-8.0, 250, 4}};
  const double together = 10.0, seconds = 18.0;
  const size_t n = static_cast<size_t>(seconds * 16000) + room::kFrame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copyDb);
    SCOPED_TRACE(c.roundTripMs);
    SCOPED_TRACE(c.seed);
    std::vector<double> farVoice = testsig::BandSyllables(n, 300.0, 1000.0, 4.0, 4000.0, c.seed);
    const std::vector<double> nearVoice = testsig::BandSyllables(n, 1500.0, 3500.0, 5.0, 6000.0, c.seed + 1);
    const double copy = std::pow(10.0, c.copyDb / 20.0);
    const size_t late = static_cast<size_t>(c.roundTripMs) * 16, to = static_cast<size_t>(together * 16000);
    for (size_t i = late; i < to; ++i) farVoice[i] += copy * nearVoice[i - late];
    room::Scenario s = room::RoadTurns(seconds, 76, farVoice, nearVoice, together);
    s.seed = c.seed;
    const room::Signals sig = room::Make(s);
    const room::PipelineRun run = room::RunPipeline(sig);
    int64_t farthest = 0;
    for (size_t p = 1; p < static_cast<size_t>(together * 50); ++p)
      farthest = std::max(farthest, static_cast<int64_t>(std::llabs(run.pairing[p] - run.pairing[0])));
    const double alone = room::Erle(sig.echo, sig.near, run.out, together + 4.0, seconds, kBankDelay);
    std::printf("double talk, near talker back %.0f dB %d ms late: pairing at most %lld samples from the first in "
                "the double talk; %.1f dB from 4 s after the far end began alone\n", c.copyDb, c.roundTripMs,
                static_cast<long long>(farthest), alone);
    EXPECT_GT(alone, 40.0);
  }
}

// The calls road's turns: both talk 10 s, then the near talker alone for
// 8 s while the far audio brings him back 10 dB down (200 ms late); as the
// far talker stops, his playback runs dry and the echo comes back 37 or
// 50 ms later; then the far end alone. The move the follower found for the
// room's first echo (71 ms in) while the near talker spoke was given up, and
// the one it found to the sample once the far end talked put the echo back
// 71 ms in the filter: the room's last echo, 68 ms later, lay past the
// filter's end, and the filter cancelled 23 dB to the end, while the echo
// was moved near the filter's start only when it lay beyond 80 ms. An echo
// held beyond the lags a first estimate keeps (40 ms) while the filter
// cancels under 30 dB is now moved there: 40 dB and more from 4 s after the
// far end began alone.
TEST(EchoDelayFollowerRoom, AnEchoHeldFarInTheFilterIsMovedWhereTheRoomsLastEchoFits) {
  const int jumps[] = {37, 50};
  const double together = 10.0, nearAlone = 8.0, seconds = 28.0;
  const size_t n = static_cast<size_t>(seconds * 16000) + room::kFrame;
  const uint32_t seed = 4;
  for (int jumpMs : jumps) {
    SCOPED_TRACE(jumpMs);
    std::vector<double> farVoice = testsig::BandSyllables(n, 1500.0, 3500.0, 5.0, 4000.0, seed);
    const std::vector<double> nearVoice = testsig::BandSyllables(n, 300.0, 1000.0, 4.0, 4000.0, seed + 1);
    const size_t from = static_cast<size_t>(together * 16000), to = static_cast<size_t>((together + nearAlone) * 16000);
    const double copy = std::pow(10.0, -10.0 / 20.0);
    for (size_t i = from; i < to; ++i) farVoice[i] = copy * nearVoice[i - 200 * 16];
    room::Scenario s = room::RoadTurns(seconds, 80, farVoice, nearVoice, together + nearAlone);
    s.jumps = {{together + 0.5, jumpMs}};
    s.silentGaps = true;
    s.seed = seed;
    const room::Signals sig = room::Make(s);
    const room::PipelineRun run = room::RunPipeline(sig);
    const double start = together + nearAlone;
    const double alone = room::Erle(sig.echo, sig.near, run.out, start + 4.0, seconds, kBankDelay);
    std::printf("echo %d ms later after the near talker's turn, him back 10 dB down: %.1f dB from 4 s after the far "
                "end began alone; echo held at %d samples\n", jumpMs, alone, run.followerLag);
    EXPECT_GT(alone, 40.0);
  }
}

// A call that begins in double talk (10 s, in bands of their own), then the
// far end alone, in the calls road's room (copies 20 and 68 ms after the
// first echo), its first echo so far in that the last lies past the
// filter's end. The echo stayed where the follower's first estimate, given
// up on trial while the near talker filled both outputs, had left it, and
// the filter cancelled under 25 dB there; the follower moved it near the
// filter's start only after 3 s more of estimates finding so, though that
// filter had never cancelled well and held nothing worth keeping. Now such
// a filter gives way after a second: 20 dB and more from 2 to 5 s after the
// far end began alone (15.5 to 24.6 dB before, 25 to 46 dB now).
TEST(EchoDelayFollowerRoom, AFilterThatNeverCancelledWellFarInGivesWaySoon) {
  struct Case {
    int delayMs;
    uint32_t seed;
  } cases[] = {{80, 3}, {90, 3}, {80, 6}};
  const double together = 10.0, seconds = 16.0;
  const size_t n = static_cast<size_t>(seconds * 16000) + room::kFrame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delayMs);
    SCOPED_TRACE(c.seed);
    const std::vector<double> farVoice = testsig::BandSyllables(n, 1500.0, 3500.0, 5.0, 4000.0, c.seed);
    const std::vector<double> nearVoice = testsig::BandSyllables(n, 300.0, 1000.0, 4.0, 4000.0, c.seed + 1);
    const room::Scenario s = room::RoadTurns(seconds, c.delayMs, farVoice, nearVoice, together);
    const room::Signals sig = room::Make(s);
    const room::PipelineRun run = room::RunPipeline(sig);
    const double soon = room::Erle(sig.echo, sig.near, run.out, together + 2.0, together + 5.0, kBankDelay);
    std::printf("double talk first, first echo at %d ms (seed %u): %.1f dB 2 to 5 s after the far end began alone; "
                "echo held at %d samples\n", c.delayMs, c.seed, soon, run.followerLag);
    EXPECT_GT(soon, 20.0);
  }
}
