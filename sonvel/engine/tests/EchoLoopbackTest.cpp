#include <gtest/gtest.h>
#include <windows.h>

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

std::string OutputPath(const char* name) { return testoutput::Path(name); }

class EchoLoopback : public ::testing::TestWithParam<int> {};
}  // namespace

// A far-end file is played into the loopback, where everything played comes
// back as the microphone. For 1.5 s echo cancellation is off and the
// echo comes back at full level; then it is switched on and, once it has
// converged, the captured output of the echo-cancelling (DirectSound)
// engine falls by the canceller's offline figure at least (less a margin).
// The wave engine's reference is the buffer handed back by the driver, which
// may precede the sound by the driver's own latency: its loopback delay is
// longer and less steady, so it is only held to some reduction (it reaches
// 60 dB and more on a quiet machine, but a busy one can keep it realigning).
TEST_P(EchoLoopback, CancellationRemovesThePlayedFarEnd) {
  const bool directSound = GetParam() == 1;
  const std::string farPath = OutputPath("sonvel-far-end.wav");
  ASSERT_TRUE(WriteWavFile(farPath.c_str(), kRate, testsig::ToPcm(testsig::SpeechLike(kRate * 10, 3000.0, 5, 0.25))));
  tagWavAudio farEnd;
  std::string error;
  ASSERT_TRUE(ReadWavFile(farPath.c_str(), &farEnd, &error)) << error;

  LoopbackSession session;
  ASSERT_TRUE(session.Load("Sonvel.dll", &error)) << error;
  tagLoopbackRun run;
  const int durationMs = 8500, aecOnMs = 1500;
  ASSERT_TRUE(session.Run(GetParam(), farEnd.samples, durationMs, aecOnMs, &run, &error)) << error;
  EXPECT_TRUE(run.allFramesWhole);
  WriteWavFile(OutputPath(directSound ? "sonvel-loopback-directsound.wav" : "sonvel-loopback-wave.wav").c_str(), kRate,
               run.captured);

  double correlation = 0.0;
  const int lag = echo_measure::EstimateLag(run.played, run.captured, kRate / 4, kRate, kRate / 2, &correlation);
  ASSERT_GE(lag, 0);
  // Medians over half-second windows, so that one moment of realignment (a
  // late device thread) does not decide the figure. Off: from 0.25 s, once
  // the devices run, to well before the switch. On: from three seconds after
  // switching on to the end.
  const double off = echo_measure::MedianReductionDb(run.played, run.captured, lag, kRate / 4, kRate * 3 / 2, kRate / 2);
  const double on = echo_measure::MedianReductionDb(run.played, run.captured, lag, kRate * 9 / 2, kRate * 17 / 2, kRate / 2);
  std::printf("%s engine: loopback delay %.1f ms (correlation %.2f); echo reduction %.1f dB off, %.1f dB on\n",
              directSound ? "DirectSound" : "wave", lag / 16.0, correlation, off, on);
  EXPECT_GT(correlation, 0.3);  // the loopback is there
  EXPECT_LT(std::abs(off), 3.0);
  EXPECT_GT(on, directSound ? kOfflineReductionDb - kMarginDb : kWaveEngineReductionDb);
}

INSTANTIATE_TEST_SUITE_P(Engines, EchoLoopback, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 1 ? "DirectSound" : "Wave");
                         });
