#pragma once
#include <complex>
#include <vector>

#include "AlignedArray.h"

using ComplexF = std::complex<float>;

// Unscaled discrete Fourier transform with the kernel e^(+j 2 pi m k / K),
// for sizes up to 256. The size splits into a power of two P (radix-2
// transforms) and an odd factor Q (direct transforms): 48 = 16 x 3.
class SmallDft {
 public:
  bool Setup(int size);
  int Size() const { return size_; }
  void Transform(const ComplexF* in, ComplexF* out);

 private:
  void Radix2(ComplexF* data) const;
  void CombineOdd(ComplexF* out) const;
  // Sizes 3 x 4n: the three rows' transforms side by side,
  // one row a lane of four-wide values, with the same operations per value.
  void TransformRowsTogether(const ComplexF* in, ComplexF* out);

  int size_ = 0;
  int pow2_ = 1;
  int odd_ = 1;
  std::vector<ComplexF> twiddle_;   // e^(+j 2 pi i / K), i < K
  std::vector<int> bitReverse_;     // for the power-of-two part
  std::vector<ComplexF> stageTwiddle_;  // the radix-2 stages' factors, stage after stage
  std::vector<ComplexF> rowTwiddle_;    // W_K^(m2 k1), Q rows of P values
  std::vector<ComplexF> oddKernel_;     // W_Q^(m2 k2), Q x Q values
  std::vector<ComplexF> work_;      // Q rows of P values
  // For TransformRowsTogether: per place in the rows, the rows' values (a
  // fourth lane unused), and the factors of rows 1 and 2 likewise.
  AlignedArray<float> laneRe_, laneIm_, laneTwiddleRe_, laneTwiddleIm_;
  // The radix-2 stages' factors likewise, each four times over (one per
  // lane), stage after stage: eight-wide passes take two places at once.
  AlignedArray<float> stageLaneRe_, stageLaneIm_;
  bool rowsTogether_ = false;
};

// The prototype low-pass window of the filter bank for transform size K
// (length 16 x K / 2), built from the reversed Daubechies-8 scaling filter.
std::vector<float> MakePrototypeWindow(int transformSize);

// Analysis side of the oversampled DFT filter bank: each call takes the N
// newest samples and gives K band values, band k centred at (k + 0.5) / K of
// the sample rate.
class SubbandAnalyzer {
 public:
  bool Setup(int transformSize, int blockSize, const float* window, int length);
  bool Analyze(const float* in, int blockSize, ComplexF* spectrum, int transformSize);
  int Length() const { return length_; }
  // Chooses four-wide products for the windowing (when available) or the scalar loop.
  void UseVectorPath(bool on) { useVector_ = on; }

 private:
  int k_ = 0, n_ = 0, length_ = 0;
  int head_ = 0;  // where the newest sample lies in the ring
  bool useVector_ = true;
  AlignedArray<float> window_, history_;
  std::vector<ComplexF> folded_, shift_, evenBands_;
  std::vector<float> fold_;
  SmallDft dft_;
};

// Synthesis side: overlap-adds K band values back into N samples per call.
class SubbandSynthesizer {
 public:
  bool Setup(int transformSize, int blockSize, const float* window, int length);
  bool Synthesize(const ComplexF* spectrum, int transformSize, float* out, int blockSize);
  // A block of zero bands once what came before has died away (its output
  // is zeros): only the phase of the next block moves.
  void SkipSilentBlock() { counter_ = k_ > 0 ? (counter_ + 1) % k_ : 0; }
  // The window's length (samples): what a block puts in has gone out after
  // that many samples.
  int Length() const { return length_; }

 private:
  int k_ = 0, n_ = 0, length_ = 0, counter_ = 0;
  std::vector<ComplexF> z_, rotated_, rotation_;
  // The window's real and imaginary parts, and the transform's twice over
  // (so that a rotation of it is one run of values).
  std::vector<float> windowRe_, windowIm_, twiceRe_, twiceIm_;
  // The overlap-add's window's length of sums from start_ on; the rest
  // zeros. A block moves start_ on, and the sums go back to the front only
  // when they reach the end (not every block).
  std::vector<float> accumulator_;
  int start_ = 0;
  SmallDft dft_;
};
