#include "SubbandEchoFilter.h"

#include <algorithm>
#include <cmath>

SubbandEchoFilter::SubbandEchoFilter(int blockSize, double ratio, int tailSamples) : n_(blockSize) {
  ratio = std::min(2.0, std::max(1.25, ratio));
  k_ = std::max(8, 8 * static_cast<int>(std::lround(ratio * blockSize / 8.0)));
  bands_ = k_ / 2;
  stages_ = blockSize > 0 ? (tailSamples + blockSize - 1) / blockSize : 0;
  lattice_.reset(new LatticeFilter(stages_, bands_));
  const std::vector<float> h = MakePrototypeWindow(k_);
  std::vector<float> reversed(h.rbegin(), h.rend());
  const int length = static_cast<int>(h.size());
  valid_ = blockSize > 0 && lattice_->Valid() && farAnalyzer_.Setup(k_, n_, h.data(), length) &&
           nearAnalyzer_.Setup(k_, n_, h.data(), length) &&
           synthesizer_.Setup(k_, n_, reversed.data(), length) && far_.Resize(k_) && near_.Resize(k_) &&
           out_.Resize(k_);
  cross_.assign(bands_, ComplexF(1e-10f, 0.0f));
  residual_.assign(bands_, 1e-10f);
  gain_.assign(bands_, ComplexF(1.0f, 1.0f));
}

void SubbandEchoFilter::UseVectorPath(bool on) {
  lattice_->UseVectorPath(on);
  farAnalyzer_.UseVectorPath(on);
  nearAnalyzer_.UseVectorPath(on);
}

bool SubbandEchoFilter::ProcessBlock(const float* far, const float* near, float* out, int n, bool postFilter,
                                     bool latticeIdle) {
  if (!valid_ || n != n_ || !far || !near || !out) return false;
  farAnalyzer_.Analyze(far, n_, far_.Data(), k_);
  nearAnalyzer_.Analyze(near, n_, near_.Data(), k_);
  if (bypassLattice_ || latticeIdle)
    std::copy(near_.Data(), near_.Data() + k_, out_.Data());
  else
    lattice_->Process(far_.Data(), near_.Data(), out_.Data(), bands_);
  for (int k = 0; k < bands_; ++k) out_[k_ - 1 - k] = std::conj(out_[k]);
  if (postFilter) PostFilter();
  return synthesizer_.Synthesize(out_.Data(), k_, out, n_);
}

namespace {
// Below this squared magnitude (long digital silence takes the smoothed
// powers down to denormals) the gain takes the library's general division.
const float kMinSquaredMagnitude = 1e-30f;

// c / (c + r) for a real r: times the conjugate of the denominator over its
// squared magnitude, which costs a fraction of the general complex division.
ComplexF WienerGain(ComplexF c, float r) {
  const ComplexF d = c + r;
  const float dd = d.real() * d.real() + d.imag() * d.imag();
  if (!(dd > kMinSquaredMagnitude)) return c / d;
  const float inv = 1.0f / dd;
  return ComplexF((c.real() * d.real() + c.imag() * d.imag()) * inv,
                  (c.imag() * d.real() - c.real() * d.imag()) * inv);
}
}  // namespace

// Residual echo suppression: a smoothed Wiener-like gain per band, never
// below -6 dB.
void SubbandEchoFilter::PostFilter() {
  const float floorGain = static_cast<float>(std::pow(10.0, -0.3));
  for (int k = 0; k < bands_; ++k) {
    const ComplexF y = out_[k];
    const ComplexF x = near_[k];
    cross_[k] = 0.8f * cross_[k] + 0.2f * (y * std::conj(x));
    residual_[k] = 0.8f * residual_[k] + 0.2f * std::norm(x - y);
    ComplexF g = WienerGain(cross_[k], residual_[k]);
    const float g2 = std::norm(g);
    if (g2 < floorGain * floorGain) g = g * (floorGain / std::sqrt(g2 + 1e-10f));
    gain_[k] = 0.4f * g + 0.6f * gain_[k];
    out_[k] = gain_[k] * out_[k];
    out_[k_ - 1 - k] = std::conj(out_[k]);
  }
}
