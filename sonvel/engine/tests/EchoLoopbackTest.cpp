#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "EchoMeasure.h"
#include "LoopbackSession.h"
#include "TestOutput.h"
#include "TestSignals.h"
#include "WavFile.h"

namespace {
const int kRate = 16000;
// The offline room simulations hold the canceller to at least this steady-
// state echo reduction; the loopback must reach it less the margin.
const double kOfflineReductionDb = 25.0;
const double kMarginDb = 5.0;
const double kWaveEngineReductionDb = 3.0;
// Cancellation is switched on after 2.5 s: on a busy machine Wine's
// playback may stall for a moment in the first second, which moves the
// echo there; the loopback is looked for over the half seconds before the
// switch (see Measure).
const int kDurationMs = 9500, kAecOnMs = 2500;
// A whole loopback copies the played half second at a correlation of about
// 0.9; chance alignments of a half second of the far end reach 0.28.
const double kLoopbackCorrelation = 0.5;

std::string OutputPath(const char* name) { return testoutput::Path(name); }

// Captured frames that reached the caller in a burst (within 6 ms of the
// one before, where they come every 20 ms) after the canceller was switched
// on: the devices' threads ran late. The canceller pairs frames by their
// stamps, so a burst alone changes nothing; it is printed beside how far the
// playback fell behind, which does move the echo.
int LateBursts(const std::vector<DWORD>& times) {
  int bursts = 0;
  for (size_t i = 1; i < times.size(); ++i)
    if (times[i] - times[0] >= static_cast<DWORD>(kAecOnMs) && times[i] - times[i - 1] < 6) ++bursts;
  return bursts;
}

// How far the playback fell behind the clock while cancelling (ms): the
// play callback comes once per 20 ms played, so its times less 20 ms per
// call rise by as much as the playback stalled (a late thread's calls only
// rise for a moment; the least of a stretch is taken). Under Wine a stall
// moves the echo by about as much, though not exactly (the sound server's
// queue takes up part of it, or the driver adds silence).
int PlaybackFellBehindMs(const std::vector<DWORD>& times) {
  const size_t stretch = 25;  // half a second of calls
  if (times.size() < 2 * stretch) return 0;
  auto least = [&times](size_t from, size_t to) {
    long lowest = 0;
    for (size_t i = from; i < to; ++i) {
      const long lag = static_cast<long>(times[i] - times[0]) - static_cast<long>(20 * i);
      if (i == from || lag < lowest) lowest = lag;
    }
    return lowest;
  };
  size_t on = 0;
  while (on < times.size() && times[on] - times[0] < static_cast<DWORD>(kAecOnMs)) ++on;
  if (on + stretch > times.size() - stretch) return 0;
  return static_cast<int>(least(times.size() - stretch, times.size()) - least(on, on + stretch));
}

struct tagLoopbackFigures {
  double correlation = 0.0, off = 0.0, on = 0.0;
  bool found = false;
  int lag = 0;
};

// How long after the first played frame was asked for the first captured
// frame came (ms): the caller starts the playback first, and on a busy
// machine the capture device took long enough to start that the echo of
// the first played samples came before the capture began.
long CaptureBeganAfterMs(const tagLoopbackRun& run) {
  if (run.captureTimes.empty() || run.playTimes.empty()) return 0;
  return static_cast<long>(run.captureTimes[0] - run.playTimes[0]);
}

// The loopback's delay and the echo reduction with cancellation off and on.
// The lag is that of the played stream's samples in the captured stream,
// both counted from their own device's start; it is the echo's delay less
// how much later the capture started, so it is looked for both ways, up to
// half a second (back by as much more as the capture began late: up to
// 1.1 s on a loaded machine), in each half second before the switch, and
// the best match is taken: a stall of the playback in one of them moves the
// echo there.
tagLoopbackFigures Measure(const tagLoopbackRun& run) {
  tagLoopbackFigures f;
  const size_t onAt = static_cast<size_t>(kRate) * kAecOnMs / 1000;
  const long late = std::max(0L, CaptureBeganAfterMs(run)) * kRate / 1000;
  for (size_t at = kRate / 2; at + kRate / 2 <= onAt; at += kRate / 2) {
    // No further back than the window's start: the first captured sample.
    const int minLag = static_cast<int>(std::max(-static_cast<long>(at), -kRate / 2 - late));
    int lag = 0;
    double correlation = 0.0;
    if (echo_measure::EstimateLag(run.played, run.captured, at, kRate / 2, minLag, kRate / 2, &lag, &correlation) &&
        (!f.found || correlation > f.correlation)) {
      f.found = true;
      f.lag = lag;
      f.correlation = correlation;
    }
  }
  if (!f.found) return f;
  // Medians over half-second windows, so that one moment of realignment
  // does not decide the figure. Off: from 0.25 s, once the devices run, to
  // a quarter second before the switch. On: from three seconds after
  // switching on to the end.
  f.off = echo_measure::MedianReductionDb(run.played, run.captured, f.lag, kRate / 4, onAt - kRate / 4, kRate / 2);
  f.on = echo_measure::MedianReductionDb(run.played, run.captured, f.lag, onAt + 3 * kRate,
                                         static_cast<size_t>(kRate) * kDurationMs / 1000, kRate / 2);
  return f;
}

// The reduction of every half second from the switch on: whether a run
// that falls short converged late or lost the echo after converging.
void PrintWindows(const tagLoopbackRun& run, const tagLoopbackFigures& f) {
  if (!f.found) return;
  const int lag = f.lag;
  std::printf("  half seconds from %.1f s, dB:", kAecOnMs / 1000.0);
  for (size_t at = kRate * kAecOnMs / 1000; at + kRate / 2 <= run.played.size(); at += kRate / 2)
    std::printf(" %.0f", echo_measure::ReductionDb(run.played, run.captured, lag, at, at + kRate / 2));
  std::printf("\n");
}

class EchoLoopback : public ::testing::TestWithParam<int> {};
}  // namespace

