#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "LatticeFilter.h"
#include "TestSignals.h"

using Complex = LatticeFilter::Complex;

namespace {
// A sequence of complex white band values, one block per entry.
std::vector<std::vector<Complex>> RandomBlocks(int blocks, int bands, uint32_t seed) {
  testsig::Lcg rng(seed);
  std::vector<std::vector<Complex>> x(blocks, std::vector<Complex>(bands));
  for (auto& block : x)
    for (Complex& v : block) v = Complex(static_cast<float>(0.1 * rng.Gaussian()), static_cast<float>(0.1 * rng.Gaussian()));
  return x;
}

double BlockPower(const std::vector<Complex>& x) {
  double s = 0.0;
  for (const Complex& v : x) s += std::norm(v);
  return s;
}

void ResetShared() { GetLatticeShared().blockCounter = 0; }
}  // namespace

TEST(LatticeFilter, FreshLatticeWithoutEchoOutputsZero) {
  ResetShared();
  LatticeFilter lattice(64, 24);
  const auto far = RandomBlocks(50, 24, 1);
  std::vector<Complex> zero(24), out(24);
  for (const auto& block : far) {
    ASSERT_EQ(24, lattice.Process(block.data(), zero.data(), out.data(), 24));
    for (const Complex& v : out) ASSERT_EQ(Complex(0.0f, 0.0f), v);
  }
  EXPECT_EQ(0, lattice.Process(far[0].data(), zero.data(), out.data(), 23));
}

TEST(LatticeFilter, CreationSetsTheSharedForgettingFactor) {
  LatticeFilter lattice(64, 24);
  EXPECT_NEAR(0.996004, GetLatticeShared().lambda, 1e-6);
  EXPECT_EQ(64, lattice.Stages());
  LatticeFilter defaults(0, 2000);
  EXPECT_EQ(512, defaults.Stages());
  EXPECT_EQ(8, defaults.Bands());
}

// Echo path with one dominant tap at a given stage: the output power falls
// far below the echo, and the delay estimate settles on that stage.
TEST(LatticeFilter, CancelsOneDominantTapAndFindsItsStage) {
  for (int stage : {0, 3, 11}) {
    SCOPED_TRACE(stage);
    ResetShared();
    LatticeFilter lattice(32, 8);
    const int blocks = 6000;
    const auto far = RandomBlocks(blocks, 8, 10 + stage);
    std::vector<Complex> near(8), out(8);
    double echoPower = 0.0, outPower = 0.0;
    int firstEstimate = -1;
    for (int b = 0; b < blocks; ++b) {
      for (int k = 0; k < 8; ++k) {
        near[k] = b >= stage ? far[b - stage][k] * Complex(0.5f, 0.2f) : Complex();
        if (b >= stage + 1) near[k] += far[b - stage - 1][k] * 0.05f;  // a weak tail
      }
      lattice.Process(far[b].data(), near.data(), out.data(), 8);
      if (b >= blocks - 1000) {
        echoPower += BlockPower(near);
        outPower += BlockPower(out);
      }
      if (firstEstimate < 0 && lattice.DelayEstimate(nullptr) >= 0) firstEstimate = b;
    }
    EXPECT_GT(testsig::Db(echoPower / outPower), 30.0);
    int stages = 0;
    EXPECT_EQ(stage, lattice.DelayEstimate(&stages));
    EXPECT_EQ(32, stages);
    EXPECT_GE(firstEstimate, 0);
  }
}

TEST(LatticeFilter, OneBandNeverAdapts) {
  ResetShared();
  LatticeFilter lattice(16, 1);
  const float lambda = GetLatticeShared().lambda;
  const auto far = RandomBlocks(3000, 1, 4);
  std::vector<Complex> out(1);
  for (const auto& block : far) {
    const Complex near = block[0] * 0.5f;
    lattice.Process(block.data(), &near, out.data(), 1);
  }
  EXPECT_EQ(lambda, GetLatticeShared().lambda);
  EXPECT_EQ(-1, lattice.DelayEstimate(nullptr));
  EXPECT_EQ(0, GetLatticeShared().blockCounter);
}

// The four-wide path and the scalar loop compute the same quantities; their
// outputs agree within single-precision rounding of the reciprocal square root.
TEST(LatticeFilter, VectorPathMatchesScalarPath) {
  LatticeFilter probe(64, 24);
  if (!probe.VectorPathAvailable()) GTEST_SKIP() << "no four-wide path on this processor";
  const int blocks = 1500;
  const auto far = RandomBlocks(blocks, 24, 5);
  const auto noise = RandomBlocks(blocks, 24, 6);
  std::vector<std::vector<Complex>> outputs[2];
  for (int vector = 0; vector < 2; ++vector) {
    ResetShared();
    LatticeFilter lattice(64, 24);
    lattice.UseVectorPath(vector == 1);
    std::vector<Complex> near(24), out(24);
    for (int b = 0; b < blocks; ++b) {
      for (int k = 0; k < 24; ++k)
        near[k] = (b >= 7 ? far[b - 7][k] * 0.7f : Complex()) + noise[b][k] * 0.01f;
      lattice.Process(far[b].data(), near.data(), out.data(), 24);
      outputs[vector].push_back(out);
    }
  }
  double diff = 0.0, ref = 0.0;
  for (int b = 0; b < blocks; ++b)
    for (int k = 0; k < 24; ++k) {
      diff += std::norm(outputs[0][b][k] - outputs[1][b][k]);
      ref += std::norm(outputs[0][b][k]);
    }
  // Stated tolerance: the paths differ by less than -60 dB of the output power.
  EXPECT_LT(testsig::Db(diff / ref), -60.0);
}

