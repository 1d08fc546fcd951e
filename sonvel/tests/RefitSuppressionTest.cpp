#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "PipelineRunner.h"
#include "RoomSimulator.h"

using room::PipelineRun;
using room::Scenario;
using room::Signals;

namespace {
const size_t kBankDelay = 353;  // samples from near input to canceller output

// The power of x (the canceller's output: outDelay late) over seconds a to b.
double PowerOver(const std::vector<double>& x, double a, double b, size_t outDelay = 0) {
  const size_t from = static_cast<size_t>(a * 16000) + outDelay, to = static_cast<size_t>(b * 16000) + outDelay;
  return to <= x.size() ? testsig::Power(&x[from], to - from) : 0.0;
}

struct tagBreak {
  double after;  // seconds after the first
  int gapMs;
};

// The least echo reduction of any 4-s window that holds every break from
// first to last (energy averages, as the calls road measures): of the whole
// output, or, with a far end and a near talker in bands of their own, of
// the far end's band of it (against the echo); the most the near talker's
// band of it lies below the talker (dB); and the echo reduction of 3 to 7 s.
struct tagAround {
  double echo, talkerLoss, steady;
};

tagAround Around(const Signals& sig, const std::vector<int16_t>& out, bool bands, double first, double last) {
  const auto least = [&](const std::function<double(double, double)>& measure) {
    double value = 200.0;
    for (double from = last - 3.9; from <= first - 0.1 + 1e-9; from += 0.2)
      value = std::min(value, measure(from, from + 4.0));
    return value;
  };
  if (!bands) {
    const auto reduction = [&](double from, double to) {
      return room::Erle(sig.echo, sig.near, out, from, to, kBankDelay);
    };
    return {least(reduction), 0.0, reduction(3.0, 7.0)};
  }
  const std::vector<double> echoBand = testsig::Filtered(out, testsig::BandPass(1500.0, 3500.0));
  const std::vector<double> talkBand = testsig::Filtered(out, testsig::BandPass(300.0, 1000.0));
  const auto reduction = [&](double from, double to) {
    return testsig::Db(PowerOver(sig.echo, from, to) / PowerOver(echoBand, from, to, kBankDelay));
  };
  const double talker = least([&](double from, double to) {
    return testsig::Db(PowerOver(talkBand, from, to, kBankDelay) / PowerOver(sig.talk, from, to));
  });
  return {least(reduction), -talker, reduction(3.0, 7.0)};
}
}  // namespace

// The playback breaks off (an underrun the sound server fills with
// silence, the echo that much later), once or several times within a
// second, while the far end talks. The canceller refits within a second
// (the far end in a band of its own: within a few), but until it does its
// filter leaves most of the echo; the suppressor keeps it down meanwhile
// with an estimate of the echo that does not depend on the filter's
// alignment. So every 4-s window around the breaks keeps an echo reduction
// of 25 dB or more (the calls road's bar; 4 to 19 dB from the filters
// alone), through a loopback and in a reverberant room. A near talker in
// other bands (the calls road's: both sides' voices in bands of their own,
// at once and without end) keeps his level over the same windows, and
// while the filter fits nothing is taken out.
TEST(RefitSuppression, TheEchoStaysDownAroundBreaksOfThePlayback) {
  const std::vector<tagBreak> single = {{0.0, 20}};
  const std::vector<tagBreak> several = {{0.0, 5}, {0.2, 20}, {0.45, 40}, {0.6, 10}, {0.9, 15}};
  struct Case {
    const char* name;
    const std::vector<tagBreak>* breaks;
    int tailSamples;  // 0: a loopback
    bool bands;       // the far end and a near talker in bands of their own; else far speech alone
  } cases[] = {
      {"one break, speech", &single, 0, false},     {"one break, speech", &single, 960, false},
      {"5 breaks, speech", &several, 0, false},     {"5 breaks, speech", &several, 960, false},
      {"one break, two talkers", &single, 0, true}, {"one break, two talkers", &single, 960, true},
      {"5 breaks, two talkers", &several, 0, true}, {"5 breaks, two talkers", &several, 960, true},
  };
  const double firstAt = 8.0, seconds = 13.0;
  const size_t n = static_cast<size_t>(seconds * 16000) + room::kFrame;
  const std::vector<double> farBand = testsig::BandSyllables(n, 1500.0, 3500.0, 5.0, 4000.0, 3);
  const std::vector<double> nearBand = testsig::BandSyllables(n, 300.0, 1000.0, 4.0, 1500.0, 4);
  for (const Case& c : cases) {
    const char* where = c.tailSamples ? "room" : "loopback";
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(where);
    Scenario s;
    s.seconds = seconds;
    s.delayMs = 30;
    s.erlDb = 9.0;
    s.tailSamples = c.tailSamples;
    s.seed = c.tailSamples ? 2 : 5;
    s.silentGaps = true;
    int extra = 0;
    for (const tagBreak& b : *c.breaks) s.jumps.push_back({firstAt + b.after, extra += b.gapMs});
    if (c.bands) {
      s.farSource = &farBand;
      s.talkSource = &nearBand;
      s.talkFrom = 0.0;
      s.talkTo = seconds;
    }
    const double last = s.jumps.back().at;
    const Signals sig = room::Make(s);
    const PipelineRun run = room::RunPipeline(sig);
    // What is heard, and what the filters give out (as without the
    // suppression).
    const tagAround heard = Around(sig, run.out, c.bands, firstAt, last);
    const tagAround filters = Around(sig, run.filterOut, c.bands, firstAt, last);
    size_t changed = 0;
    for (size_t i = 3 * 16000; i < static_cast<size_t>(firstAt * 16000); ++i) changed += run.out[i] != run.filterOut[i];
    std::printf("%s, %s: echo reduction %.1f dB before the breaks; over 4 s around them at least %.1f dB heard, "
                "%.1f dB from the filters", c.name, where, heard.steady, heard.echo, filters.echo);
    if (c.bands) std::printf("; near talker at most %.1f dB down (%.1f dB)", heard.talkerLoss, filters.talkerLoss);
    std::printf("\n");
    EXPECT_EQ(0u, changed);  // nothing is taken out while the filter fits
    EXPECT_GE(heard.echo, 25.0);
    if (c.bands) {
      EXPECT_LT(heard.talkerLoss, 3.0);
    }
  }
}
