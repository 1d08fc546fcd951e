/*
 * Changes the sample rate of 16-bit mono audio by a factor L/M. The constructor turns the ratio
 * into L/M with BestRationalApproximation, designs L phases of one Kaiser-windowed sinc low-pass
 * and sizes a mirrored history line; if any step fails the object stays invalid and Process writes
 * nothing. Process pushes each input into the line, and for each output Filter weighs the history
 * with the phase that output falls on, through plain decimation, plain interpolation or the
 * general L/M loop.
 */
#include "Resampler.h"

#include <algorithm>
#include <cmath>

namespace {
const double kPi = 3.14159265358979323846;
const long kMaxTerm = 268435455;  // 2^28 - 1
// A factor whose numerator needs more phases than this (a ratio that is not
// a plain fraction of two sample rates) is refused rather than allocated.
const long kMaxPhases = 4096;
const double kKaiserBeta = 7.85726;

// Sums the series of ((x/2)^k/k!)^2, stopping once a term adds less than 1e-16 of the sum or after
// 499 terms.
double BesselI0(double x) {
  double term = 1.0, sum = 1.0;
  for (int k = 1; k < 500; ++k) {
    term = term * (x / 2.0) / k;
    const double t2 = term * term;
    sum += t2;
    if (t2 <= sum * 1e-16) break;
  }
  return sum;
}

// Normalised so the centre is 1 and zero outside [-1, 1]; the caller computes i0Beta once.
double Kaiser(double x, double i0Beta) {
  if (std::fabs(x) > 1.0) return 0.0;
  return BesselI0(kKaiserBeta * std::sqrt(1.0 - x * x)) / i0Beta;
}

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  // Exact zeros at whole nonzero x make phase 0 a pure pass-through when M is 1; fmod keeps the
  // sine's argument small without changing its value.
  if (x == std::floor(x)) return 0.0;
  return std::sin(kPi * std::fmod(x, 2.0)) / (kPi * x);
}
}  // namespace

void BestRationalApproximation(double x, long maxNum, long maxDen, double tolerance, long* num, long* den) {
  // Seeds of p(n) = a*p(n-1) + p(n-2): x = 0.5 gives a = 0 then 2, convergents 0/1 and 1/2, and
  // returns 1/2.
  long p0 = 0, q0 = 1, p1 = 1, q1 = 0;  // convergents n-2 and n-1
  double rest = x;
  for (int step = 0; step < 64; ++step) {
    const double a = std::floor(rest);
    // A huge partial quotient is not turned into long, which keeps ai*p1 from overflowing.
    if (a > static_cast<double>(kMaxTerm) * 4) break;
    const long ai = static_cast<long>(a);
    const long p2 = ai * p1 + p0, q2 = ai * q1 + q0;
    if (p2 > maxNum || q2 > maxDen) {
      // Largest admissible semiconvergent, when closer than the last convergent.
      long t = ai;
      // t becomes the largest multiplier keeping numerator and denominator within their limits.
      if (p1 > 0) t = std::min(t, (maxNum - p0) / p1);
      if (q1 > 0) t = std::min(t, (maxDen - q0) / q1);
      if (t > 0 && q1 > 0) {
        const long ps = p0 + t * p1, qs = q0 + t * q1;
        if (std::fabs(static_cast<double>(ps) / qs - x) < std::fabs(static_cast<double>(p1) / q1 - x)) {
          p1 = ps;
          q1 = qs;
        }
      }
      break;
    }
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
    if (std::fabs(static_cast<double>(p1) / q1 - x) <= tolerance) break;
    const double frac = rest - a;
    if (frac <= 0.0) break;
    rest = 1.0 / frac;
  }
  // No convergent was taken, as when x is beyond the bounds at the first step: falls back to the
  // whole part of x over 1, capped at maxNum.
  if (q1 == 0) {
    p1 = std::min(maxNum, static_cast<long>(x));
    q1 = 1;
  }
  *num = p1;
  *den = q1;
}

