/*
 * Runs one block of far and near samples through complex subband analysis, cancels echo in the
 * lower half of the K bands with the lattice, and mirrors each lower band's conjugate into the
 * upper half so the synthesised block is real. A residual-echo gain per band can follow, which
 * keeps smoothed cross, residual and gain state across blocks. A second synthesiser runs in step
 * with the output's on every block, turning what a RefitSuppressor takes out of the bands into
 * samples handed back to it. The post filter has an eight-band AVX path, a four-band SSE path and
 * a scalar path, each doing the same operations.
 */
#include "SubbandEchoFilter.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define SONVEL_HAVE_SSE 1
#endif

#include "RefitSuppressor.h"
#include "WideVectors.h"
#ifdef SONVEL_HAVE_WIDE_VECTORS
#include <immintrin.h>
#endif

SubbandEchoFilter::SubbandEchoFilter(int blockSize, double ratio, int tailSamples) : n_(blockSize) {
  // Example: blockSize 160 and ratio 1.5 give lround(1.5 * 160 / 8) = 30, so K = 240 and 120
  // bands; a 1000-sample tail gives ceil(1000 / 160) = 7 stages.
  ratio = std::min(2.0, std::max(1.25, ratio));
  k_ = std::max(8, 8 * static_cast<int>(std::lround(ratio * blockSize / 8.0)));
  bands_ = k_ / 2;
  stages_ = blockSize > 0 ? (tailSamples + blockSize - 1) / blockSize : 0;
  lattice_.reset(new LatticeFilter(stages_, bands_));
  const std::vector<float> h = MakePrototypeWindow(k_);
  std::vector<float> reversed(h.rbegin(), h.rend());
  const int length = static_cast<int>(h.size());
  // The && chain stops at the first failed setup or resize, and an invalid filter returns before
  // any state below is set; every entry point checks valid_ first.
  valid_ = blockSize > 0 && lattice_->Valid() && farAnalyzer_.Setup(k_, n_, h.data(), length) &&
           nearAnalyzer_.Setup(k_, n_, h.data(), length) &&
           synthesizer_.Setup(k_, n_, reversed.data(), length) &&
           removedSynthesizer_.Setup(k_, n_, reversed.data(), length) && removed_.Resize(k_) &&
           far_.Resize(k_) && near_.Resize(k_) &&
           out_.Resize(k_) && crossRe_.Resize(bands_) && crossIm_.Resize(bands_) && residual_.Resize(bands_) &&
           gainRe_.Resize(bands_) && gainIm_.Resize(bands_);
  if (!valid_) return;
  removedBlock_.assign(n_, 0.0f);
  for (int k = 0; k < bands_; ++k) {
    // Cross and residual start small but nonzero, so the first denominator c + r is not zero.
    crossRe_[k] = 1e-10f;
    residual_[k] = 1e-10f;
    gainRe_[k] = gainIm_[k] = 1.0f;
  }
}

void SubbandEchoFilter::UseVectorPath(bool on) {
  useVector_ = on;
  lattice_->UseVectorPath(on);
  farAnalyzer_.UseVectorPath(on);
  nearAnalyzer_.UseVectorPath(on);
}

bool SubbandEchoFilter::ProcessBlock(const float* far, const float* near, float* out, int n, bool postFilter,
                                     bool latticeIdle, RefitSuppressor* suppressor) {
  // A wrong block size or a null buffer returns false with no state touched.
  if (!valid_ || n != n_ || !far || !near || !out) return false;
  farAnalyzer_.Analyze(far, n_, far_.Data(), k_);
  nearAnalyzer_.Analyze(near, n_, near_.Data(), k_);
  // With the lattice off, all K near values pass as the output, mirror half included.
  const bool lattice = !bypassLattice_ && !latticeIdle;
  if (lattice)
    lattice_->Process(far_.Data(), near_.Data(), out_.Data(), bands_);
  else
    std::copy(near_.Data(), near_.Data() + k_, out_.Data());
  // The suppressor sees what the lattice makes of the echo even where the
  // near spectrum passes in its place: a filter that adds echo after the
  // path changed shows it at once.
  if (suppressor) suppressor->Observe(far_.Data(), near_.Data(), out_.Data(), bands_);
  // The suppressor has already seen the lattice's own output, so replacing it with the near bands
  // here does not hide a filter that adds echo.
  if (lattice && lattice_->PassesNear()) std::copy(near_.Data(), near_.Data() + bands_, out_.Data());
  // Band k's conjugate goes to K - 1 - k: with K = 240, band 0 fills index 239 and band 119 fills
  // index 120.
  for (int k = 0; k < bands_; ++k) out_[k_ - 1 - k] = std::conj(out_[k]);
  if (postFilter) PostFilter();
  // The removal is taken from the post-filtered bands, so it must come after PostFilter and before
  // the output is synthesised.
  SynthesizeRemoved(suppressor);
  return synthesizer_.Synthesize(out_.Data(), k_, out, n_);
}

