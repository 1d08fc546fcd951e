#include "EchoMeasure.h"

#include <algorithm>
#include <cmath>

namespace echo_measure {

double PowerDb(const int16_t* samples, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  const double power = count ? sum / count : 0.0;
  return 10.0 * std::log10(power > 1e-3 ? power : 1e-3);
}

int EstimateLag(const std::vector<int16_t>& played, const std::vector<int16_t>& captured, size_t from, size_t length,
                int maxLag, double* correlation) {
  if (correlation) *correlation = 0.0;
  if (maxLag < 0 || from + length > played.size() || from + length + maxLag > captured.size()) return -1;
  double playedEnergy = 0.0;
  for (size_t i = from; i < from + length; ++i) playedEnergy += static_cast<double>(played[i]) * played[i];
  int bestLag = -1;
  double best = 0.0;
  for (int lag = 0; lag <= maxLag; ++lag) {
    double cross = 0.0, capturedEnergy = 0.0;
    for (size_t i = from; i < from + length; ++i) {
      const double c = captured[i + lag];
      cross += c * played[i];
      capturedEnergy += c * c;
    }
    const double r = cross / std::sqrt(playedEnergy * capturedEnergy + 1.0);
    if (r > best) {
      best = r;
      bestLag = lag;
    }
  }
  if (correlation) *correlation = best;
  return bestLag;
}

double ReductionDb(const std::vector<int16_t>& played, const std::vector<int16_t>& captured, int lag, size_t from,
                   size_t to) {
  if (lag < 0) lag = 0;
  if (to > played.size()) to = played.size();
  if (to + lag > captured.size()) to = captured.size() > static_cast<size_t>(lag) ? captured.size() - lag : 0;
  if (from >= to) return 0.0;
  return PowerDb(&played[from], to - from) - PowerDb(&captured[from + lag], to - from);
}

double MedianReductionDb(const std::vector<int16_t>& played, const std::vector<int16_t>& captured, int lag,
                         size_t from, size_t to, size_t window) {
  if (lag < 0) lag = 0;
  if (to > played.size()) to = played.size();
  if (window == 0 || from + window > to) return 0.0;
  const double meanDb = PowerDb(&played[from], to - from);
  std::vector<double> reductions;
  for (size_t at = from; at + window <= to && at + window + lag <= captured.size(); at += window) {
    if (PowerDb(&played[at], window) < meanDb - 10.0) continue;
    reductions.push_back(ReductionDb(played, captured, lag, at, at + window));
  }
  if (reductions.empty()) return 0.0;
  std::sort(reductions.begin(), reductions.end());
  const size_t n = reductions.size();
  return n % 2 ? reductions[n / 2] : (reductions[n / 2 - 1] + reductions[n / 2]) / 2.0;
}

}  // namespace echo_measure