// A far-end file is played into the loopback, where everything played comes
// back as the microphone. For 2.5 s echo cancellation is off and the
// echo comes back at full level; then it is switched on and, once it has
// converged, the captured output of the echo-cancelling (DirectSound)
// engine falls by the canceller's offline figure at least (less a margin).
// The wave engine's reference is the buffer handed back by the driver, which
// may precede the sound by the driver's own latency: its loopback delay is
// longer and less steady, so it is only held to some reduction (it reaches
// 60 dB and more on a quiet machine). One run each, on a busy machine too:
// with-loopback.sh keeps the sound path (the sound server, Wine's sound
// threads) ahead of the machine's other work, as a sound card and Windows
// do, and gives the program a wineserver of its own, so that its sound
// timer's requests do not queue behind those of the tests beside it; where
// Wine's playback stalls all the same, the echo moves and the canceller has
// to find it again.
TEST_P(EchoLoopback, CancellationRemovesThePlayedFarEnd) {
  const bool directSound = GetParam() == 1;
  const std::string farPath = OutputPath("sonvel-far-end.wav");
  ASSERT_TRUE(WriteWavFile(farPath.c_str(), kRate, testsig::ToPcm(testsig::SpeechLike(kRate * 10, 3000.0, 5, 0.25))));
  tagWavAudio farEnd;
  std::string error;
  ASSERT_TRUE(ReadWavFile(farPath.c_str(), &farEnd, &error)) << error;
  const double required = directSound ? kOfflineReductionDb - kMarginDb : kWaveEngineReductionDb;

  LoopbackSession session;
  ASSERT_TRUE(session.Load("Sonvel.dll", &error)) << error;
  tagLoopbackRun run;
  ASSERT_TRUE(session.Run(GetParam(), farEnd.samples, kDurationMs, kAecOnMs, &run, &error)) << error;
  const tagLoopbackFigures f = Measure(run);
  std::printf("%s engine: capture began %ld ms after the playback; loopback delay %.1f ms (correlation %.2f); "
              "echo reduction %.1f dB off, %.1f dB on; %d late bursts while cancelling; the playback fell %d ms "
              "behind the clock meanwhile\n",
              directSound ? "DirectSound" : "wave", CaptureBeganAfterMs(run), f.lag / 16.0, f.correlation, f.off,
              f.on, LateBursts(run.captureTimes), PlaybackFellBehindMs(run.playTimes));
  PrintWindows(run, f);
  WriteWavFile(OutputPath(directSound ? "sonvel-loopback-directsound.wav" : "sonvel-loopback-wave.wav").c_str(), kRate,
               run.captured);
  EXPECT_TRUE(run.allFramesWhole);
  ASSERT_TRUE(f.found);
  EXPECT_GT(f.correlation, kLoopbackCorrelation);  // the loopback is there
  EXPECT_LT(std::abs(f.off), 3.0);
  EXPECT_GT(f.on, required);
}

INSTANTIATE_TEST_SUITE_P(Engines, EchoLoopback, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 1 ? "DirectSound" : "Wave");
                         });
