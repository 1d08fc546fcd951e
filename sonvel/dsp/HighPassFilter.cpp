#include "HighPassFilter.h"

#include <cmath>

int16_t SaturateToPcm16(double value) {
  // Both ends are limited: a value far below the range must not wrap around
  // into a loud positive sample.
  if (!(value < 32767.0)) return value != value ? 0 : 32767;
  if (value <= -32768.0) return -32768;
  return static_cast<int16_t>(std::lrint(value));
}

void HighPassFilter::Apply(int16_t* samples, int count) {
  if (!samples) return;
  for (int i = 0; i < count; ++i) samples[i] = SaturateToPcm16(state_.Step(samples[i]));
}
