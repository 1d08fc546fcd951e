#include "SubbandFilterBank.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define SONVEL_HAVE_SSE 1
#endif

#include "WideVectors.h"
#ifdef SONVEL_HAVE_WIDE_VECTORS
#include <immintrin.h>
#endif

namespace {
const double kPi = 3.14159265358979323846;

// The synthesis's overlap-add: acc[m] += zr[m] wr[m] - zi[m] wi[m] for m
// below K, row after row of the window (a row every K values of acc, wr
// and wi).
#ifdef SONVEL_INLINE_BODY
SONVEL_INLINE_BODY
#else
inline
#endif
void AddWindowRows(float* acc, const float* zr, const float* zi, const float* wr, const float* wi, int length, int k) {
  for (int row = 0; row < length; row += k)
    for (int m = 0; m < k; ++m) acc[row + m] += zr[m] * wr[row + m] - zi[m] * wi[row + m];
}

#ifdef SONVEL_HAVE_WIDE_VECTORS
// The analysis's folding (SubbandAnalyzer::Analyze) eight values at a time,
// for m below k rounded down to a multiple of eight; returns that end.
SONVEL_WIDE_TARGET int FoldWide(const float* h, const float* s, float* acc, int length, int k) {
  const int end = k - k % 8;
  for (int m = 0; m < end; m += 8) {
    __m256 sum = _mm256_setzero_ps();
    for (int row = 0; row < length; row += 2 * k) {
      sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_loadu_ps(h + row + m), _mm256_loadu_ps(s + row + m)));
      if (row + k < length)
        sum = _mm256_sub_ps(sum, _mm256_mul_ps(_mm256_loadu_ps(h + row + k + m), _mm256_loadu_ps(s + row + k + m)));
    }
    _mm256_storeu_ps(acc + m, sum);
  }
  _mm256_zeroupper();
  return end;
}

// Radix-2 stages from `first` (at least 2) on, on four-lane places (re and
// im, four floats per place), two places per value: the operations of
// SmallDft::TransformRowsTogether's four-wide stages. The stages' factors
// start at factorRe and factorIm, four copies each.
SONVEL_WIDE_TARGET void RunRadix2StagesWide(float* re, float* im, const float* factorRe, const float* factorIm,
                                           int first, int p) {
  for (int half = first; half < p; factorRe += 4 * half, factorIm += 4 * half, half *= 2) {
    for (int start = 0; start < p; start += 2 * half) {
      for (int j = 0; j < half; j += 2) {
        float *loRe = re + 4 * (start + j), *loIm = im + 4 * (start + j);
        float *hiRe = loRe + 4 * half, *hiIm = loIm + 4 * half;
        const __m256 wr = _mm256_loadu_ps(factorRe + 4 * j), wi = _mm256_loadu_ps(factorIm + 4 * j);
        const __m256 hr = _mm256_loadu_ps(hiRe), hi = _mm256_loadu_ps(hiIm);
        const __m256 tr = _mm256_sub_ps(_mm256_mul_ps(hr, wr), _mm256_mul_ps(hi, wi));
        const __m256 ti = _mm256_add_ps(_mm256_mul_ps(hr, wi), _mm256_mul_ps(hi, wr));
        const __m256 ar = _mm256_loadu_ps(loRe), ai = _mm256_loadu_ps(loIm);
        _mm256_storeu_ps(hiRe, _mm256_sub_ps(ar, tr));
        _mm256_storeu_ps(hiIm, _mm256_sub_ps(ai, ti));
        _mm256_storeu_ps(loRe, _mm256_add_ps(ar, tr));
        _mm256_storeu_ps(loIm, _mm256_add_ps(ai, ti));
      }
    }
  }
  _mm256_zeroupper();
}

SONVEL_WIDE_TARGET void AddWindowRowsWide(float* acc, const float* zr, const float* zi, const float* wr, const float* wi,
                                         int length, int k) {
  AddWindowRows(acc, zr, zi, wr, wi, length, k);
}
#endif
}  // namespace

