#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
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
const int kAecOnMs = 2500;
// A whole loopback copies the played half second at a correlation of about
// 0.9; chance alignments of a half second of the far end reach 0.28.
const double kLoopbackCorrelation = 0.5;
// The cancelling is judged over half seconds in which the echo had stood
// still for a while: 3 s from the switch on (the canceller learns the room),
// 1 s after the echo last moved (it finds the echo again with what it has
// learnt); 4 s of them, what a quiet machine gives from 5.5 to 9.5 s. On a
// busy machine Wine's playback stalls now and then and the echo moves by
// as much; the run goes on, up to 40 s, until the canceller has had its 4 s.
const int kWindow = kRate / 2;
const int kSettleWindows = 6, kResettleWindows = 2, kJudgedWindows = 8;
const int kShortestMs = kAecOnMs + (kSettleWindows + kJudgedWindows) * 500 + 500, kLongestMs = 40000;
// The echo moved when it lies more than 2 ms from where it was; it is
// followed from 0.1 s earlier to 0.8 s later (a stall makes it later), the
// span over which the canceller looks for it.
const int kBlock = 64, kStillReach = 32, kEarlierReach = kRate / 10, kLaterReach = kRate * 8 / 10;
// A half second in which the echo is no copy of what was played (the sound
// broke up) is one in which it moved.
const double kWholeCorrelation = 0.8;

std::string OutputPath(const std::string& name) { return testoutput::Path(name); }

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
  double correlation = 0.0, off = 0.0;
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

// The loopback's delay and the echo's level before cancellation is switched
// on. The lag is that of the played stream's samples in the captured stream,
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
  // A median over half-second windows, from 0.25 s, once the devices run,
  // to a quarter second before the switch: the echo comes back at the level
  // it was played at.
  f.off = echo_measure::MedianReductionDb(run.played, run.captured, f.lag, kRate / 4, onAt - kRate / 4, kRate / 2);
  return f;
}

// One half second of the microphone's stream after cancellation was
// switched on.
struct tagEchoWindow {
  bool loud = false;     // the echo is there to cancel (the far end talks)
  bool moved = false;    // the echo moved, or was no copy of what was played
  bool settled = false;  // loud, and the echo stood still long enough before it
  int lag = 0;           // where the echo lay (as tagLoopbackFigures::lag)
  double reductionDb = 0.0;  // the microphone's level less what the canceller left
};

// The mean magnitude of each 4-ms block of the half second from `from`.
std::vector<double> BlockLevels(const std::vector<int16_t>& samples, long from) {
  std::vector<double> levels(kWindow / kBlock, 0.0);
  for (size_t k = 0; k < levels.size(); ++k)
    for (int i = 0; i < kBlock; ++i) levels[k] += std::abs(static_cast<int>(samples[from + k * kBlock + i]));
  return levels;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double meanA = 0.0, meanB = 0.0;
  for (size_t i = 0; i < a.size(); ++i) meanA += a[i], meanB += b[i];
  meanA /= a.size(), meanB /= b.size();
  double cross = 0.0, energyA = 0.0, energyB = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    cross += (a[i] - meanA) * (b[i] - meanB);
    energyA += (a[i] - meanA) * (a[i] - meanA);
    energyB += (b[i] - meanB) * (b[i] - meanB);
  }
  return cross / std::sqrt(energyA * energyB + 1e-9);
}

// Follows the echo through the microphone's stream (the capture frames' own
// samples, before cancelling) half second by half second, and measures what
// the canceller took off in each: the microphone over the output, sample by
// sample the same frames. Windows already measured are kept, so that it can
// be asked again as the run goes on; it asks little of the processor, which
// the run's sound threads need.
class SettledEchoMeter {
 public:
  void Update(const tagLoopbackRun& run) {
    const size_t on = run.capturedAtAecOn;
    if (on < static_cast<size_t>(kRate) || run.microphone.size() != run.captured.size()) return;
    // The echo's level before the switch: a half second 10 dB below it holds
    // too little of the far end to judge.
    if (m_windows.empty()) m_echoDb = echo_measure::PowerDb(&run.microphone[kRate / 4], on - kRate / 4);
    for (size_t at = on + m_windows.size() * kWindow; at + kWindow <= run.microphone.size(); at += kWindow)
      m_windows.push_back(Next(run, at));
  }