// Every block moves the removal's synthesis on with the output's, so that
// both stay in step (a filter runs without a suppressor on trial).
void SubbandEchoFilter::SynthesizeRemoved(RefitSuppressor* suppressor) {
  // After a removal, zero bands are fed for ceil(Length / n) blocks so the removal synthesis rings
  // out: a length of 960 with n of 160 gives 6 blocks.
  if (suppressor && suppressor->Removal(out_.Data(), removed_.Data(), bands_)) {
    for (int k = 0; k < bands_; ++k) removed_[k_ - 1 - k] = std::conj(removed_[k]);
    removedTail_ = (removedSynthesizer_.Length() + n_ - 1) / n_;
  } else if (removedTail_ > 0) {
    removed_.Clear();
    --removedTail_;
  } else {
    // With no tail left, the synthesiser only skips a silent block, and the suppressor's sample
    // position still advances by n with nothing written.
    removedSynthesizer_.SkipSilentBlock();
    if (suppressor) suppressor->AddRemoved(nullptr, n_);
    return;
  }
  removedSynthesizer_.Synthesize(removed_.Data(), k_, removedBlock_.data(), n_);
  if (suppressor) suppressor->AddRemoved(removedBlock_.data(), n_);
}

bool SubbandEchoFilter::PassBlock(const float* near, float* out, int n) {
  if (!valid_ || n != n_ || !near || !out) return false;
  // Analysis writes straight into out_, with no lattice and no post filter; the null suppressor
  // only keeps the removal synthesis in step while its tail decays.
  nearAnalyzer_.Analyze(near, n_, out_.Data(), k_);
  for (int k = 0; k < bands_; ++k) out_[k_ - 1 - k] = std::conj(out_[k]);
  SynthesizeRemoved(nullptr);
  return synthesizer_.Synthesize(out_.Data(), k_, out, n_);
}

namespace {
// Below this squared magnitude (long digital silence takes the smoothed
// powers down to denormals) the gain takes the library's general division.
const float kMinSquaredMagnitude = 1e-30f;

// c / (c + r) for a real r: times the conjugate of the denominator over its
// squared magnitude, which costs a fraction of the general complex division.
ComplexF WienerGain(ComplexF c, float r) {
  // c / d equals c times conj(d) over |d|^2. Example: c = 1 + 1i and r = 1 give d = 2 + 1i and dd
  // = 5, so the gain is (3 + 1i) / 5. The negated test also sends NaN to the general division.
  const ComplexF d = c + r;
  const float dd = d.real() * d.real() + d.imag() * d.imag();
  if (!(dd > kMinSquaredMagnitude)) return c / d;
  const float inv = 1.0f / dd;
  return ComplexF((c.real() * d.real() + c.imag() * d.imag()) * inv,
                  (c.imag() * d.real() - c.real() * d.imag()) * inv);
}
}  // namespace

#ifdef SONVEL_HAVE_WIDE_VECTORS
namespace {
// Eight bands' values (interleaved complex) as their real and imaginary
// parts, in band order.
SONVEL_WIDE_TARGET inline void Split(const float* v, __m256* re, __m256* im) {
  // The sixteen floats hold eight interleaved values; the shuffles take the even (real) and odd
  // (imaginary) floats, with bands 0 to 3 in the low half.
  const __m128 a0 = _mm_loadu_ps(v), a1 = _mm_loadu_ps(v + 4), b0 = _mm_loadu_ps(v + 8), b1 = _mm_loadu_ps(v + 12);
  *re = _mm256_set_m128(_mm_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0)));
  *im = _mm256_set_m128(_mm_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1)), _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1)));
}