bool SmallDft::Setup(int size) {
  if (size < 1 || size > 256) return false;
  size_ = size;
  pow2_ = 1;
  while (size % (pow2_ * 2) == 0) pow2_ *= 2;
  odd_ = size / pow2_;
  twiddle_.resize(size);
  for (int i = 0; i < size; ++i) {
    const double a = 2.0 * kPi * i / size;
    twiddle_[i] = ComplexF(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
  }
  int bits = 0;
  while ((1 << bits) < pow2_) ++bits;
  bitReverse_.resize(pow2_);
  for (int i = 0; i < pow2_; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b)
      if (i & (1 << b)) r |= 1 << (bits - 1 - b);
    bitReverse_[i] = r;
  }
  stageTwiddle_.clear();
  const int stride = size / pow2_;  // twiddle step for the P-point kernel
  for (int half = 1; half < pow2_; half *= 2)
    for (int j = 0; j < half; ++j) stageTwiddle_.push_back(twiddle_[j * stride * (pow2_ / (2 * half))]);
  rowTwiddle_.resize(size);
  for (int m2 = 0; m2 < odd_; ++m2)
    for (int k1 = 0; k1 < pow2_; ++k1) rowTwiddle_[m2 * pow2_ + k1] = twiddle_[(m2 * k1) % size];
  oddKernel_.resize(odd_ * odd_);
  for (int k2 = 0; k2 < odd_; ++k2)
    for (int m2 = 0; m2 < odd_; ++m2) oddKernel_[k2 * odd_ + m2] = twiddle_[(m2 * k2 * pow2_) % size];
  work_.assign(size, ComplexF());
  rowsTogether_ = false;
#ifdef SONVEL_HAVE_SSE
  if (odd_ == 3 && pow2_ % 4 == 0 && laneRe_.Resize(4 * pow2_) && laneIm_.Resize(4 * pow2_) && laneTwiddleRe_.Resize(4 * pow2_) &&
      laneTwiddleIm_.Resize(4 * pow2_) && stageLaneRe_.Resize(4 * stageTwiddle_.size()) &&
      stageLaneIm_.Resize(4 * stageTwiddle_.size())) {
    for (size_t i = 0; i < stageTwiddle_.size(); ++i)
      for (int lane = 0; lane < 4; ++lane) {
        stageLaneRe_[4 * i + lane] = stageTwiddle_[i].real();
        stageLaneIm_[4 * i + lane] = stageTwiddle_[i].imag();
      }
    for (int k1 = 0; k1 < pow2_; ++k1)
      for (int m2 = 0; m2 < 4; ++m2) {
        // Row 0 and the unused lane keep their values (factor 1).
        const ComplexF w = m2 >= 1 && m2 < 3 && k1 >= 1 ? rowTwiddle_[m2 * pow2_ + k1] : ComplexF(1.0f, 0.0f);
        laneTwiddleRe_[4 * k1 + m2] = w.real();
        laneTwiddleIm_[4 * k1 + m2] = w.imag();
      }
    rowsTogether_ = true;
  }
#endif
  return true;
}

// In-place radix-2 transform of P values (input in bit-reversed order).
void SmallDft::Radix2(ComplexF* data) const {
  const ComplexF* factors = stageTwiddle_.data();
  for (int half = 1; half < pow2_; factors += half, half *= 2) {
    for (int start = 0; start < pow2_; start += 2 * half) {
      ComplexF* lo = data + start;
      ComplexF* hi = lo + half;
      for (int j = 0; j < half; ++j) {
        const ComplexF w = factors[j];
        const float tr = hi[j].real() * w.real() - hi[j].imag() * w.imag();
        const float ti = hi[j].real() * w.imag() + hi[j].imag() * w.real();
        const float ar = lo[j].real(), ai = lo[j].imag();
        hi[j] = ComplexF(ar - tr, ai - ti);
        lo[j] = ComplexF(ar + tr, ai + ti);
      }
    }
  }
}