Resampler::Resampler(double ratio, int quality) {
  // Quality is clamped to 0..2 and selects a half-length cap of 64, 32 or 24.
  quality = std::min(2, std::max(0, quality));
  static const int kHalfLengthLimit[3] = {64, 32, 24};
  // Zero, negative, NaN and infinite ratios become 1.
  if (!(ratio > 0.0) || !std::isfinite(ratio)) ratio = 1.0;
  ratio_ = ratio;
  BestRationalApproximation(ratio, kMaxTerm, kMaxTerm, 0.0, &l_, &m_);
  // A failed approximation or more than kMaxPhases phases leaves valid_ false.
  if (l_ < 1 || m_ < 1 || l_ > kMaxPhases) return;

  // The cutoff follows the lower rate: ratio 0.5 gives fc 0.25, and any ratio of 1 or more gives
  // 0.5.
  const double fc = 0.5 * std::min(ratio, 1.0);
  const double w = quality == 0 ? 0.125 : 0.15;
  const double length = std::ceil(l_ * 5.0174094707520895 / (w * fc));
  halfLength_ = static_cast<int>(std::min<double>(std::ceil(length / (2.0 * l_)), kHalfLengthLimit[quality]));
  const int g = halfLength_;
  const double i0Beta = BesselI0(kKaiserBeta);

  phases_.resize(l_);
  for (long i = 0; i < l_; ++i) {
    // Phase 0 sits on whole sample offsets and gets a centre tap, so it has one tap more than the
    // other phases.
    const int taps = i == 0 ? 2 * g + 1 : 2 * g;
    phases_[i].resize(taps);
    for (int j = 0; j < taps; ++j) {
      const double t = static_cast<double>(i) / l_ + (j - g);
      phases_[i][j] = static_cast<float>(2.0 * fc * Kaiser(t / g, i0Beta) * Sinc(2.0 * fc * t));
    }
  }
  // Smallest power of two holding 2g+1 samples (g 24 needs 49, giving 64); the line is stored
  // twice so taps read contiguously from r_ without wrapping.
  lineSize_ = 1;
  while (lineSize_ < 2 * g + 1) lineSize_ <<= 1;
  line_.assign(2 * lineSize_, 0.0f);
  r_ = 0;
  valid_ = true;
}

Resampler::~Resampler() = default;

void Resampler::Push(int16_t sample) {
  // Steps back one slot modulo the power-of-two size and writes both copies, so line_[r_] is
  // always the newest sample.
  r_ = (r_ - 1) & (lineSize_ - 1);
  line_[r_] = sample;
  line_[r_ + lineSize_] = sample;
}

// Tap j of a phase weighs the sample j steps older than the newest one.
float Resampler::Filter(long phase) const {
  const float* x = &line_[r_];
  const int g = halfLength_;
  // With M = 1 the off-centre phase-0 taps are Sinc zeros and the centre tap is 1, so one product
  // suffices.
  if (phase == 0 && m_ == 1) return phases_[0][g] * x[g];
  const std::vector<float>& c = phases_[phase];
  float y = 0.0f;
  for (size_t j = 0; j < c.size(); ++j) y += c[j] * x[j];
  return y;
}

int16_t Resampler::ToPcm16(float y) {
  // Rounds to nearest, then clamps to the 16-bit range.
  const long v = std::lrint(y);
  return static_cast<int16_t>(std::min(32767L, std::max(-32768L, v)));
}

int Resampler::Process(const int16_t* in, int inCount, int16_t* out, int outCount) {
  if (!valid_ || !in || !out || inCount <= 0 || outCount <= 0) return 0;
  // Compared in 64 bits so the products cannot overflow int.
  if (static_cast<long long>(outCount) * m_ != static_cast<long long>(inCount) * l_) return 0;
  int o = 0, n = 0;
  // Decimation: one output per M inputs, taken right after the first input of each group.
  if (l_ == 1) {
    while (o < outCount) {
      Push(in[n++]);
      out[o++] = ToPcm16(Filter(0));
      for (long k = 1; k < m_; ++k) Push(in[n++]);
    }
  } else if (m_ == 1) {
    while (n < inCount) {
      Push(in[n++]);
      for (long p = 0; p < l_; ++p) out[o++] = ToPcm16(Filter(p));
    }
  } else {
    while (n < inCount) {
      long group = 0;  // output index within the group of M inputs
      for (long j = 0; j < m_; ++j) {
        Push(in[n++]);
        // Output k of a group follows input floor(k*M/L) and uses phase (k*M) mod L: L=3, M=2
        // gives phases 0 and 2 after input 0 and phase 1 after input 1.
        while (group < l_ && (group * m_) / l_ == j) {
          out[o++] = ToPcm16(Filter((group * m_) % l_));
          ++group;
        }
      }
    }
  }
  return outCount;
}
