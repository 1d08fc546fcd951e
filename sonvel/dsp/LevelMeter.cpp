/*
 * Measures each frame's peak in dB below full scale, with a peak hold that falls 1 dB per call and
 * a floor that drops at once but rises only when its countdown runs out.
 */
#include "LevelMeter.h"

#include <cmath>
#include <cstdlib>

LevelMeter::LevelMeter(int holdLength) : holdLength_(holdLength), floorCountdown_(holdLength) {}

void LevelMeter::Measure(const int16_t* samples, int count, double* level, double* peak, double* floor) {
  // Starting at 1 keeps log10 finite, so silence reads about -90.3 dB.
  int largest = 1;
  for (int i = 0; samples && i < count; ++i) {
    const int a = std::abs(static_cast<int>(samples[i]));
    if (a > largest) largest = a;
  }
  const double l = 20.0 * std::log10(largest / 32768.0);

  --floorCountdown_;
  if (l <= floor_ || floorCountdown_ < 0) {
    floor_ = l;
    // With the default hold of 5, the floor is next reset upward after 40 calls.
    floorCountdown_ = 8 * holdLength_;
  }
  if (l >= peak_) {
    peak_ = l;
  } else {
    const double decayed = peak_ - 1.0;
    if (decayed >= floor_ && decayed >= l) peak_ = decayed;
  }
  if (level) *level = l;
  if (peak) *peak = peak_;
  if (floor) *floor = floor_ - 0.5;
}
