#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SubbandEchoFilter.h"
#include "SubbandFilterBank.h"
#include "TestSignals.h"

using testsig::Db;

TEST(SmallDft, MatchesDirectSumAndRefusesLargeSizes) {
  SmallDft dft;
  EXPECT_FALSE(dft.Setup(257));
  EXPECT_FALSE(dft.Setup(0));
  for (int size : {1, 6, 8, 12, 48, 96, 250, 256}) {
    ASSERT_TRUE(dft.Setup(size));
    testsig::Lcg rng(size);
    std::vector<ComplexF> in(size), out(size);
    for (ComplexF& v : in) v = ComplexF(static_cast<float>(rng.Uniform()), static_cast<float>(rng.Uniform()));
    dft.Transform(in.data(), out.data());
    for (int k = 0; k < size; k += 5) {
      std::complex<double> expect = 0.0;
      for (int m = 0; m < size; ++m)
        expect += std::complex<double>(in[m]) * std::polar(1.0, 2.0 * testsig::kPi * m * k / size);
      EXPECT_NEAR(out[k].real(), expect.real(), 1e-4 * size);
      EXPECT_NEAR(out[k].imag(), expect.imag(), 1e-4 * size);
    }
  }
}

TEST(PrototypeWindow, HasTheDesignLengthAndShape) {
  const std::vector<float> h = MakePrototypeWindow(48);
  ASSERT_EQ(384u, h.size());
  // Normalised so that the window's energy equals its peak.
  double peak = 0.0, energy = 0.0;
  for (float v : h) {
    peak = std::max(peak, std::fabs(static_cast<double>(v)));
    energy += static_cast<double>(v) * v;
  }
  EXPECT_NEAR(peak, energy, 1e-4 * peak);
}

// The four-wide window products give exactly the scalar results.
TEST(SubbandAnalyzer, VectorAndScalarWindowingAgree) {
  const std::vector<float> h = MakePrototypeWindow(48);
  SubbandAnalyzer vector, scalar;
  ASSERT_TRUE(vector.Setup(48, 32, h.data(), static_cast<int>(h.size())));
  ASSERT_TRUE(scalar.Setup(48, 32, h.data(), static_cast<int>(h.size())));
  scalar.UseVectorPath(false);
  const std::vector<double> noise = testsig::WhiteNoise(32 * 30, 0.2, 3);
  const std::vector<float> in(noise.begin(), noise.end());
  std::vector<ComplexF> a(48), b(48);
  for (int block = 0; block < 30; ++block) {
    ASSERT_TRUE(vector.Analyze(&in[32 * block], 32, a.data(), 48));
    ASSERT_TRUE(scalar.Analyze(&in[32 * block], 32, b.data(), 48));
    ASSERT_EQ(a, b);
  }
  EXPECT_FALSE(vector.Analyze(in.data(), 16, a.data(), 48));
  EXPECT_FALSE(SubbandAnalyzer().Setup(47, 32, h.data(), 384));  // odd transform size
  EXPECT_FALSE(SubbandAnalyzer().Setup(16, 32, h.data(), 384));  // shorter than the block
}

// With the lattice bypassed and no post-filter, analysis then synthesis gives
// back the input after the bank's delay.
TEST(SubbandEchoFilter, ReconstructsWhiteNoiseAfterTheBankDelay) {
  SubbandEchoFilter bank(32, 1.6, 2048);
  ASSERT_TRUE(bank.Valid());
  EXPECT_EQ(48, bank.TransformSize());
  EXPECT_EQ(24, bank.Bands());
  bank.BypassLattice(true);

  const int blocks = 400;
  std::vector<double> noise = testsig::WhiteNoise(32 * blocks, 0.1, 7);
  std::vector<float> in(noise.begin(), noise.end()), out(in.size()), zeros(32, 0.0f);
  for (int b = 0; b < blocks; ++b)
    ASSERT_TRUE(bank.ProcessBlock(zeros.data(), &in[32 * b], &out[32 * b], 32, false));

  // The delay with the best match; the bank's gain (about +0.4 dB from the
  // window's normalisation) is fitted before the error is measured.
  int bestDelay = 0;
  double bestSnr = -1e9, bestGain = 0.0;
  for (int delay = 0; delay < 800; ++delay) {
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (size_t i = 4000; i < in.size(); ++i) {
      xy += out[i] * in[i - delay];
      xx += in[i - delay] * in[i - delay];
      yy += out[i] * out[i];
    }
    const double gain = xy / xx;
    const double snr = Db(gain * gain * xx / (yy - 2 * gain * xy + gain * gain * xx));
    if (snr > bestSnr) {
      bestSnr = snr;
      bestDelay = delay;
      bestGain = gain;
    }
  }
  std::printf("filter bank: delay %d samples, gain %.3f, SNR %.1f dB\n", bestDelay, bestGain, bestSnr);
  EXPECT_GT(bestSnr, 28.0);
  EXPECT_NEAR(0.0, 20.0 * std::log10(bestGain), 0.5);
  EXPECT_LT(bestDelay, 384);
  EXPECT_FALSE(bank.ProcessBlock(zeros.data(), in.data(), out.data(), 31, false));
}

// The post filter's four-wide path gives exactly the results of its
// one-band loop: on echo and near noise, and through a long digital silence
// that takes its smoothed powers so low that the gain needs the general
// division.
TEST(SubbandEchoFilter, VectorAndScalarPostFilterAgree) {
  SubbandEchoFilter vector(32, 1.6, 2048), scalar(32, 1.6, 2048);
  ASSERT_TRUE(vector.Valid() && scalar.Valid());
  scalar.UseVectorPath(false);
  scalar.Lattice().UseVectorPath(true);  // the lattice alike in both
  const int blocks = 900;
  const std::vector<double> far = testsig::WhiteNoise(32 * blocks, 0.1, 5);
  const std::vector<double> noise = testsig::WhiteNoise(32 * blocks, 0.001, 6);
  std::vector<float> farIn(far.size()), nearIn(far.size());
  for (size_t i = 0; i < far.size(); ++i) {
    const bool silent = i >= 32 * 300 && i < 32 * 600;
    farIn[i] = silent ? 0.0f : static_cast<float>(far[i]);
    nearIn[i] = silent ? 0.0f : static_cast<float>(0.5 * (i >= 40 ? far[i - 40] : 0.0) + noise[i]);
  }
  // The lattices share the library's forgetting factor and block counter:
  // each runs the whole signal from the same shared state.
  const LatticeShared start = GetLatticeShared();
  std::vector<float> a(farIn.size()), b(farIn.size());
  for (int block = 0; block < blocks; ++block)
    ASSERT_TRUE(vector.ProcessBlock(&farIn[32 * block], &nearIn[32 * block], &a[32 * block], 32, true));
  GetLatticeShared() = start;
  for (int block = 0; block < blocks; ++block)
    ASSERT_TRUE(scalar.ProcessBlock(&farIn[32 * block], &nearIn[32 * block], &b[32 * block], 32, true));
  for (int block = 0; block < blocks; ++block)
    ASSERT_TRUE(std::equal(&a[32 * block], &a[32 * block + 32], &b[32 * block])) << "block " << block;
}