// The direct transforms of the odd factor across the Q rows: out[k1 + P k2]
// = sum over m2 of W_Q^(m2 k2) row m2 at k1. Q = 3 has its own butterfly.
void SmallDft::CombineOdd(ComplexF* out) const {
  const int p = pow2_, q = odd_;
  if (q == 1) {
    std::copy(work_.begin(), work_.begin() + p, out);
    return;
  }
  if (q == 3) {
    const float s = 0.866025403784438647f;  // sin(2 pi / 3)
    const ComplexF *v0 = work_.data(), *v1 = v0 + p, *v2 = v1 + p;
    for (int k1 = 0; k1 < p; ++k1) {
      const float tr = v1[k1].real() + v2[k1].real(), ti = v1[k1].imag() + v2[k1].imag();
      const float dr = s * (v1[k1].real() - v2[k1].real()), di = s * (v1[k1].imag() - v2[k1].imag());
      const float mr = v0[k1].real() - 0.5f * tr, mi = v0[k1].imag() - 0.5f * ti;
      out[k1] = ComplexF(v0[k1].real() + tr, v0[k1].imag() + ti);
      out[k1 + p] = ComplexF(mr - di, mi + dr);
      out[k1 + 2 * p] = ComplexF(mr + di, mi - dr);
    }
    return;
  }
  for (int k2 = 0; k2 < q; ++k2) {
    const ComplexF* kernel = &oddKernel_[k2 * q];
    for (int k1 = 0; k1 < p; ++k1) {
      float re = 0.0f, im = 0.0f;
      for (int m2 = 0; m2 < q; ++m2) {
        const ComplexF v = work_[m2 * p + k1];
        re += v.real() * kernel[m2].real() - v.imag() * kernel[m2].imag();
        im += v.real() * kernel[m2].imag() + v.imag() * kernel[m2].real();
      }
      out[k1 + p * k2] = ComplexF(re, im);
    }
  }
}

// X[k1 + P k2] = sum over m2 of W_K^(m2 k1) W_Q^(m2 k2) x P-point transform of
// x[Q m1 + m2] at k1.
void SmallDft::Transform(const ComplexF* in, ComplexF* out) {
  if (rowsTogether_) {
    TransformRowsTogether(in, out);
    return;
  }
  const int p = pow2_, q = odd_;
  for (int m2 = 0; m2 < q; ++m2) {
    ComplexF* row = &work_[m2 * p];
    for (int m1 = 0; m1 < p; ++m1) row[bitReverse_[m1]] = in[q * m1 + m2];
    Radix2(row);
    if (m2 == 0) continue;
    const ComplexF* w = &rowTwiddle_[m2 * p];
    for (int k1 = 1; k1 < p; ++k1) {
      const float re = row[k1].real() * w[k1].real() - row[k1].imag() * w[k1].imag();
      const float im = row[k1].real() * w[k1].imag() + row[k1].imag() * w[k1].real();
      row[k1] = ComplexF(re, im);
    }
  }
  CombineOdd(out);
}

