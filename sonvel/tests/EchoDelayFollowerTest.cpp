#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "EchoDelayFollower.h"
#include "FarHistory.h"
#include "TestSignals.h"

namespace {
const int kFrame = 320;

// Runs the follower over a far stream and a near stream that holds its echo
// through `path`, `delay` samples late until second `at`, then `delay +
// move`; the pairing is near place n with far place n + offset, moved by
// what the follower returns. Returns the follower's total shift (after
// second `at` too, when after is given) and where it holds the echo at the
// end. lagTakenBack: at second `at` the follower's lag moves by that much
// while the echo stays, as when the canceller gives up the trial of a
// pairing the follower worked at and takes its move back.
struct tagFollowed {
  int shift = 0;
  int moves = 0;
  int lag = 0;
};

tagFollowed Follow(const std::vector<double>& path, int delay, int move, double at, double seconds,
                   int lagTakenBack = 0, int* after = nullptr) {
  const int n = static_cast<int>(seconds * 16000) / kFrame * kFrame;
  const std::vector<double> far = testsig::SpeechLike(n, 3000.0, 7, 0.25);
  const std::vector<double> echo = testsig::Convolve(far, path);
  std::vector<int16_t> farPcm = testsig::ToPcm(far), nearPcm(n);
  for (int i = 0; i < n; ++i) {
    const int source = i - delay - (i >= at * 16000 ? move : 0);
    nearPcm[i] = source >= 0 ? static_cast<int16_t>(echo[source]) : 0;
  }
  FarHistory history(80, kFrame);
  EchoDelayFollower follower;
  tagFollowed result;
  int64_t offset = 0;
  if (after) *after = 0;
  for (int f = 0; f * kFrame < n; ++f) {
    if (f * kFrame == static_cast<int>(at * 16000) / kFrame * kFrame) follower.PairingMoved(lagTakenBack);
    history.Store(static_cast<int64_t>(f) * kFrame, &farPcm[f * kFrame], kFrame, 1);
    follower.AddNear(static_cast<int64_t>(f) * kFrame, &nearPcm[f * kFrame], kFrame);
    const int shift = follower.Follow(history, offset, true);
    offset += shift;
    result.shift += shift;
    if (after && f * kFrame >= at * 16000) *after += shift;
  }
  result.moves = follower.Moves();
  result.lag = follower.Lag();
  return result;
}
}  // namespace

// The follower takes the echo's first lag as it is where the filter covers
// it, and moves the pairing after a later move of a clean copy by exactly
// that move (either way, near or far); an echo that stays moves nothing.
TEST(EchoDelayFollower, FollowsACleanCopyToTheSample) {
  const std::vector<double> clean(1, 0.5);
  struct Case {
    int move;
  } cases[] = {{0}, {37 * 16 + 5}, {-23 * 16 - 3}, {260 * 16 + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    const tagFollowed f = Follow(clean, 480, c.move, 4.0, 8.0);
    EXPECT_EQ(-c.move, f.shift);
    EXPECT_EQ(c.move == 0 ? 0 : 1, f.moves);
  }
}

// In a room (a decaying tail after the direct sound) a move the filter can
// follow by itself is left to it; one beyond its reach is followed to a few
// milliseconds.
TEST(EchoDelayFollower, LeavesMovesWithinReachToTheFilterInARoom) {
  const std::vector<double> room = testsig::EchoPath(0, 960, 9.0, 3);
  const tagFollowed within = Follow(room, 480, 20 * 16, 4.0, 8.0);
  EXPECT_EQ(0, within.shift);
  const tagFollowed beyond = Follow(room, 480, 150 * 16, 4.0, 8.0);
  EXPECT_NEAR(-150 * 16, beyond.shift, 4 * 16);
}

// A lag held where no filter cancels (here 590 ms behind the pairing, as a
// given-up trial of a move the near talker set off leaves it) is not where
// the echo is brought back to: that moved the pairing by 0.56 s, beyond
// every reach. The echo is looked for afresh and stays where it is.
TEST(EchoDelayFollower, ALagWhereNoFilterCancelsIsLookedForAfresh) {
  const std::vector<double> clean(1, 0.5);
  int after = 0;
  const tagFollowed f = Follow(clean, 480, 0, 3.0, 6.0, 9000, &after);
  EXPECT_EQ(0, after);
  EXPECT_EQ(480, f.lag);
}

// The follower holds a clean echo (480 samples late) for 3 s; then the far
// end falls silent but for the near talker's voice coming back in it (10 dB
// down, a round trip late), as after a stall of both sound servers at the
// start of the near talker's turn. His levels swing with his syllables, so
// they correlate with that copy at lags a syllable or two apart, and one
// such peak moved the pairing by half a second, though no sample matched:
// beyond every filter's reach, and the echo was not found again. A move of
// more than a break of the playback (250 ms) now needs a lag found to the
// sample.
TEST(EchoDelayFollower, ANearTalkersVoiceBackInTheFarAudioMovesNoPairingFar) {
  struct Case {
    int roundTripMs;
    double syllables;  // a second
    uint32_t seed;
  } cases[] = {{150, 3.0, 7}, {250, 5.0, 8}, {425, 3.0, 7}};
  const int at = 3 * 16000, n = 9 * 16000, heldLag = 480;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roundTripMs);
    std::vector<double> far = testsig::SpeechLike(n, 3000.0, c.seed, 0.25);
    const std::vector<double> voice = testsig::BandSyllables(n, 300.0, 1000.0, c.syllables, 3000.0, c.seed + 1);
    const double copy = std::pow(10.0, -10.0 / 20.0);
    std::vector<double> near(n, 0.0);
    for (int i = at; i < n; ++i) far[i] = copy * voice[i - c.roundTripMs * 16];
    for (int i = heldLag; i < n; ++i) near[i] = 0.5 * far[i - heldLag] + (i >= at ? voice[i] : 0.0);
    const std::vector<int16_t> farPcm = testsig::ToPcm(far), nearPcm = testsig::ToPcm(near);
    FarHistory history(80, kFrame);
    EchoDelayFollower follower;
    int64_t offset = 0;
    int after = 0;
    for (int f = 0; f * kFrame < n; ++f) {
      history.Store(static_cast<int64_t>(f) * kFrame, &farPcm[f * kFrame], kFrame, 1);
      follower.AddNear(static_cast<int64_t>(f) * kFrame, &nearPcm[f * kFrame], kFrame);
      const int shift = follower.Follow(history, offset, f * kFrame >= at);
      offset += shift;
      if (f * kFrame >= at) after += shift;
    }
    EXPECT_TRUE(follower.Locked());
    EXPECT_LE(std::abs(after), 250 * 16);
  }
}
