#include "LatticeFilter.h"

#include <cmath>
#include <cstring>

#include "LatticeRows.h"
#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define SONVEL_HAVE_SSE 1
#endif

namespace {
// Energies never fall below this, so a long silence cannot drive a rotation
// into a division by zero.
const float kMinEnergy = 1e-18f;
const float kLambdaMin = 0.995f;
const float kLambdaMax = 0.9998f;
// The echo profile moves to another band when the far end is this much
// louder there (power: 6 dB) than in the band it is taken in.
const double kProfileSwitch = 4.0;
// The near and output powers are smoothed over about 50 blocks (0.1 s); a
// filter whose output holds less than half its input's (3 dB) cancels.
const double kPowerSmoothing = 0.02;
const double kCancels = 2.0;
// The stages EchoAtStart compares: the first few, and those from 12 to 40 ms
// in (where an echo placed with headroom begins).
const int kStartStages = 3;
const int kInFrom = 6, kInTo = 20;
}  // namespace

LatticeShared& GetLatticeShared() {
  static LatticeShared shared;
  return shared;
}

LatticeFilter::LatticeFilter(int stages, int bands) {
  stages_ = stages > 0 ? stages : 512;
  bands_ = (bands >= 1 && bands <= 1024) ? bands : 8;
  stride_ = (bands_ + lattice::kGroup - 1) / lattice::kGroup * lattice::kGroup;

  LatticeShared& shared = GetLatticeShared();
  shared.lambda = static_cast<float>(std::pow(0.998, 128.0 / stages_));
  shared.sqrtLambda = std::sqrt(shared.lambda);

  bool ok = state_.Resize(static_cast<size_t>(stages_ + 1) * (stride_ / lattice::kGroup) * lattice::kRecord);
  for (AlignedArray<float>* a : {&bRe_, &bIm_, &fRe_, &fIm_, &eRe_, &eIm_, &gamma_})
    ok = a->Resize(stride_) && ok;
  valid_ = ok;
  if (!valid_) return;

  Restart();
  useVector_ = VectorPathAvailable();
  useWide_ = shared.widePath && WidePathAvailable();
  useFused_ = shared.fusedPath && FusedPathAvailable();
}

void LatticeFilter::Restart() {
  if (!valid_) return;
  const LatticeShared& shared = GetLatticeShared();
  state_.Clear();
  const float lambda = shared.lambda;
  const float e0 = shared.startEnergy;
  const float rotSine = std::sqrt(1.0f - lambda);
  for (int i = 0; i < stages_; ++i) {
    for (int k = 0; k < bands_; ++k) {
      At(lattice::kRc, i, k) = shared.sqrtLambda;
      At(lattice::kRsRe, i, k) = rotSine;
      At(lattice::kEf, i, k) = e0;
      At(lattice::kEb, i, k) = e0;
      At(lattice::kDRe, i, k) = 0.1f * rotSine;
    }
  }
  for (int k = 0; k < bands_; ++k) {
    At(lattice::kEf, stages_, k) = e0;
    At(lattice::kEb, stages_, k) = e0;
  }
  flatness_ = 0.1f;
  peakMovement_ = 0.0;
  lastPeak_ = 0;
  delayEstimate_ = -1;
  nearPower_ = outPower_ = 0.0;
}

void LatticeFilter::SaveState(State* to) const {
  if (!valid_ || !to) return;
  to->fields.assign(state_.Data(), state_.Data() + state_.Size());
  to->stages = stages_;
  to->bands = bands_;
  to->flatness = flatness_;
  to->nearPower = nearPower_;
  to->outPower = outPower_;
  to->peakMovement = peakMovement_;
  to->lastPeak = lastPeak_;
  to->delayEstimate = delayEstimate_;
}

bool LatticeFilter::LoadState(const State& from) {
  if (!valid_ || from.stages != stages_ || from.bands != bands_ || from.fields.size() != state_.Size()) return false;
  std::memcpy(state_.Data(), from.fields.data(), state_.Size() * sizeof(float));
  flatness_ = from.flatness;
  nearPower_ = from.nearPower;
  outPower_ = from.outPower;
  peakMovement_ = from.peakMovement;
  lastPeak_ = from.lastPeak;
  delayEstimate_ = from.delayEstimate;
  return true;
}