#ifdef SONVEL_HAVE_SSE
void SmallDft::TransformRowsTogether(const ComplexF* in, ComplexF* out) {
  const int p = pow2_;
  float* re = laneRe_.Data();
  float* im = laneIm_.Data();
  // Each place's three values (x[3 m1 + m2], m2 < 3) into lanes 0 to 2.
  for (int m1 = 0; m1 < p; ++m1) {
    const float* x = reinterpret_cast<const float*>(in + 3 * m1);
    const __m128 first = _mm_loadu_ps(x);                                              // r0 i0 r1 i1
    const __m128 last = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(x + 4));  // r2 i2 0 0
    _mm_store_ps(re + 4 * bitReverse_[m1], _mm_shuffle_ps(first, last, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_store_ps(im + 4 * bitReverse_[m1], _mm_shuffle_ps(first, last, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  // The radix-2 stages, as Radix2 does them: the first (or all) here, the
  // others two places at a time where the processor can.
  const ComplexF* factors = stageTwiddle_.data();
  int stagesEnd = p;
#ifdef SONVEL_HAVE_WIDE_VECTORS
  if (WideVectorsSupported()) stagesEnd = 2;
#endif
  for (int half = 1; half < stagesEnd; factors += half, half *= 2) {
    for (int start = 0; start < p; start += 2 * half) {
      for (int j = 0; j < half; ++j) {
        float *loRe = re + 4 * (start + j), *loIm = im + 4 * (start + j);
        float *hiRe = loRe + 4 * half, *hiIm = loIm + 4 * half;
        const __m128 wr = _mm_set1_ps(factors[j].real()), wi = _mm_set1_ps(factors[j].imag());
        const __m128 hr = _mm_load_ps(hiRe), hi = _mm_load_ps(hiIm);
        const __m128 tr = _mm_sub_ps(_mm_mul_ps(hr, wr), _mm_mul_ps(hi, wi));
        const __m128 ti = _mm_add_ps(_mm_mul_ps(hr, wi), _mm_mul_ps(hi, wr));
        const __m128 ar = _mm_load_ps(loRe), ai = _mm_load_ps(loIm);
        _mm_store_ps(hiRe, _mm_sub_ps(ar, tr));
        _mm_store_ps(hiIm, _mm_sub_ps(ai, ti));
        _mm_store_ps(loRe, _mm_add_ps(ar, tr));
        _mm_store_ps(loIm, _mm_add_ps(ai, ti));
      }
    }
  }
#ifdef SONVEL_HAVE_WIDE_VECTORS
  if (stagesEnd < p)
    RunRadix2StagesWide(re, im, stageLaneRe_.Data() + 4 * (factors - stageTwiddle_.data()),
                        stageLaneIm_.Data() + 4 * (factors - stageTwiddle_.data()), stagesEnd, p);
#endif
  // The rows' factors W_K^(m2 k1), four places at a time turned so that each
  // row is a vector over the places, then the radix-3 butterfly as in
  // CombineOdd.
  const __m128 s = _mm_set1_ps(0.866025403784438647f), half = _mm_set1_ps(0.5f);
  for (int k1 = 0; k1 < p; k1 += 4) {
    __m128 r[4], i[4];
    for (int n = 0; n < 4; ++n) {
      const int at = 4 * (k1 + n);
      const __m128 vr = _mm_load_ps(re + at), vi = _mm_load_ps(im + at);
      const __m128 fr = _mm_load_ps(laneTwiddleRe_.Data() + at), fi = _mm_load_ps(laneTwiddleIm_.Data() + at);
      r[n] = _mm_sub_ps(_mm_mul_ps(vr, fr), _mm_mul_ps(vi, fi));
      i[n] = _mm_add_ps(_mm_mul_ps(vr, fi), _mm_mul_ps(vi, fr));
    }
    _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
    _MM_TRANSPOSE4_PS(i[0], i[1], i[2], i[3]);
    const __m128 tr = _mm_add_ps(r[1], r[2]), ti = _mm_add_ps(i[1], i[2]);
    const __m128 dr = _mm_mul_ps(s, _mm_sub_ps(r[1], r[2])), di = _mm_mul_ps(s, _mm_sub_ps(i[1], i[2]));
    const __m128 mr = _mm_sub_ps(r[0], _mm_mul_ps(half, tr)), mi = _mm_sub_ps(i[0], _mm_mul_ps(half, ti));
    const __m128 outRe[3] = {_mm_add_ps(r[0], tr), _mm_sub_ps(mr, di), _mm_add_ps(mr, di)};
    const __m128 outIm[3] = {_mm_add_ps(i[0], ti), _mm_add_ps(mi, dr), _mm_sub_ps(mi, dr)};
    for (int k2 = 0; k2 < 3; ++k2) {
      float* o = reinterpret_cast<float*>(out + k1 + p * k2);
      _mm_storeu_ps(o, _mm_unpacklo_ps(outRe[k2], outIm[k2]));
      _mm_storeu_ps(o + 4, _mm_unpackhi_ps(outRe[k2], outIm[k2]));
    }
  }
}
#else
void SmallDft::TransformRowsTogether(const ComplexF*, ComplexF*) {}
#endif

namespace {
std::vector<float> ComputePrototypeWindow(int transformSize) {
  static const double kDesign[16] = {
      -0.000117476784,   0.000675449406,   -0.000391740373,  -0.00487035299301, 0.00874609404702, 0.01398102791702,
      -0.04408825393106, -0.01736930100202, 0.12874742662019, 0.000472484574,   -0.28401554296243, -0.01582910525602,
      0.58535468365487,  0.67563073629801,  0.31287159091447, 0.05441584224308};
  const int length = 16 * transformSize / 2;
  std::vector<std::complex<double>> spectrum(length);
  for (int k = 0; k < 8; ++k) {
    std::complex<double> d = 0.0;
    for (int m = 0; m < 16; ++m) d += kDesign[m] * std::polar(1.0, -2.0 * kPi * m * k / 16.0);
    spectrum[k] = d;
    if (k > 0) spectrum[length - k] = std::conj(d);
  }
  std::vector<double> v(length);
  double peak = 0.0, energy = 0.0;
  for (int n = 0; n < length; ++n) {
    std::complex<double> s = 0.0;
    for (int k = 0; k < length; ++k)
      if (spectrum[k] != 0.0) s += spectrum[k] * std::polar(1.0, 2.0 * kPi * n * k / length);
    v[n] = s.real() / transformSize;
    peak = std::max(peak, std::fabs(v[n]));
    energy += v[n] * v[n];
  }
  std::vector<float> h(length);
  for (int n = 0; n < length; ++n) h[n] = static_cast<float>(v[n] * peak / energy);
  return h;
}
}  // namespace

// Every filter of a size has the same window, and filters are made while
// audio flows (a trial's, the jump finder's): each size's is computed once.
std::vector<float> MakePrototypeWindow(int transformSize) {
  static std::mutex lock;
  static std::map<int, std::vector<float>> made;
  std::lock_guard<std::mutex> guard(lock);
  const auto found = made.find(transformSize);
  if (found != made.end()) return found->second;
  return made[transformSize] = ComputePrototypeWindow(transformSize);
}

bool SubbandAnalyzer::Setup(int transformSize, int blockSize, const float* window, int length) {
  if (transformSize % 2 != 0 || transformSize < blockSize || blockSize < 1 || !window || length < 1) return false;
  const int padded = transformSize * ((length + transformSize - 1) / transformSize);
  if (padded % 4 != 0 || !dft_.Setup(transformSize / 2)) return false;
  if (!window_.Resize(padded) || !history_.Resize(2 * static_cast<size_t>(padded))) return false;
  std::copy(window, window + length, window_.Data());
  k_ = transformSize;
  n_ = blockSize;
  length_ = padded;
  head_ = 0;
  folded_.assign(k_ / 2, ComplexF());
  evenBands_.assign(k_ / 2, ComplexF());
  fold_.assign(k_, 0.0f);
  shift_.resize(k_);
  for (int m = 0; m < k_; ++m)
    shift_[m] = ComplexF(static_cast<float>(std::cos(kPi * m / k_)), static_cast<float>(std::sin(kPi * m / k_)));
  return true;
}

bool SubbandAnalyzer::Analyze(const float* in, int blockSize, ComplexF* spectrum, int transformSize) {
  if (length_ == 0 || blockSize != n_ || transformSize != k_ || !in || !spectrum) return false;
  // The history, newest sample first, is a ring held twice over: the
  // window's length of it from head_ on is one run of values, and a new
  // block moves head_ instead of every sample.
  float* ring = history_.Data();
  head_ = head_ >= n_ ? head_ - n_ : head_ - n_ + length_;
  if (head_ + n_ <= length_) {  // the block does not wrap (always where N divides the length)
    float* newest = ring + head_ + n_ - 1;
    for (int i = 0; i < n_; ++i) newest[-i] = newest[length_ - i] = in[i];
  } else {
    for (int i = 0; i < n_; ++i) {
      const int at = head_ + n_ - 1 - i < length_ ? head_ + n_ - 1 - i : head_ + n_ - 1 - i - length_;
      ring[at] = ring[at + length_] = in[i];
    }
  }
  const float* s = ring + head_;
  const float* h = window_.Data();

  // The products of window and history folded onto K values with
  // alternating signs, row after row (each value summed in the order of its
  // rows; each product rounded before it is added).
  float* acc = fold_.data();
  std::fill(fold_.begin(), fold_.end(), 0.0f);
  int vectorEnd = 0;
#ifdef SONVEL_HAVE_SSE
  // Four values at a time (eight where the processor can), each summed
  // over the rows in a register.
  if (useVector_) {
    int m = 0;
#ifdef SONVEL_HAVE_WIDE_VECTORS
    if (WideVectorsSupported()) m = FoldWide(h, s, acc, length_, k_);
#endif
    vectorEnd = k_ - k_ % 4;
    for (; m < vectorEnd; m += 4) {
      __m128 sum = _mm_setzero_ps();
      for (int row = 0; row < length_; row += 2 * k_) {
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(h + row + m), _mm_loadu_ps(s + row + m)));
        if (row + k_ < length_)
          sum = _mm_sub_ps(sum, _mm_mul_ps(_mm_loadu_ps(h + row + k_ + m), _mm_loadu_ps(s + row + k_ + m)));
      }
      _mm_storeu_ps(acc + m, sum);
    }
  }
#endif
  for (int row = 0, sign = 1; row < length_; row += k_, sign = -sign) {
    const float* hr = h + row;
    const float* sr = s + row;
    for (int m = vectorEnd; m < k_; ++m) {
      const float product = hr[m] * sr[m];
      if (sign > 0)
        acc[m] += product;
      else
        acc[m] -= product;
    }
  }
  // The folded values are real, so the spectrum is its own mirror: band
  // K - 1 - k is the conjugate of band k. The even bands are the K/2-point
  // transform of the two halves taken as one complex sequence (the second
  // half's shift is j), and the odd ones their mirrors.
  const int half = k_ / 2;
  for (int m = 0; m < half; ++m) {
    const float a = acc[m], b = acc[m + half];
    const float c = shift_[m].real(), d = shift_[m].imag();
    folded_[m] = ComplexF(a * c - b * d, a * d + b * c);
  }
  dft_.Transform(folded_.data(), evenBands_.data());
  for (int l = 0; l < half; ++l) {
    spectrum[2 * l] = evenBands_[l];
    spectrum[k_ - 1 - 2 * l] = std::conj(evenBands_[l]);
  }
  return true;
}

bool SubbandSynthesizer::Setup(int transformSize, int blockSize, const float* window, int length) {
  if (transformSize % 2 != 0 || transformSize < blockSize || blockSize < 1 || !window || length < 1) return false;
  const int padded = transformSize * ((length + transformSize - 1) / transformSize);
  if (padded % 2 != 0 || !dft_.Setup(transformSize)) return false;
  k_ = transformSize;
  n_ = blockSize;
  length_ = padded;
  counter_ = 0;
  windowRe_.assign(length_, 0.0f);
  windowIm_.assign(length_, 0.0f);
  for (int n = 0; n < length; ++n) {
    const ComplexF w = static_cast<float>(n_) * window[n] * std::polar(1.0f, static_cast<float>(kPi * n / k_));
    windowRe_[n] = w.real();
    windowIm_[n] = w.imag();
  }
  twiceRe_.assign(2 * k_, 0.0f);
  twiceIm_.assign(2 * k_, 0.0f);
  z_.assign(k_, ComplexF());
  rotated_.assign(k_, ComplexF());
  rotation_.resize(k_);
  for (int i = 0; i < k_; ++i) rotation_[i] = std::polar(1.0f, static_cast<float>(-2.0 * kPi * i / k_));
  accumulator_.assign(2 * static_cast<size_t>(length_), 0.0f);
  start_ = 0;
  return true;
}

bool SubbandSynthesizer::Synthesize(const ComplexF* spectrum, int transformSize, float* out, int blockSize) {
  if (length_ == 0 || transformSize != k_ || blockSize != n_ || !spectrum || !out) return false;
  const int step = (n_ * counter_) % k_;
  // On the values' parts: the compiler keeps them in registers then.
  const float* a = reinterpret_cast<const float*>(spectrum);
  const float* w = reinterpret_cast<const float*>(rotation_.data());
  float* r = reinterpret_cast<float*>(rotated_.data());
  for (int k = 0, at = 0; k < k_; ++k, at = at + step >= k_ ? at + step - k_ : at + step) {
    const float ar = a[2 * k], ai = a[2 * k + 1], wr = w[2 * at], wi = w[2 * at + 1];
    r[2 * k] = ar * wr - ai * wi;
    r[2 * k + 1] = ar * wi + ai * wr;
  }
  dft_.Transform(rotated_.data(), z_.data());
  // The real part of the transform rotated left by d, repeated over the
  // window's length, times the window.
  const int d = (counter_ * n_) % k_;
  for (int m = 0; m < k_; ++m) {
    twiceRe_[m] = twiceRe_[m + k_] = z_[m].real();
    twiceIm_[m] = twiceIm_[m + k_] = z_[m].imag();
  }
  const float* zr = twiceRe_.data() + d;
  const float* zi = twiceIm_.data() + d;
  float* sums = accumulator_.data() + start_;
#ifdef SONVEL_HAVE_WIDE_VECTORS
  if (WideVectorsSupported())
    AddWindowRowsWide(sums, zr, zi, windowRe_.data(), windowIm_.data(), length_, k_);
  else
#endif
    AddWindowRows(sums, zr, zi, windowRe_.data(), windowIm_.data(), length_, k_);
  std::copy(sums, sums + n_, out);
  start_ += n_;
  if (start_ + length_ > static_cast<int>(accumulator_.size())) {
    std::copy(accumulator_.begin() + start_, accumulator_.begin() + start_ + length_ - n_, accumulator_.begin());
    std::fill(accumulator_.begin() + length_ - n_, accumulator_.end(), 0.0f);
    start_ = 0;
  }
  counter_ = (counter_ + 1) % k_;
  return true;
}