// SubbandEchoFilter::PostFilterFour's operations for the eight bands from
// k on (the state's arrays from k on).
SONVEL_WIDE_TARGET void PostFilterEight(float* o, const float* n, float* crossRe, float* crossIm, float* residual,
                                        float* gainRe, float* gainIm, float floorGain) {
  __m256 yr, yi, xr, xi;
  Split(o, &yr, &yi);
  Split(n, &xr, &xi);
  const __m256 keep = _mm256_set1_ps(0.8f), take = _mm256_set1_ps(0.2f);
  const __m256 cr = _mm256_add_ps(_mm256_mul_ps(keep, _mm256_loadu_ps(crossRe)),
                                  _mm256_mul_ps(take, _mm256_add_ps(_mm256_mul_ps(yr, xr), _mm256_mul_ps(yi, xi))));
  const __m256 ci = _mm256_add_ps(_mm256_mul_ps(keep, _mm256_loadu_ps(crossIm)),
                                  _mm256_mul_ps(take, _mm256_sub_ps(_mm256_mul_ps(yi, xr), _mm256_mul_ps(yr, xi))));
  const __m256 dr = _mm256_sub_ps(xr, yr), di = _mm256_sub_ps(xi, yi);
  const __m256 r = _mm256_add_ps(_mm256_mul_ps(keep, _mm256_loadu_ps(residual)),
                                 _mm256_mul_ps(take, _mm256_add_ps(_mm256_mul_ps(dr, dr), _mm256_mul_ps(di, di))));
  // The state is stored before the fallback below, which reads these just-updated values back per
  // lane.
  _mm256_storeu_ps(crossRe, cr);
  _mm256_storeu_ps(crossIm, ci);
  _mm256_storeu_ps(residual, r);
  // The Wiener gain c / (c + r).
  const __m256 er = _mm256_add_ps(cr, r);
  const __m256 dd = _mm256_add_ps(_mm256_mul_ps(er, er), _mm256_mul_ps(ci, ci));
  const __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.0f), dd);
  __m256 gr = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(cr, er), _mm256_mul_ps(ci, ci)), inv);
  __m256 gi = _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(ci, er), _mm256_mul_ps(cr, ci)), inv);
  // A lane whose dd is not above the threshold (NaN included, as the compare is ordered) has its
  // gain redone by WienerGain.
  const int fast = _mm256_movemask_ps(_mm256_cmp_ps(dd, _mm256_set1_ps(kMinSquaredMagnitude), _CMP_GT_OS));
  if (fast != 0xFF) {
    alignas(32) float re[8], im[8];
    _mm256_store_ps(re, gr);
    _mm256_store_ps(im, gi);
    for (int lane = 0; lane < 8; ++lane)
      if (!(fast & (1 << lane))) {
        const ComplexF g = WienerGain(ComplexF(crossRe[lane], crossIm[lane]), residual[lane]);
        re[lane] = g.real();
        im[lane] = g.imag();
      }
    gr = _mm256_load_ps(re);
    gi = _mm256_load_ps(im);
  }
  // Never below the floor.
  const __m256 g2 = _mm256_add_ps(_mm256_mul_ps(gr, gr), _mm256_mul_ps(gi, gi));
  // A gain below the floor is scaled to the floor's magnitude with its phase kept, and the mask
  // blends it in only for those lanes.
  const __m256 low = _mm256_cmp_ps(g2, _mm256_set1_ps(floorGain * floorGain), _CMP_LT_OS);
  if (_mm256_movemask_ps(low)) {
    const __m256 lift =
        _mm256_div_ps(_mm256_set1_ps(floorGain), _mm256_sqrt_ps(_mm256_add_ps(g2, _mm256_set1_ps(1e-10f))));
    gr = _mm256_or_ps(_mm256_and_ps(low, _mm256_mul_ps(gr, lift)), _mm256_andnot_ps(low, gr));
    gi = _mm256_or_ps(_mm256_and_ps(low, _mm256_mul_ps(gi, lift)), _mm256_andnot_ps(low, gi));
  }
  const __m256 now = _mm256_set1_ps(0.4f), before = _mm256_set1_ps(0.6f);
  const __m256 ar = _mm256_add_ps(_mm256_mul_ps(now, gr), _mm256_mul_ps(before, _mm256_loadu_ps(gainRe)));
  const __m256 ai = _mm256_add_ps(_mm256_mul_ps(now, gi), _mm256_mul_ps(before, _mm256_loadu_ps(gainIm)));
  _mm256_storeu_ps(gainRe, ar);
  _mm256_storeu_ps(gainIm, ai);
  const __m256 zr = _mm256_sub_ps(_mm256_mul_ps(ar, yr), _mm256_mul_ps(ai, yi));
  const __m256 zi = _mm256_add_ps(_mm256_mul_ps(ar, yi), _mm256_mul_ps(ai, yr));
  // Back to interleaved values: bands 0, 1, 4, 5 and 2, 3, 6, 7 in the halves.
  const __m256 lo = _mm256_unpacklo_ps(zr, zi), hi = _mm256_unpackhi_ps(zr, zi);
  _mm256_storeu_ps(o, _mm256_permute2f128_ps(lo, hi, 0x20));
  _mm256_storeu_ps(o + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
  // Clears the upper halves before code that may use SSE, avoiding the AVX-to-SSE transition cost.
  _mm256_zeroupper();
}
}  // namespace
#endif