  const std::vector<tagEchoWindow>& Windows() const { return m_windows; }
  size_t Settled() const {
    return static_cast<size_t>(std::count_if(m_windows.begin(), m_windows.end(),
                                             [](const tagEchoWindow& w) { return w.settled; }));
  }
  int Moves() const {
    return static_cast<int>(
        std::count_if(m_windows.begin(), m_windows.end(), [](const tagEchoWindow& w) { return w.moved; }));
  }
  double MedianSettledDb() const {
    std::vector<double> db;
    for (const tagEchoWindow& w : m_windows)
      if (w.settled) db.push_back(w.reductionDb);
    if (db.empty()) return 0.0;
    std::sort(db.begin(), db.end());
    const size_t n = db.size();
    return n % 2 ? db[n / 2] : (db[n / 2 - 1] + db[n / 2]) / 2.0;
  }

 private:
  tagEchoWindow Next(const tagLoopbackRun& run, size_t at) {
    tagEchoWindow w;
    w.reductionDb = echo_measure::PowerDb(&run.microphone[at], kWindow) - echo_measure::PowerDb(&run.captured[at], kWindow);
    w.loud = echo_measure::PowerDb(&run.microphone[at], kWindow) >= m_echoDb - 10.0;
    const int index = static_cast<int>(m_windows.size());
    if (w.loud && !m_known) {
      // Where the loopback lies at the switch: as far back as the capture
      // began late (see Measure).
      const int late = static_cast<int>(std::max(0L, CaptureBeganAfterMs(run)) * kRate / 1000);
      m_known = Find(run, at, -kRate / 2 - late, kRate / 2);
      w.moved = !m_known;
    } else if (w.loud) {
      const int was = m_lag;
      w.moved = !Find(run, at, was - kStillReach, was + kStillReach) &&
                (!Find(run, at, was - kEarlierReach, was + kLaterReach) || std::abs(m_lag - was) > kStillReach);
    }
    if (w.moved) {
      m_sinceMove = index + 1;
      m_settle = m_known ? kResettleWindows : kSettleWindows;
    }
    w.lag = m_lag;
    w.settled = w.loud && !w.moved && index - m_sinceMove >= m_settle;
    return w;
  }

  // Whether the echo of this half second of the microphone, a whole copy of
  // what was played, lies from lag `lo` to `hi` (as tagLoopbackFigures::lag);
  // m_lag then follows it. Over a wide span it is looked for by the levels
  // of 4-ms blocks first, then to the sample around the best of them.
  bool Find(const tagLoopbackRun& run, size_t at, int lo, int hi) {
    int centre = (lo + hi) / 2, reach = (hi - lo) / 2;
    if (reach > kStillReach) {
      const std::vector<double> heard = BlockLevels(run.microphone, static_cast<long>(at));
      double best = -1.0;
      for (int lag = lo; lag <= hi; lag += kBlock) {
        const long from = static_cast<long>(at) - lag;
        if (from < 0 || from + kWindow > static_cast<long>(run.played.size())) continue;
        const double c = Correlation(heard, BlockLevels(run.played, from));
        if (c > best) best = c, centre = lag;
      }
      if (best < 0.0) return false;
      reach = kBlock * 3 / 2;
    }
    // The played half second that would make this window of the
    // microphone, looked for around it in the microphone's stream.
    const long from = static_cast<long>(at) - centre;
    if (from < 0 || from + kWindow > static_cast<long>(run.played.size())) return false;
    int lag = 0;
    double correlation = 0.0;
    if (!echo_measure::EstimateLag(run.played, run.microphone, static_cast<size_t>(from), kWindow, centre - reach,
                                   std::min<long>(centre + reach, static_cast<long>(run.microphone.size()) - from - kWindow),
                                   &lag, &correlation) ||
        correlation < kWholeCorrelation)
      return false;
    m_lag = lag;
    return true;
  }