// The eight-wide path without fused multiply-adds does the four-wide path's
// operations in the same order, so on one processor their outputs are
// bit-identical, also where the bands
// do not fill whole groups of eight (the last four then go four-wide).
TEST(LatticeFilter, WidePathEqualsFourWidePath) {
  for (int bands : {8, 12, 24}) {
    SCOPED_TRACE(bands);
    LatticeFilter probe(64, bands);
    if (!probe.WidePathAvailable()) GTEST_SKIP() << "no eight-wide path in this build or on this processor";
    const int blocks = 1500;
    const auto far = RandomBlocks(blocks, bands, 7);
    const auto noise = RandomBlocks(blocks, bands, 8);
    std::vector<std::vector<Complex>> outputs[2];
    std::vector<int> estimates[2];
    for (int wide = 0; wide < 2; ++wide) {
      ResetShared();
      LatticeFilter lattice(64, bands);
      lattice.UseWidePath(wide == 1);
      lattice.UseFusedPath(false);
      std::vector<Complex> near(bands), out(bands);
      for (int b = 0; b < blocks; ++b) {
        for (int k = 0; k < bands; ++k)
          near[k] = (b >= 5 ? far[b - 5][k] * Complex(0.6f, -0.3f) : Complex()) + noise[b][k] * 0.01f;
        lattice.Process(far[b].data(), near.data(), out.data(), bands);
        outputs[wide].push_back(out);
        estimates[wide].push_back(lattice.DelayEstimate(nullptr));
      }
    }
    int differing = 0;
    for (int b = 0; b < blocks; ++b)
      for (int k = 0; k < bands; ++k) differing += outputs[0][b][k] != outputs[1][b][k];
    EXPECT_EQ(0, differing);
    EXPECT_EQ(estimates[0], estimates[1]);
  }
}

// Fused multiply-adds round once where the other paths round twice: the
// outputs agree as closely as the four-wide path's and the scalar loop's,
// and the delay estimate is the same.
TEST(LatticeFilter, FusedPathMatchesUnfusedPath) {
  LatticeFilter probe(64, 24);
  if (!probe.FusedPathAvailable()) GTEST_SKIP() << "no fused path in this build or on this processor";
  const int blocks = 3000;
  const auto far = RandomBlocks(blocks, 24, 9);
  const auto noise = RandomBlocks(blocks, 24, 10);
  std::vector<std::vector<Complex>> outputs[2];
  int estimates[2] = {-1, -1};
  for (int fused = 0; fused < 2; ++fused) {
    ResetShared();
    LatticeFilter lattice(64, 24);
    lattice.UseFusedPath(fused == 1);
    std::vector<Complex> near(24), out(24);
    for (int b = 0; b < blocks; ++b) {
      for (int k = 0; k < 24; ++k)
        near[k] = (b >= 6 ? far[b - 6][k] * Complex(0.5f, 0.4f) : Complex()) + noise[b][k] * 0.01f;
      lattice.Process(far[b].data(), near.data(), out.data(), 24);
      outputs[fused].push_back(out);
    }
    estimates[fused] = lattice.DelayEstimate(nullptr);
  }
  double diff = 0.0, ref = 0.0;
  for (int b = 0; b < blocks; ++b)
    for (int k = 0; k < 24; ++k) {
      diff += std::norm(outputs[0][b][k] - outputs[1][b][k]);
      ref += std::norm(outputs[0][b][k]);
    }
  std::printf("fused against unfused path: %.1f dB\n", testsig::Db(diff / ref));
  EXPECT_LT(testsig::Db(diff / ref), -60.0);
  EXPECT_EQ(6, estimates[0]);
  EXPECT_EQ(estimates[0], estimates[1]);
}

// A lattice that has learnt an echo path and then hears near audio that
// holds none of it (silence here, in the jump finder a moved echo): held to
// what it knew, it still cancels the echo afterwards as at once as before;
// left to learn, it has forgotten much of it.
TEST(LatticeFilter, HoldingTheEchoPathKeepsItThroughAudioWithoutTheEcho) {
  const int bands = 8, stages = 16, learn = 3000, away = 1500, back = 100;
  const auto far = RandomBlocks(learn + away + back, bands, 21);
  auto echoOf = [&](int b, int k) {
    Complex v = b >= 3 ? far[b - 3][k] * Complex(0.5f, 0.2f) : Complex();
    if (b >= 7) v += far[b - 7][k] * Complex(-0.1f, 0.15f);
    return v;
  };
  double reduction[2] = {};
  for (int hold = 0; hold < 2; ++hold) {
    ResetShared();
    LatticeFilter lattice(stages, bands);
    lattice.SetAdapting(false);  // a fixed forgetting factor: the two runs alike
    std::vector<Complex> near(bands), out(bands), silent(bands);
    double echoPower = 0.0, outPower = 0.0;
    for (int b = 0; b < learn + away + back; ++b) {
      const bool heard = b < learn || b >= learn + away;
      for (int k = 0; k < bands; ++k) near[k] = echoOf(b, k);
      lattice.Process(far[b].data(), heard ? near.data() : silent.data(), out.data(), bands);
      if (!heard && hold) lattice.HoldEchoPath();
      if (b >= learn + away) {
        echoPower += BlockPower(near);
        outPower += BlockPower(out);
      }
    }
    reduction[hold] = testsig::Db(echoPower / outPower);
  }
  std::printf("echo reduction on the echo's return: %.1f dB held, %.1f dB left to learn\n", reduction[1],
              reduction[0]);
  EXPECT_GT(reduction[1], 40.0);
  EXPECT_GT(reduction[1], reduction[0] + 20.0);
}