// Residual echo suppression: a smoothed Wiener-like gain per band, never
// below -6 dB.
void SubbandEchoFilter::PostFilter() {
  // About 0.501 in amplitude, so a gain's squared magnitude is lifted when below about 0.251.
  const float floorGain = static_cast<float>(std::pow(10.0, -0.3));
  int k = 0;
#ifdef SONVEL_HAVE_WIDE_VECTORS
  // The paths hand on k: AVX takes whole groups of eight, SSE the next groups of four, and the
  // scalar loop the rest. With 44 bands, AVX does 0 to 39 and SSE does 40 to 43. k is always a
  // multiple of four at the SSE loop, which the aligned loads in PostFilterFour need.
  if (useVector_ && WideVectorsSupported())
    for (; k + 8 <= bands_; k += 8)
      PostFilterEight(reinterpret_cast<float*>(out_.Data() + k), reinterpret_cast<const float*>(near_.Data() + k),
                      &crossRe_[k], &crossIm_[k], &residual_[k], &gainRe_[k], &gainIm_[k], floorGain);
#endif
#ifdef SONVEL_HAVE_SSE
  if (useVector_)
    for (; k + 4 <= bands_; k += 4) PostFilterFour(k, floorGain);
#endif
  for (; k < bands_; ++k) PostFilterBand(k, floorGain);
  // The post filter changed the lower bands, so the mirror half is rebuilt.
  for (k = 0; k < bands_; ++k) out_[k_ - 1 - k] = std::conj(out_[k]);
}

void SubbandEchoFilter::PostFilterBand(int k, float floorGain) {
  const float yr = out_[k].real(), yi = out_[k].imag();
  const float xr = near_[k].real(), xi = near_[k].imag();
  // cross: y times the conjugate of x; residual: |x - y|^2.
  crossRe_[k] = 0.8f * crossRe_[k] + 0.2f * (yr * xr + yi * xi);
  crossIm_[k] = 0.8f * crossIm_[k] + 0.2f * (yi * xr - yr * xi);
  const float dr = xr - yr, di = xi - yi;
  residual_[k] = 0.8f * residual_[k] + 0.2f * (dr * dr + di * di);
  ComplexF g = WienerGain(ComplexF(crossRe_[k], crossIm_[k]), residual_[k]);
  const float g2 = std::norm(g);
  // Example: |g| = 0.3 is scaled by 0.501 / 0.3 to magnitude 0.501; the 1e-10 keeps the division
  // finite when g is zero.
  if (g2 < floorGain * floorGain) g = g * (floorGain / std::sqrt(g2 + 1e-10f));
  // The applied gain moves 0.4 of the way to the new one each block.
  gainRe_[k] = 0.4f * g.real() + 0.6f * gainRe_[k];
  gainIm_[k] = 0.4f * g.imag() + 0.6f * gainIm_[k];
  out_[k] = ComplexF(gainRe_[k] * yr - gainIm_[k] * yi, gainRe_[k] * yi + gainIm_[k] * yr);
}

