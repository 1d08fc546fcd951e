#pragma once
#include <cstdint>
#include <vector>

// Best rational approximation p/q of x with p <= maxNum and q <= maxDen, by
// continued fractions (convergents, then the best admissible semiconvergent).
void BestRationalApproximation(double x, long maxNum, long maxDen, double tolerance, long* num, long* den);

// Converts 16-bit mono samples by a rational factor L/M with a polyphase
// Kaiser-windowed sinc low-pass (about 80 dB stop-band attenuation). The
// filter history carries over between calls, so blocks form one stream.
class Resampler {
 public:
  Resampler(double ratio, int quality);
  virtual ~Resampler();

  // Writes outCount samples; 0 (nothing written) unless outCount x M equals
  // inCount x L, or when the ratio could not be set up.
  int Process(const int16_t* in, int inCount, int16_t* out, int outCount);

  long Numerator() const { return l_; }
  long Denominator() const { return m_; }
  int HalfLength() const { return halfLength_; }
  bool Valid() const { return valid_; }

 private:
  void Push(int16_t sample);
  float Filter(long phase) const;
  static int16_t ToPcm16(float y);

  double ratio_ = 1.0;
  long l_ = 1, m_ = 1;
  int halfLength_ = 0;
  bool valid_ = false;
  std::vector<std::vector<float>> phases_;
  std::vector<float> line_;
  int lineSize_ = 0;
  int r_ = 0;
};