// The joint process is linear in the near input: a near value changed by d
// would have changed the error at stage i by d times the product of the
// stages' cosines before it, and stage i's cross term by the conjugate of
// its sine times that. The change that brings the final error to zero is
// added now, eight bands (a group of the state) at a time.
void LatticeFilter::HoldEchoPath() {
  if (!valid_) return;
  using namespace lattice;
  for (int group = 0; group * kGroup < bands_; ++group) {
    float dRe[kGroup], dIm[kGroup], g[kGroup];
    for (int lane = 0; lane < kGroup; ++lane) {
      const int k = group * kGroup + lane;
      const bool held = k < bands_ && gamma_[k] > 0.0f;
      dRe[lane] = held ? -eRe_[k] / gamma_[k] : 0.0f;
      dIm[lane] = held ? -eIm_[k] / gamma_[k] : 0.0f;
      g[lane] = 1.0f;
    }
    float* record = &At(0, 0, group * kGroup);
    for (int i = 0; i < stages_; ++i, record += kRecord) {
      float* sjRe = record + kSjRe * kGroup;
      float* sjIm = record + kSjIm * kGroup;
      const float* sRe = record + kRsRe * kGroup;
      const float* sIm = record + kRsIm * kGroup;
      const float* c = record + kRc * kGroup;
      for (int lane = 0; lane < kGroup; ++lane) {
        const float re = g[lane] * dRe[lane], im = g[lane] * dIm[lane];
        sjRe[lane] += sRe[lane] * re + sIm[lane] * im;
        sjIm[lane] += sRe[lane] * im - sIm[lane] * re;
        g[lane] *= c[lane];
      }
    }
  }
}

bool LatticeFilter::VectorPathAvailable() const {
#ifdef SONVEL_HAVE_SSE
  return bands_ >= 4 && bands_ % 4 == 0;
#else
  return false;
#endif
}

bool LatticeFilter::WidePathAvailable() const {
  return VectorPathAvailable() && bands_ >= 8 && LatticeWidePassSupported();
}

bool LatticeFilter::FusedPathAvailable() const { return WidePathAvailable() && LatticeFusedPassSupported(); }

int LatticeFilter::Process(const Complex* far, const Complex* near, Complex* out, int bands) {
  if (!valid_ || bands != bands_ || !far || !near || !out) return 0;
  int k = 0;
#ifdef SONVEL_HAVE_SSE
  // The values' parts into rows, four bands at a time.
  if (useVector_)
    for (; k + 4 <= bands_; k += 4) {
      const float* x = reinterpret_cast<const float*>(far + k);
      const float* y = reinterpret_cast<const float*>(near + k);
      const __m128 x0 = _mm_loadu_ps(x), x1 = _mm_loadu_ps(x + 4);
      const __m128 y0 = _mm_loadu_ps(y), y1 = _mm_loadu_ps(y + 4);
      const __m128 re = _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(2, 0, 2, 0)), im = _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 1, 3, 1));
      _mm_store_ps(&gamma_[k], _mm_set1_ps(1.0f));
      _mm_store_ps(&bRe_[k], re);
      _mm_store_ps(&fRe_[k], re);
      _mm_store_ps(&bIm_[k], im);
      _mm_store_ps(&fIm_[k], im);
      _mm_store_ps(&eRe_[k], _mm_shuffle_ps(y0, y1, _MM_SHUFFLE(2, 0, 2, 0)));
      _mm_store_ps(&eIm_[k], _mm_shuffle_ps(y0, y1, _MM_SHUFFLE(3, 1, 3, 1)));
    }
#endif
  for (; k < bands_; ++k) {
    gamma_[k] = 1.0f;
    bRe_[k] = fRe_[k] = far[k].real();
    bIm_[k] = fIm_[k] = far[k].imag();
    eRe_[k] = near[k].real();
    eIm_[k] = near[k].imag();
  }
  if (useVector_)
    RunStagesVector();
  else
    RunStagesScalar();
  double nearPower = 0.0, outPower = 0.0;
  for (int k = 0; k < bands_; ++k) {
    out[k] = Complex(eRe_[k] / gamma_[k], eIm_[k] / gamma_[k]);
    nearPower += std::norm(near[k]);
    outPower += std::norm(out[k]);
  }
  nearPower_ += kPowerSmoothing * (nearPower - nearPower_);
  outPower_ += kPowerSmoothing * (outPower - outPower_);

  if (adapting_) Adapt();

  return bands_;
}