#ifdef SONVEL_HAVE_SSE
// Bands k to k + 3 with the same operations in the same order as
// PostFilterBand; a band whose gain's denominator is too small for the fast
// division takes the general one, as there.
void SubbandEchoFilter::PostFilterFour(int k, float floorGain) {
  float* o = reinterpret_cast<float*>(out_.Data() + k);
  const float* n = reinterpret_cast<const float*>(near_.Data() + k);
  const __m128 o0 = _mm_loadu_ps(o), o1 = _mm_loadu_ps(o + 4);
  const __m128 n0 = _mm_loadu_ps(n), n1 = _mm_loadu_ps(n + 4);
  // The shuffles split two registers of interleaved values into four real and four imaginary parts
  // in band order.
  const __m128 yr = _mm_shuffle_ps(o0, o1, _MM_SHUFFLE(2, 0, 2, 0)), yi = _mm_shuffle_ps(o0, o1, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128 xr = _mm_shuffle_ps(n0, n1, _MM_SHUFFLE(2, 0, 2, 0)), xi = _mm_shuffle_ps(n0, n1, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128 keep = _mm_set1_ps(0.8f), take = _mm_set1_ps(0.2f);
  const __m128 cr = _mm_add_ps(_mm_mul_ps(keep, _mm_load_ps(&crossRe_[k])),
                               _mm_mul_ps(take, _mm_add_ps(_mm_mul_ps(yr, xr), _mm_mul_ps(yi, xi))));
  const __m128 ci = _mm_add_ps(_mm_mul_ps(keep, _mm_load_ps(&crossIm_[k])),
                               _mm_mul_ps(take, _mm_sub_ps(_mm_mul_ps(yi, xr), _mm_mul_ps(yr, xi))));
  const __m128 dr = _mm_sub_ps(xr, yr), di = _mm_sub_ps(xi, yi);
  const __m128 r = _mm_add_ps(_mm_mul_ps(keep, _mm_load_ps(&residual_[k])),
                              _mm_mul_ps(take, _mm_add_ps(_mm_mul_ps(dr, dr), _mm_mul_ps(di, di))));
  _mm_store_ps(&crossRe_[k], cr);
  _mm_store_ps(&crossIm_[k], ci);
  _mm_store_ps(&residual_[k], r);
  // The Wiener gain c / (c + r).
  const __m128 er = _mm_add_ps(cr, r);
  const __m128 dd = _mm_add_ps(_mm_mul_ps(er, er), _mm_mul_ps(ci, ci));
  const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), dd);
  __m128 gr = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(cr, er), _mm_mul_ps(ci, ci)), inv);
  __m128 gi = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(ci, er), _mm_mul_ps(cr, ci)), inv);
  const int fast = _mm_movemask_ps(_mm_cmpgt_ps(dd, _mm_set1_ps(kMinSquaredMagnitude)));
  if (fast != 0xF) {
    alignas(16) float re[4], im[4];
    _mm_store_ps(re, gr);
    _mm_store_ps(im, gi);
    for (int lane = 0; lane < 4; ++lane)
      if (!(fast & (1 << lane))) {
        const ComplexF g = WienerGain(ComplexF(crossRe_[k + lane], crossIm_[k + lane]), residual_[k + lane]);
        re[lane] = g.real();
        im[lane] = g.imag();
      }
    gr = _mm_load_ps(re);
    gi = _mm_load_ps(im);
  }
  // Never below the floor.
  const __m128 g2 = _mm_add_ps(_mm_mul_ps(gr, gr), _mm_mul_ps(gi, gi));
  const __m128 low = _mm_cmplt_ps(g2, _mm_set1_ps(floorGain * floorGain));
  if (_mm_movemask_ps(low)) {
    const __m128 lift = _mm_div_ps(_mm_set1_ps(floorGain), _mm_sqrt_ps(_mm_add_ps(g2, _mm_set1_ps(1e-10f))));
    gr = _mm_or_ps(_mm_and_ps(low, _mm_mul_ps(gr, lift)), _mm_andnot_ps(low, gr));
    gi = _mm_or_ps(_mm_and_ps(low, _mm_mul_ps(gi, lift)), _mm_andnot_ps(low, gi));
  }
  const __m128 now = _mm_set1_ps(0.4f), before = _mm_set1_ps(0.6f);
  const __m128 ar = _mm_add_ps(_mm_mul_ps(now, gr), _mm_mul_ps(before, _mm_load_ps(&gainRe_[k])));
  const __m128 ai = _mm_add_ps(_mm_mul_ps(now, gi), _mm_mul_ps(before, _mm_load_ps(&gainIm_[k])));
  _mm_store_ps(&gainRe_[k], ar);
  _mm_store_ps(&gainIm_[k], ai);
  const __m128 zr = _mm_sub_ps(_mm_mul_ps(ar, yr), _mm_mul_ps(ai, yi));
  const __m128 zi = _mm_add_ps(_mm_mul_ps(ar, yi), _mm_mul_ps(ai, yr));
  // Within 128 bits, unpacklo interleaves bands k and k + 1 and unpackhi bands k + 2 and k + 3.
  _mm_storeu_ps(o, _mm_unpacklo_ps(zr, zi));
  _mm_storeu_ps(o + 4, _mm_unpackhi_ps(zr, zi));
}
#else
// Without SSE, the four bands take the scalar path one after another.
void SubbandEchoFilter::PostFilterFour(int k, float floorGain) {
  for (int lane = 0; lane < 4; ++lane) PostFilterBand(k + lane, floorGain);
}
#endif
