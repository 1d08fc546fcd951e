#include "HighPassFilter.h"

void HighPassFilter::Apply(int16_t* samples, int count) {
  if (!samples) return;
  for (int i = 0; i < count; ++i) samples[i] = SaturateToPcm16(state_.Step(samples[i]));
}
