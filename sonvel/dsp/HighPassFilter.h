#pragma once
#include <cmath>
#include <cstdint>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// Second-order recursive high-pass filter (about 52 Hz at 16000 Hz). The
// state form is shared by the 16-bit filter of the frame pipeline and the
// floating-point filters of the canceller core.
class HighPassState {
 public:
  double Step(double x) {
    const double w = x + 1.97199877965507 * w1_ - 0.97245709697104 * w2_;
    const double y = 0.974827160272039972 * (w + w2_) - 1.94964974303242 * w1_;
    w2_ = w1_;
    w1_ = w;
    return y;
  }
  void Reset() { w1_ = w2_ = 0.0; }

 private:
  double w1_ = 0.0;
  double w2_ = 0.0;
};

// Rounds to the nearest integer and limits the result to the 16-bit range.
inline int16_t SaturateToPcm16(double value) {
  // Both ends are limited: a value far below the range must not wrap around
  // into a loud positive sample.
  if (!(value < 32767.0)) return value != value ? 0 : 32767;
  if (value <= -32768.0) return -32768;
#if defined(__SSE2__) || defined(_M_X64)
  // The processor's conversion rounds as lrint does (to nearest, ties to
  // even), without a call into the C library for every sample.
  return static_cast<int16_t>(_mm_cvtsd_si32(_mm_set_sd(value)));
#else
  return static_cast<int16_t>(std::lrint(value));
#endif
}

class HighPassFilter {
 public:
  // Filters count 16-bit samples in place.
  void Apply(int16_t* samples, int count);
  void Reset() { state_.Reset(); }

 private:
  HighPassState state_;
};