  bool m_known = false;  // where the echo lies (m_lag)
  int m_lag = 0;
  double m_echoDb = 0.0;
  // The window after which the echo last moved (the switch counts as such),
  // and how many windows it must stand still from there.
  int m_sinceMove = 0, m_settle = kSettleWindows;
  std::vector<tagEchoWindow> m_windows;
};

// Each half second from the switch on: the reduction, and whether the echo
// had moved ('m', with where it lies then, in ms), was too quiet to judge
// ('q') or was judged ('*').
void PrintWindows(const SettledEchoMeter& meter) {
  std::printf("  half seconds from the switch, dB:");
  for (const tagEchoWindow& w : meter.Windows()) {
    std::printf(" %.0f%s", w.reductionDb, w.moved ? "m" : !w.loud ? "q" : w.settled ? "*" : "");
    if (w.moved) std::printf("%d", w.lag / 16);
  }
  std::printf("\n");
}

class EchoLoopback : public ::testing::TestWithParam<int> {};
}  // namespace

// A far-end file is played into the loopback, where everything played comes
// back as the microphone. For 2.5 s echo cancellation is off and the
// echo comes back at full level; then it is switched on and, where the echo
// has stood still for 3 s since the switch or 1 s since it last moved, the
// echo-cancelling (DirectSound) engine takes
// at least the canceller's offline figure (less a margin) off the
// microphone's level, measured over 4 s of such half seconds.
// The wave engine's reference is the buffer handed back by the driver, which
// may precede the sound by the driver's own latency: its loopback delay is
// longer and less steady, so it is only held to some reduction (it reaches
// 60 dB and more on a quiet machine). On a busy machine too:
// with-loopback.sh keeps the sound path (the sound server, Wine's sound
// threads) ahead of the machine's other work, as a sound card and Windows
// do, and gives the program a wineserver of its own, so that its sound
// timer's requests do not queue behind those of the tests beside it; where
// Wine's playback stalls all the same, the echo moves and the canceller has
// to find it again within the second, and the run goes on (up to 40 s) until
// it has had its 4 s on a steady path.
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
  SettledEchoMeter meter;
  auto enough = [&meter](const tagLoopbackRun& sofar) {
    meter.Update(sofar);
    return meter.Settled() >= static_cast<size_t>(kJudgedWindows);
  };
  ASSERT_TRUE(session.RunUntil(GetParam(), farEnd.samples, kShortestMs, kLongestMs, kAecOnMs, enough, &run, &error))
      << error;
  meter.Update(run);
  const tagLoopbackFigures f = Measure(run);
  std::printf("%s engine: capture began %ld ms after the playback; loopback delay %.1f ms (correlation %.2f); "
              "echo reduction %.1f dB off, %.1f dB on over %u settled half seconds in %.1f s; the echo moved in %d "
              "half seconds; %d late bursts while cancelling; the playback fell %d ms behind the clock meanwhile\n",
              directSound ? "DirectSound" : "wave", CaptureBeganAfterMs(run), f.lag / 16.0, f.correlation, f.off,
              meter.MedianSettledDb(), static_cast<unsigned>(meter.Settled()), run.captured.size() / 16000.0,
              meter.Moves(), LateBursts(run.captureTimes), PlaybackFellBehindMs(run.playTimes));
  PrintWindows(meter);
  const std::string engine = directSound ? "directsound" : "wave";
  WriteWavFile(OutputPath("sonvel-loopback-" + engine + ".wav").c_str(), kRate, run.captured);
  WriteWavFile(OutputPath("sonvel-loopback-" + engine + "-microphone.wav").c_str(), kRate, run.microphone);
  EXPECT_TRUE(run.allFramesWhole);
  EXPECT_GT(f.correlation, kLoopbackCorrelation);  // the loopback is there
  EXPECT_LT(std::abs(f.off), 3.0);
  ASSERT_GE(meter.Settled(), static_cast<size_t>(kJudgedWindows))
      << "the echo never stood still long enough to judge the cancelling";
  EXPECT_GT(meter.MedianSettledDb(), required);
}

INSTANTIATE_TEST_SUITE_P(Engines, EchoLoopback, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 1 ? "DirectSound" : "Wave");
                         });
