/*
 * Compares a played stream with a captured one, sample for sample. PowerDb turns a run of samples
 * into mean power in dB. EstimateLag finds the offset at which the capture best matches the
 * playback, using normalised cross-correlation. ReductionDb and MedianReductionDb use that offset
 * to line the two streams up and subtract the captured level from the played level.
 * MedianReductionDb calls ReductionDb once per loud enough window, so the lag from EstimateLag is
 * found first and passed in.
 */
#include "EchoMeasure.h"

#include <algorithm>
#include <cmath>

namespace echo_measure {

// Mean of the squared samples in dB. The floor of 1e-3 keeps an empty or silent run at -30 dB
// instead of minus infinity. A square wave at ±32767 gives about 90.3 dB.
double PowerDb(const int16_t* samples, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  const double power = count ? sum / count : 0.0;
  return 10.0 * std::log10(power > 1e-3 ? power : 1e-3);
}

bool EstimateLag(const std::vector<int16_t>& played, const std::vector<int16_t>& captured, size_t from, size_t length,
                 int minLag, int maxLag, int* lag, double* correlation) {
  if (correlation) *correlation = 0.0;
  // first and end bound the captured samples that candidate lags read. For example, from 8000,
  // length 16000 and lags ±8000 read captured indices 0 to 31999, so captured must hold at least
  // 32000 samples.
  const long first = static_cast<long>(from) + minLag, end = static_cast<long>(from + length) + maxLag;
  if (minLag > maxLag || first < 0 || from + length > played.size() || end > static_cast<long>(captured.size()))
    return false;
  double playedEnergy = 0.0;
  for (size_t i = from; i < from + length; ++i) playedEnergy += static_cast<double>(played[i]) * played[i];
  int bestLag = minLag;
  double best = 0.0;
  for (int candidate = minLag; candidate <= maxLag; ++candidate) {
    double cross = 0.0, capturedEnergy = 0.0;
    for (size_t i = from; i < from + length; ++i) {
      const double c = captured[static_cast<long>(i) + candidate];
      cross += c * played[i];
      capturedEnergy += c * c;
    }
    // The +1 keeps the division finite when either window is silent, and r is then 0. Only
    // positive correlations count: if no lag gives r above 0, the result stays minLag with
    // correlation 0.
    const double r = cross / std::sqrt(playedEnergy * capturedEnergy + 1.0);
    if (r > best) {
      best = r;
      bestLag = candidate;
    }
  }
  if (lag) *lag = bestLag;
  if (correlation) *correlation = best;
  return true;
}

double ReductionDb(const std::vector<int16_t>& played, const std::vector<int16_t>& captured, int lag, size_t from,
                   size_t to) {
  // With a negative lag, played samples before -lag have no captured partner, so the start moves
  // up to -lag.
  if (lag < 0 && from < static_cast<size_t>(-lag)) from = static_cast<size_t>(-lag);
  if (to > played.size()) to = played.size();
  // The end is cut so that the last captured index read, to - 1 + lag, stays inside captured.
  if (static_cast<long>(to) + lag > static_cast<long>(captured.size()))
    to = static_cast<long>(captured.size()) > lag ? static_cast<size_t>(static_cast<long>(captured.size()) - lag) : 0;
  if (from >= to) return 0.0;
  return PowerDb(&played[from], to - from) - PowerDb(&captured[static_cast<long>(from) + lag], to - from);
}

double MedianReductionDb(const std::vector<int16_t>& played, const std::vector<int16_t>& captured, int lag,
                         size_t from, size_t to, size_t window) {
  if (lag < 0 && from < static_cast<size_t>(-lag)) from = static_cast<size_t>(-lag);
  if (to > played.size()) to = played.size();
  // At least one whole window must fit in [from, to), or the result is 0 dB.
  if (window == 0 || from + window > to) return 0.0;
  // Reference level of the far end over the whole stretch; windows more than 10 dB below it are
  // skipped.
  const double meanDb = PowerDb(&played[from], to - from);
  std::vector<double> reductions;
  // Windows step by their own length. The loop stops at the first window whose captured partner
  // would run past the end of captured, so a tail shorter than a window is left out.
  for (size_t at = from; at + window <= to && static_cast<long>(at + window) + lag <= static_cast<long>(captured.size());
       at += window) {
    if (PowerDb(&played[at], window) < meanDb - 10.0) continue;
    reductions.push_back(ReductionDb(played, captured, lag, at, at + window));
  }
  if (reductions.empty()) return 0.0;
  std::sort(reductions.begin(), reductions.end());
  const size_t n = reductions.size();
  // An odd count takes the middle value; an even count takes the mean of the two middle values.
  // For example, reductions of 10, 12, 20 and 30 dB give 16 dB.
  return n % 2 ? reductions[n / 2] : (reductions[n / 2 - 1] + reductions[n / 2]) / 2.0;
}

}  // namespace echo_measure
