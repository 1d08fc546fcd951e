#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "EchoPathSearch.h"
#include "FarHistory.h"
#include "TestSignals.h"

namespace {
const int kFrame = 320;

// Speech played and captured back `lag` samples later 9 dB down, under a
// near talker `talkDb` against that echo (none where NAN), up to the near
// place `end`; the far stream kept as the canceller keeps it (80 frames)
// and far enough ahead of the near one for an echo 0.1 s ahead.
struct tagCall {
  FarHistory played{80, kFrame};
  std::vector<int16_t> captured;
  int64_t end = 0;
};

tagCall MakeCall(int lag, double talkDb) {
  tagCall call;
  const size_t n = 3 * 16000;
  const std::vector<double> speech = testsig::SpeechLike(n, 3000.0, 7, 0.25);
  const std::vector<double> talk = testsig::SpeechLike(n, 1.0, 8, 0.1);
  const std::vector<double> noise = testsig::WhiteNoise(n, 5.0, 9);
  const double echoGain = std::pow(10.0, -9.0 / 20.0);
  const double talkRms = std::isnan(talkDb) ? 0.0 : 3000.0 * echoGain * std::pow(10.0, talkDb / 20.0);
  std::vector<double> mic(n);
  for (size_t i = 0; i < n; ++i) {
    const long long from = static_cast<long long>(i) - lag;
    const double echo = from >= 0 && from < static_cast<long long>(n) ? echoGain * speech[static_cast<size_t>(from)] : 0.0;
    mic[i] = echo + talkRms * talk[i] + noise[i];
  }
  call.captured = testsig::ToPcm(mic);
  const std::vector<int16_t> pcm = testsig::ToPcm(speech);
  call.end = static_cast<int64_t>(n) - 4 * kFrame;
  for (size_t f = 0; f + kFrame <= pcm.size(); f += kFrame) call.played.Store(static_cast<int64_t>(f), &pcm[f], kFrame, 0);
  return call;
}
}  // namespace

// Where the far end talks alone, the echo is found to the sample from
// 0.1 s ahead of the pairing searched around to 0.8 s behind it, and not
// beyond; under a near talker louder than the echo, nothing is.
TEST(EchoPathSearch, FindsTheEchoOverItsSpanOnlyWhereItIsClear) {
  struct Case {
    int lag;        // samples the echo comes after what was played
    double talkDb;  // a near talker against the echo (NAN: none)
    bool found;
  } cases[] = {{-1500, NAN, true}, {480, NAN, true},    {9000, NAN, true},   {12700, NAN, true},
               {-2000, NAN, false}, {14000, NAN, false}, {1600, 10.0, false}, {1600, -10.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lag);
    SCOPED_TRACE(c.talkDb);
    const tagCall call = MakeCall(c.lag, c.talkDb);
    const std::vector<int16_t> window(call.captured.begin() + call.end - EchoPathSearch::kNearSamples,
                                      call.captured.begin() + call.end);
    EchoPathSearch search;
    int64_t offset = 0;
    const bool found = search.Find(call.played, window.data(), call.end, 0, &offset);
    std::printf("echo %d samples late, ", c.lag);
    if (std::isnan(c.talkDb))
      std::printf("far end alone");
    else
      std::printf("near talker %+.0f dB", c.talkDb);
    std::printf(": %s (correlation %.2f)\n", found ? "found" : "not found", search.LastCorrelation());
    EXPECT_EQ(c.found, found);
    if (found && c.found) {
      EXPECT_EQ(-c.lag, offset);
    }
  }
}
