#pragma once
// Deterministic test signals: white noise, a speech-like composite (voiced
// bursts through formant resonators with syllable envelopes and pauses),
// noise in a band in syllables (the calls road's talkers) and a
// simulated echo path.
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace testsig {

const double kPi = 3.14159265358979323846;

class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_;
  }
  // Uniform in [-1, 1).
  double Uniform() { return (Next() >> 8) / 8388608.0 - 1.0; }
  double Gaussian() {
    double s = 0.0;
    for (int i = 0; i < 6; ++i) s += Uniform();
    return s / std::sqrt(2.0);
  }

 private:
  uint32_t state_;
};

inline std::vector<double> WhiteNoise(size_t n, double rms, uint32_t seed) {
  Lcg rng(seed);
  std::vector<double> x(n);
  for (double& v : x) v = rms * rng.Gaussian();
  return x;
}

// A two-pole resonator at f Hz with bandwidth bw Hz (16 kHz).
struct Resonator {
  Resonator(double f, double bw) {
    const double r = std::exp(-kPi * bw / 16000.0);
    a1 = 2.0 * r * std::cos(2.0 * kPi * f / 16000.0);
    a2 = -r * r;
    gain = 1.0 - r;
  }
  double Step(double x) {
    const double y = gain * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
  double a1, a2, gain, y1 = 0.0, y2 = 0.0;
};

// Speech-like signal at 16 kHz: syllables of 120-300 ms with a gliding pitch
// and moving formants, some unvoiced (noise) onsets, and pauses. rms is the
// level during syllables.
inline std::vector<double> SpeechLike(size_t n, double rms, uint32_t seed, double pauseShare = 0.3) {
  Lcg rng(seed);
  std::vector<double> x(n, 0.0);
  size_t t = 0;
  double phase = 0.0;
  while (t < n) {
    if (rng.Uniform() * 0.5 + 0.5 < pauseShare) {
      t += 1600 + static_cast<size_t>((rng.Uniform() + 1.0) * 2400);  // 100-400 ms pause
      continue;
    }
    const size_t len = 1920 + static_cast<size_t>((rng.Uniform() + 1.0) * 1440);
    const double f0 = 150.0 + 50.0 * rng.Uniform();
    const double glide = 30.0 * rng.Uniform();
    Resonator r1(500.0 + 250.0 * rng.Uniform(), 90.0), r2(1500.0 + 600.0 * rng.Uniform(), 120.0),
        r3(2700.0 + 400.0 * rng.Uniform(), 200.0);
    const bool unvoicedOnset = rng.Uniform() > 0.3;
    std::vector<double> seg(len);
    double energy = 0.0;
    for (size_t i = 0; i < len; ++i) {
      const double pos = static_cast<double>(i) / len;
      const double f = f0 + glide * pos;
      phase += f / 16000.0;
      double excitation = 0.0;
      if (phase >= 1.0) {
        phase -= 1.0;
        excitation = 1.0;
      }
      if (unvoicedOnset && pos < 0.2) excitation = 0.3 * rng.Uniform();
      excitation += 0.02 * rng.Uniform();
      const double y = r1.Step(excitation) * 1.0 + r2.Step(excitation) * 0.6 + r3.Step(excitation) * 0.3;
      const double envelope = std::sin(kPi * pos);
      seg[i] = y * envelope;
      energy += seg[i] * seg[i];
    }
    const double scale = energy > 0.0 ? rms / std::sqrt(energy / len) : 0.0;
    for (size_t i = 0; i < len && t + i < n; ++i) x[t + i] = seg[i] * scale;
    t += len;
  }
  return x;
}

// An echo path: a pure delay of delaySamples, then a decaying tail of
// tailSamples (exponential, 60 dB down after t60Samples: at its end unless
// given); scaled so that the echo lies erlDb below the far signal for
// white input.
inline std::vector<double> EchoPath(int delaySamples, int tailSamples, double erlDb, uint32_t seed,
                                    int t60Samples = 0) {
  Lcg rng(seed);
  std::vector<double> h(delaySamples + tailSamples + 1, 0.0);
  h[delaySamples] = 1.0;
  const int t60 = t60Samples > 0 ? t60Samples : tailSamples;
  for (int i = 1; i <= tailSamples; ++i)
    h[delaySamples + i] = 0.5 * rng.Gaussian() * std::pow(10.0, -3.0 * i / t60);
  double energy = 0.0;
  for (double v : h) energy += v * v;
  const double scale = std::pow(10.0, -erlDb / 20.0) / std::sqrt(energy);
  for (double& v : h) v *= scale;
  return h;
}

// Only the outputs from `from` to before `to` are whole (the others may lack
// terms): a room whose path changes needs each path for its own time.
inline std::vector<double> Convolve(const std::vector<double>& x, const std::vector<double>& h, size_t from = 0,
                                    size_t to = SIZE_MAX) {
  std::vector<double> y(x.size(), 0.0);
  size_t first = 0;
  while (first < h.size() && h[first] == 0.0) ++first;
  const size_t end = to < x.size() ? to : x.size();
  for (size_t i = from > h.size() ? from - h.size() : 0; i < end; ++i) {
    if (x[i] == 0.0) continue;
    for (size_t k = first; k < h.size() && i + k < y.size(); ++k) y[i + k] += x[i] * h[k];
  }
  return y;
}

inline std::vector<int16_t> ToPcm(const std::vector<double>& x) {
  std::vector<int16_t> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const double v = std::round(x[i]);
    out[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
  }
  return out;
}

template <typename T>
double Power(const T* x, size_t n) {
  double s = 0.0;
  for (size_t i = 0; i < n; ++i) s += static_cast<double>(x[i]) * x[i];
  return n ? s / n : 0.0;
}

inline std::vector<int16_t> Sine(double freq, double rate, size_t n, double amplitude) {
  std::vector<int16_t> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * kPi * freq * i / rate)));
  return x;
}