namespace {
// The cell: z is first scaled by sqrt(lambda); then x' = c x - s z and
// z' = c z + conj(s) x, both from the old values.
inline void Cell(float c, float sRe, float sIm, float sl, float& xRe, float& xIm, float& zRe, float& zIm) {
  const float zr = sl * zRe, zi = sl * zIm;
  const float nxRe = c * xRe - (sRe * zr - sIm * zi);
  const float nxIm = c * xIm - (sRe * zi + sIm * zr);
  zRe = c * zr + (sRe * xRe + sIm * xIm);
  zIm = c * zi + (sRe * xIm - sIm * xRe);
  xRe = nxRe;
  xIm = nxIm;
}

// The rotation that an error x makes against an energy e: e becomes r (as
// the vector paths have it, LatticeKernel.h).
inline void Rotation(float xRe, float xIm, float sl, float& e, float& c, float& sRe, float& sIm) {
  const float kept = sl * e;
  const float r2 = kept * kept + (xRe * xRe + xIm * xIm);
  const float safe = r2 > kMinEnergy * kMinEnergy ? r2 : kMinEnergy * kMinEnergy;
  const float inv = 1.0f / std::sqrt(safe);
  c = kept * inv;
  sRe = xRe * inv;
  sIm = xIm * inv;
  e = safe * inv;
}
}  // namespace

void LatticeFilter::RunStagesScalar() {
  const LatticeShared& shared = GetLatticeShared();
  const float sl = shared.sqrtLambda;
  using namespace lattice;
  for (int i = 0; i < stages_; ++i) {
    for (int k = 0; k < bands_; ++k) {
      float* f = &At(0, i, k);  // field n at f[n * kGroup]
      float cb, sbRe, sbIm, cf, sfRe, sfIm;
      Rotation(bRe_[k], bIm_[k], sl, f[kEb * kGroup], cb, sbRe, sbIm);
      Rotation(fRe_[k], fIm_[k], sl, f[kEf * kGroup], cf, sfRe, sfIm);
      Cell(f[kRc * kGroup], f[kRsRe * kGroup], f[kRsIm * kGroup], sl, fRe_[k], fIm_[k], f[kSfRe * kGroup],
           f[kSfIm * kGroup]);
      Cell(cf, sfRe, sfIm, sl, f[kDRe * kGroup], f[kDIm * kGroup], f[kSbRe * kGroup], f[kSbIm * kGroup]);
      Cell(cb, sbRe, sbIm, sl, eRe_[k], eIm_[k], f[kSjRe * kGroup], f[kSjIm * kGroup]);
      gamma_[k] *= cb;
      f[kRc * kGroup] = cb;
      f[kRsRe * kGroup] = sbRe;
      f[kRsIm * kGroup] = sbIm;
      const float nbRe = f[kDRe * kGroup], nbIm = f[kDIm * kGroup];
      f[kDRe * kGroup] = bRe_[k];
      f[kDIm * kGroup] = bIm_[k];
      bRe_[k] = nbRe;
      bIm_[k] = nbIm;
    }
  }
}

