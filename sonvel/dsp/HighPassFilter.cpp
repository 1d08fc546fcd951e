/*
 * Filters 16-bit buffers in place through one HighPassState, carried across calls so consecutive
 * blocks join seamlessly.
 */
#include "HighPassFilter.h"

void HighPassFilter::Apply(int16_t* samples, int count) {
  if (!samples) return;
  HighPassState state = state_;  // in registers (see EchoCancellerCore::ReadFar)
  for (int i = 0; i < count; ++i) samples[i] = SaturateToPcm16(state.Step(samples[i]));
  state_ = state;
}
