#pragma once
#include <cstdint>

// Peak level of 16-bit frames in dB below full scale, with a decaying peak
// hold and a slowly following floor.
class LevelMeter {
 public:
  explicit LevelMeter(int holdLength = 5);
  void Measure(const int16_t* samples, int count, double* level, double* peak, double* floor);

 private:
  int holdLength_;
  double peak_ = -96.0;
  double floor_ = 0.0;
  int floorCountdown_;
};