#ifdef SONVEL_HAVE_SSE
namespace {
struct SseOps {
  using V = __m128;
  static const int kWidth = 4;
  static V Load(const float* p) { return _mm_load_ps(p); }
  static void Store(float* p, V v) { _mm_store_ps(p, v); }
  static V Set1(float x) { return _mm_set1_ps(x); }
  static V Add(V a, V b) { return _mm_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
  static V Max(V a, V b) { return _mm_max_ps(a, b); }
  static V Rsqrt(V a) { return _mm_rsqrt_ps(a); }
};
}  // namespace

#include "LatticeKernel.h"

// Bands in whole groups of eight go to an eight-wide pass where it runs;
// the rest (and everything elsewhere) four at a time.
void LatticeFilter::RunStagesVector() {
  const LatticeShared& shared = GetLatticeShared();
  const LatticeRows rows = {state_.Data(), bRe_.Data(), bIm_.Data(), fRe_.Data(), fIm_.Data(),
                            eRe_.Data(),   eIm_.Data(), gamma_.Data(), stages_};
  int done = 0;
  const int wide = bands_ - bands_ % 8;
  if (useWide_ && wide > 0) {
    if (useFused_ ? RunLatticeFusedPass(rows, wide, shared.sqrtLambda, kMinEnergy)
                  : RunLatticeWidePass(rows, wide, shared.sqrtLambda, kMinEnergy))
      done = wide;
  }
  LatticeKernel<UnfusedOps<SseOps>>::Run(rows, done, bands_, shared.sqrtLambda, kMinEnergy);
}
#else
void LatticeFilter::RunStagesVector() { RunStagesScalar(); }
#endif

void LatticeFilter::Adapt() {
  LatticeShared& shared = GetLatticeShared();
  if (bands_ < 2) return;
  if (shared.blockCounter % 2 == 0) {
    // Echo profile over the stages, taken in band 1 unless the far end is
    // much louder in another band (its power is the backward energy of
    // stage 0). In a band where the far end has little sound the profile
    // stays flat: lambda then stays at its longest and the near spectrum
    // passes unchanged, so the echo of a far end without low voice was
    // never cancelled.
    int loudest = profileBand_;
    for (int k = 1; k < bands_; ++k)
      if (At(lattice::kEb, 0, k) > At(lattice::kEb, 0, loudest)) loudest = k;
    const double now = At(lattice::kEb, 0, profileBand_), there = At(lattice::kEb, 0, loudest);
    if (there * there > kProfileSwitch * now * now) profileBand_ = loudest;
    const int band = profileBand_;
    double sum = 0.0, largest = -1.0;
    int peak = 0;
    for (int i = 0; i < stages_; ++i) {
      const double re = At(lattice::kSjRe, i, band), im = At(lattice::kSjIm, i, band);
      const double eb = At(lattice::kEb, i, band);
      const double m = (re * re + im * im) / (eb * eb);
      sum += m;
      if (m > largest) {
        largest = m;
        peak = i;
      }
    }
    const double mean = sum / stages_;
    if (largest > 0.0) flatness_ = static_cast<float>(0.2 * (mean / largest) + 0.8 * flatness_);
    peakMovement_ = 0.95 * peakMovement_ + 0.05 * std::abs(peak - lastPeak_);

    float lambda = shared.lambda;
    if (flatness_ > 0.1f) lambda += 5e-6f;
    if (flatness_ < 0.06f) lambda -= 5e-6f;
    if (lambda < kLambdaMin) lambda = kLambdaMin;
    if (lambda > kLambdaMax) lambda = kLambdaMax;
    if (lambda != shared.lambda) {
      shared.lambda = lambda;
      shared.sqrtLambda = std::sqrt(lambda);
    }

    const bool stable = peak == lastPeak_;
    if ((shared.lambda == kLambdaMin && stable && peakMovement_ < 1e-10) ||
        (stable && peak == 0 && peakMovement_ < 1e-40))
      delayEstimate_ = peak;
    else
      delayEstimate_ = -1;
    lastPeak_ = peak;
  }
  ++shared.blockCounter;
}

void LatticeFilter::ShortenMemory() {
  LatticeShared& shared = GetLatticeShared();
  shared.lambda = kLambdaMin;
  shared.sqrtLambda = std::sqrt(kLambdaMin);
  // The peak the old path left stays put while the lattice forgets it: at
  // the shortest memory it would count as an estimate at once, and the
  // delay control would move the reference after an echo that is gone.
  // Now it must first stay still for about two seconds.
  peakMovement_ = 1.0;
  delayEstimate_ = -1;
}

float LatticeFilter::Memory() { return GetLatticeShared().lambda; }

void LatticeFilter::LengthenMemory(float lambda) {
  LatticeShared& shared = GetLatticeShared();
  if (!(lambda > shared.lambda)) return;
  shared.lambda = lambda > kLambdaMax ? kLambdaMax : lambda;
  shared.sqrtLambda = std::sqrt(shared.lambda);
}

bool LatticeFilter::PassesNear() const {
  return GetLatticeShared().lambda == kLambdaMax && flatness_ > 0.17f && !(outPower_ * kCancels < nearPower_);
}

double LatticeFilter::EchoAtStart() const {
  if (!valid_ || stages_ <= kInTo) return 0.0;
  double start = 0.0, in = 0.0;
  for (int k = 1; k < bands_; ++k)
    for (int i = 0; i <= kInTo; ++i) {
      const double re = At(lattice::kSjRe, i, k), im = At(lattice::kSjIm, i, k);
      const double power = re * re + im * im;
      if (i < kStartStages)
        start += power;
      else if (i >= kInFrom)
        in += power;
    }
  start /= kStartStages;
  in /= kInTo - kInFrom + 1;
  return in > 0.0 ? start / in : 0.0;
}

int LatticeFilter::DelayEstimate(int* stages) const {
  if (stages) *stages = stages_;
  return delayEstimate_;
}
