#include "EchoPathSearch.h"

#include <algorithm>
#include <cmath>

#include "FarHistory.h"

namespace {
// A copy of what was played correlates at least this well with the near
// audio where the far end talks alone (0.9 over a pure delay, in the calls
// road's recordings as in a room); over a near talker as loud as the echo,
// or noise, the best lag correlates far less (0.7 and below).
const double kMinCorrelation = 0.8;
// Below this rms of their first differences (about -60 dBFS) the near or
// the far audio holds too little sound to tell anything.
const double kMinEdgeRms = 30.0;
const double kPi = 3.14159265358979323846;
}  // namespace

EchoPathSearch::EchoPathSearch() = default;
EchoPathSearch::~EchoPathSearch() = default;

void EchoPathSearch::Transform(bool inverse) {
  const int n = kSize;
  if (cos_.empty()) {
    // Made at the first search: most cancellers never search.
    cos_.resize(n / 2);
    sin_.resize(n / 2);
    for (int k = 0; k < n / 2; ++k) {
      cos_[k] = std::cos(2.0 * kPi * k / n);
      sin_[k] = std::sin(2.0 * kPi * k / n);
    }
    reversed_.resize(n);
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    for (int i = 0; i < n; ++i) {
      int r = 0;
      for (int b = 0; b < bits; ++b)
        if (i & (1 << b)) r |= 1 << (bits - 1 - b);
      reversed_[i] = r;
    }
  }
  for (int i = 0; i < n; ++i) {
    const int r = reversed_[i];
    if (r > i) {
      std::swap(re_[i], re_[r]);
      std::swap(im_[i], im_[r]);
    }
  }
  const double sign = inverse ? 1.0 : -1.0;
  for (int half = 1; half < n; half <<= 1) {
    const int step = n / (2 * half);
    for (int start = 0; start < n; start += 2 * half) {
      for (int j = 0; j < half; ++j) {
        const double wr = cos_[j * step], wi = sign * sin_[j * step];
        const int a = start + j, b = a + half;
        const double tr = re_[b] * wr - im_[b] * wi, ti = re_[b] * wi + im_[b] * wr;
        re_[b] = re_[a] - tr;
        im_[b] = im_[a] - ti;
        re_[a] += tr;
        im_[a] += ti;
      }
    }
  }
}

bool EchoPathSearch::Start(const FarHistory& played, const int16_t* captured, int64_t end, int64_t pairing) {
  started_ = false;
  lastCorrelation_ = 0.0;
  if (!captured) return false;
  const int w = kWindow, lags = kEarly + kLate + 1, span = w + lags - 1;
  // Near place n of the window lies over far place n + first_ + m at lag m.
  const int64_t nearStart = end - kNearSamples;
  first_ = pairing - kLate;
  // Only lags whose far audio is all held count (the newest may not have
  // come in, the oldest may have gone).
  const int64_t from = nearStart + first_;
  lowest_ = static_cast<int>(std::max<int64_t>(0, played.Begin() - from));
  highest_ = static_cast<int>(std::min<int64_t>(lags - 1, played.End() - from - (w + 1)));
  if (lowest_ > highest_) return false;
  far_.resize(span + 1);
  played.Read(from, far_.data(), span + 1, nullptr);
  re_.assign(kSize, 0.0);
  im_.assign(kSize, 0.0);
  // The far audio's first differences in the real part, the window's in the
  // imaginary part: one transform serves both.
  nearEnergy_ = 0.0;
  for (int i = 0; i < span; ++i) re_[i] = static_cast<double>(far_[i + 1]) - far_[i];
  for (int i = 0; i < w; ++i) {
    im_[i] = static_cast<double>(captured[i + 1]) - captured[i];
    nearEnergy_ += im_[i] * im_[i];
  }
  if (nearEnergy_ < kMinEdgeRms * kMinEdgeRms * w) return false;
  farEnergy_.assign(span + 1, 0.0);
  for (int i = 0; i < span; ++i) farEnergy_[i + 1] = farEnergy_[i] + re_[i] * re_[i];
  ++searches_;
  Transform(false);
  started_ = true;
  return true;
}

bool EchoPathSearch::Finish(int64_t* offset) {
  if (!started_ || !offset) return false;
  started_ = false;
  const int w = kWindow;
  // With a = Z[k] and b = conj(Z[-k]): the far spectrum is (a + b) / 2, the
  // near one (a - b) / 2i; the correlation's spectrum is the far one times
  // the near one's conjugate, (a + b) i conj(a - b) / 4.
  for (int k = 0; k <= kSize / 2; ++k) {
    const int m = (kSize - k) & (kSize - 1);
    const double ar = re_[k], ai = im_[k], br = re_[m], bi = -im_[m];
    const double sr = ar + br, si = ai + bi, dr = ar - br, di = -(ai - bi);
    const double pr = sr * dr - si * di, pi = sr * di + si * dr;
    const double cr = -pi / 4.0, ci = pr / 4.0;
    re_[k] = cr;
    im_[k] = ci;
    // The correlation is real: its spectrum is conjugate-symmetric.
    if (m != k) {
      re_[m] = cr;
      im_[m] = -ci;
    }
  }
  Transform(true);
  double best = 0.0;
  int at = -1;
  for (int m = lowest_; m <= highest_; ++m) {
    const double farE = farEnergy_[m + w] - farEnergy_[m];
    if (farE < kMinEdgeRms * kMinEdgeRms * w) continue;
    const double c = std::fabs(re_[m] / kSize) / std::sqrt(nearEnergy_ * farE);
    if (c > best) {
      best = c;
      at = m;
    }
  }
  lastCorrelation_ = best;
  if (at < 0 || best < kMinCorrelation) return false;
  *offset = first_ + at;
  return true;
}