// Level of the component at freq in x[from..] (Goertzel over a Hann window),
// relative to a sine of the given amplitude, in dB.
inline double ToneLevel(const std::vector<int16_t>& x, size_t from, double freq, double rate, double amplitude) {
  const size_t n = x.size() - from;
  std::complex<double> acc = 0.0;
  double windowSum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * i / n);
    acc += w * x[from + i] * std::polar(1.0, -2.0 * kPi * freq * i / rate);
    windowSum += w;
  }
  return 20.0 * std::log10(std::abs(acc) / windowSum / (amplitude / 2.0) + 1e-12);
}

inline double Db(double ratio) { return 10.0 * std::log10(ratio > 1e-30 ? ratio : 1e-30); }

// A windowed-sinc band pass from low to high Hz (16 kHz), 255 taps.
inline std::vector<double> BandPass(double low, double high) {
  const int taps = 255, mid = taps / 2;
  std::vector<double> h(taps);
  for (int i = 0; i < taps; ++i) {
    const double t = i - mid;
    const auto lowPass = [t](double f) {
      return t == 0 ? 2.0 * f / 16000.0 : std::sin(2.0 * kPi * f / 16000.0 * t) / (kPi * t);
    };
    h[i] = (lowPass(high) - lowPass(low)) * (0.54 - 0.46 * std::cos(2.0 * kPi * i / (taps - 1)));
  }
  return h;
}

// x through the filter h (its own delay taken out).
template <typename T>
inline std::vector<double> Filtered(const std::vector<T>& x, const std::vector<double>& h) {
  const size_t mid = h.size() / 2;
  std::vector<double> out(x.size(), 0.0);
  for (size_t i = 0; i < x.size(); ++i) {
    double y = 0.0;
    for (size_t k = 0; k < h.size(); ++k)
      if (i + mid >= k && i + mid - k < x.size()) y += h[k] * x[i + mid - k];
    out[i] = y;
  }
  return out;
}

// Noise in a band of Hz in syllables: its level swings 20 dB at
// `syllables` a second (as the calls road's talkers speak), `rms` at the
// syllables' peaks.
inline std::vector<double> BandSyllables(size_t n, double low, double high, double syllables, double rms, uint32_t seed) {
  std::vector<double> out = Filtered(WhiteNoise(n, 1.0, seed), BandPass(low, high));
  const double scale = rms / std::sqrt(Power(out.data(), n));
  for (size_t i = 0; i < n; ++i) {
    const double swing = 0.5 + 0.5 * std::sin(2.0 * kPi * syllables * i / 16000.0);
    out[i] *= scale * (1.0 - 0.9 * swing);
  }
  return out;
}

}  // namespace testsig
