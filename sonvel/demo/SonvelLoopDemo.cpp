// Plays a WAV file through Sonvel.dll and records what comes back through
// the capture path with echo cancellation on; writes the recording as a WAV
// file and prints the echo reduction reached. Run it where what is played
// returns as the microphone (sonvel/demo/run-demo.sh sets up such a
// loopback under Wine).
//
//   SonvelLoopDemo <farEnd.wav> <captured.wav> [--plain] [--seconds N] [--aec-after MS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EchoMeasure.h"
#include "LoopbackSession.h"
#include "Resampler.h"
#include "WavFile.h"

namespace {
const int kRate = 16000;

// The engines run at 16000 Hz; other files are converted first.
bool ToEngineRate(tagWavAudio* audio) {
  if (audio->rate == kRate) return true;
  Resampler resampler(static_cast<double>(kRate) / audio->rate, 1);
  if (!resampler.Valid()) return false;
  const long l = resampler.Numerator(), m = resampler.Denominator();
  const size_t in = audio->samples.size() / m * m;
  std::vector<int16_t> out(in / m * l);
  if (in == 0 || !resampler.Process(audio->samples.data(), static_cast<int>(in), out.data(), static_cast<int>(out.size())))
    return false;
  audio->samples.swap(out);
  audio->rate = kRate;
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: SonvelLoopDemo <farEnd.wav> <captured.wav> [--plain] [--seconds N] [--aec-after MS]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  int useAec = 1, seconds = 8, aecAfterMs = 0;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--plain") == 0)
      useAec = 0;
    else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
      seconds = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--aec-after") == 0 && i + 1 < argc)
      aecAfterMs = std::atoi(argv[++i]);
    else
      return Usage();
  }
  if (seconds < 2 || seconds > 600) return Usage();

  tagWavAudio farEnd;
  std::string error;
  if (!ReadWavFile(argv[1], &farEnd, &error) || !ToEngineRate(&farEnd) || farEnd.samples.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.empty() ? "cannot convert to 16000 Hz" : error.c_str());
    return 1;
  }
  LoopbackSession session;
  tagLoopbackRun run;
  if (!session.Load("Sonvel.dll", &error) || !session.Run(useAec, farEnd.samples, seconds * 1000, aecAfterMs, &run, &error)) {
    std::fprintf(stderr, "loopback: %s\n", error.c_str());
    return 1;
  }
  if (!WriteWavFile(argv[2], kRate, run.captured)) {
    std::fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  double correlation = 0.0;
  int lag = 0;
  echo_measure::EstimateLag(run.played, run.captured, kRate / 2, kRate, -kRate / 2, kRate / 2, &lag, &correlation);
  const size_t half = run.played.size() / 2;
  std::printf("engine: %s\n", useAec ? "DirectSound" : "wave");
  std::printf("frames_captured: %zu\n", run.captureTimes.size());
  std::printf("frames_played: %zu\n", run.playTimes.size());
  std::printf("loopback_delay_ms: %.1f\n", lag / 16.0);
  std::printf("echo_reduction_second_half_db: %.1f\n",
              echo_measure::MedianReductionDb(run.played, run.captured, lag, half, run.played.size(), kRate / 2));
  return run.captured.empty() ? 1 : 0;
}
