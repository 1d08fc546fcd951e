#include "RefitSuppressor.h"

#include <algorithm>
#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define SONVEL_HAVE_SSE 1
#endif

#include "HighPassFilter.h"

namespace {
// The coupling of a band is learnt over segments the filter takes this
// share of its power out of (20 dB), and follows about the last half
// second of them; it is known after half a second.
const float kBandWell = 100.0f;
const float kLearnRate = 0.05f;
const int kLearntSegments = 25;
// The echo estimate is taken this much larger (+3 dB): the far end's power
// of one stretch and the echo's differ from their averages.
const float kMargin = 2.0f;
// No band goes below this gain (-30 dB).
const float kFloor = 0.03f;
// A filter whose output has held this much more power than its input over
// the last few blocks (in the bands known), while at least a tenth of the
// estimated echo, subtracts an echo that is not there: the echo moved (or
// stopped, in the gap of a break). Something is taken out for this many
// blocks after. Not while the input holds more than the echo the far end's
// last 100 ms give: a near talker over the echo (a filter that follows
// him, as the lattice does for a while, leaves more than it gets too).
const double kOnsetRatio = 1.6;
const double kOnsetShare = 0.1;
const double kOnsetSmoothing = 0.3;
const int kOnsetBlocks = 50;
// The output's band power is smoothed over a couple of blocks; a gain falls
// at once and rises back over a few.
const float kOutSmoothing = 0.5f;
const float kGainRise = 0.3f;
const float kUnity = 0.999f;
}  // namespace

void RefitSuppressor::Reset(int bands, int frameSamples) {
  bands_ = bands > 0 ? bands : 0;
  hold_ = false;
  segmentFar_.assign(bands_, 0.0f);
  farRing_.assign(static_cast<size_t>(bands_) * kSegments, 0.0f);
  farMost_.assign(bands_, 0.0f);
  farRecent_.assign(bands_, 0.0f);
  segmentEcho_.assign(bands_, 0.0f);
  segmentIn_.assign(bands_, 0.0f);
  segmentOut_.assign(bands_, 0.0f);
  segmentBlocks_ = ringAt_ = 0;
  stale_ = false;
  echoLearnt_.assign(bands_, 0.0f);
  farLearnt_.assign(bands_, 0.0f);
  learnt_.assign(bands_, 0);
  known_ = 0;
  estimate_.assign(bands_, 0.0f);
  expected_ = expectedNow_ = 0.0;
  outPower_.assign(bands_, 0.0f);
  gain_.assign(bands_, 1.0f);
  removing_ = false;
  inPower_ = cancelledPower_ = 0.0;
  onsetBlocks_ = 0;
  onsetSeen_ = false;
  removed_.assign(frameSamples > 0 ? frameSamples : 0, 0.0f);
  removedAt_ = 0;
  anyRemoved_ = false;
}

void RefitSuppressor::BeginFrame(bool hold) {
  hold_ = hold;
  onsetSeen_ = false;
  if (anyRemoved_) std::fill(removed_.begin(), removed_.end(), 0.0f);
  removedAt_ = 0;
  anyRemoved_ = false;
}

void RefitSuppressor::Observe(const ComplexF* far, const ComplexF* near, const ComplexF* cancelled, int bands) {
  if (bands != bands_ || bands_ == 0) return;
  float* inBand = segmentIn_.data();
  float* outBand = segmentOut_.data();
  int k = 0;
#ifdef SONVEL_HAVE_SSE
  // Four bands at a time, with the same operations per band as below.
  for (; k + 4 <= bands_; k += 4) {
    auto parts = [](const ComplexF* v, __m128& re, __m128& im) {
      const float* f = reinterpret_cast<const float*>(v);
      const __m128 lo = _mm_loadu_ps(f), hi = _mm_loadu_ps(f + 4);
      re = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
      im = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    };
    auto norm = [](__m128 re, __m128 im) { return _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im)); };
    auto add = [](float* to, __m128 v) { _mm_storeu_ps(to, _mm_add_ps(_mm_loadu_ps(to), v)); };
    __m128 fr, fi, xr, xi, yr, yi;
    parts(far + k, fr, fi);
    parts(near + k, xr, xi);
    parts(cancelled + k, yr, yi);
    add(&segmentFar_[k], norm(fr, fi));
    add(inBand + k, norm(xr, xi));
    add(outBand + k, norm(yr, yi));
    add(&segmentEcho_[k], norm(_mm_sub_ps(xr, yr), _mm_sub_ps(xi, yi)));
  }
#endif
  for (; k < bands_; ++k) {
    segmentFar_[k] += std::norm(far[k]);
    segmentIn_[k] += std::norm(near[k]);
    segmentOut_[k] += std::norm(cancelled[k]);
    segmentEcho_[k] += std::norm(near[k] - cancelled[k]);
  }
  double in = 0.0, out = 0.0;
  if (known_ > 0)
    for (k = 0; k < bands_; ++k)
      if (learnt_[k] >= kLearntSegments) {
        in += std::norm(near[k]);
        out += std::norm(cancelled[k]);
      }
  inPower_ += kOnsetSmoothing * (in - inPower_);
  cancelledPower_ += kOnsetSmoothing * (out - cancelledPower_);
  bool onset = Known() && cancelledPower_ > kOnsetRatio * inPower_;
  if (onset) {
    Refresh();
    onset = cancelledPower_ > kOnsetShare * expected_ && inPower_ < expectedNow_;
  }
  if (onset) {
    onsetBlocks_ = kOnsetBlocks;
    onsetSeen_ = true;
  } else if (onsetBlocks_ > 0) {
    --onsetBlocks_;
  }
  if (++segmentBlocks_ == kSegmentBlocks) EndSegment();
}

void RefitSuppressor::EndSegment() {
  float* slot = &farRing_[static_cast<size_t>(ringAt_) * bands_];
  for (int k = 0; k < bands_; ++k) slot[k] = segmentFar_[k] / segmentBlocks_;
  ringAt_ = (ringAt_ + 1) % kSegments;
  for (int k = 0; k < bands_; ++k) {
    if (!(segmentIn_[k] > kBandWell * segmentOut_[k])) continue;
    echoLearnt_[k] += kLearnRate * (segmentEcho_[k] / segmentBlocks_ - echoLearnt_[k]);
    farLearnt_[k] += kLearnRate * (segmentFar_[k] / segmentBlocks_ - farLearnt_[k]);
    if (learnt_[k] < kLearntSegments && ++learnt_[k] == kLearntSegments) ++known_;
  }
  stale_ = true;
  std::fill(segmentFar_.begin(), segmentFar_.end(), 0.0f);
  std::fill(segmentEcho_.begin(), segmentEcho_.end(), 0.0f);
  std::fill(segmentIn_.begin(), segmentIn_.end(), 0.0f);
  std::fill(segmentOut_.begin(), segmentOut_.end(), 0.0f);
  segmentBlocks_ = 0;
}

void RefitSuppressor::Refresh() {
  if (!stale_) return;
  stale_ = false;
  std::fill(farMost_.begin(), farMost_.end(), 0.0f);
  std::fill(farRecent_.begin(), farRecent_.end(), 0.0f);
  for (int s = 0; s < kSegments; ++s) {
    const float* power = &farRing_[static_cast<size_t>(s) * bands_];
    // The newest segment is the one before ringAt_.
    const bool recent = (ringAt_ + kSegments - 1 - s) % kSegments < kRecentSegments;
    for (int k = 0; k < bands_; ++k) {
      farMost_[k] = std::max(farMost_[k], power[k]);
      if (recent) farRecent_[k] = std::max(farRecent_[k], power[k]);
    }
  }
  expected_ = expectedNow_ = 0.0;
  for (int k = 0; k < bands_; ++k) {
    const bool known = learnt_[k] >= kLearntSegments && farLearnt_[k] > 0.0f;
    const float coupling = known ? echoLearnt_[k] / farLearnt_[k] : 0.0f;
    estimate_[k] = coupling * farMost_[k];
    expected_ += estimate_[k];
    expectedNow_ += coupling * farRecent_[k];
  }
}

bool RefitSuppressor::Removal(const ComplexF* out, ComplexF* removed, int bands) {
  if (bands != bands_ || bands_ == 0) return false;
  const bool active = Active() && Known();
  // Nothing to take out, nor gains to bring back: the output stays as it is.
  if (!active && !removing_) return false;
  if (active) Refresh();
  bool any = false;
  for (int k = 0; k < bands_; ++k) {
    const float power = std::norm(out[k]);
    outPower_[k] = removing_ ? outPower_[k] + kOutSmoothing * (power - outPower_[k]) : power;
    float& g = gain_[k];
    if (active) {
      const float echo = kMargin * estimate_[k];
      const float wanted = outPower_[k] > echo ? std::max(kFloor, 1.0f - echo / outPower_[k]) : kFloor;
      g = wanted < g ? wanted : g + kGainRise * (wanted - g);
    } else if (g < 1.0f) {
      g += kGainRise * (1.0f - g);
    }
    if (g >= kUnity) g = 1.0f;
    any = any || g < 1.0f;
  }
  removing_ = any;
  if (!any) return false;
  for (int k = 0; k < bands_; ++k) removed[k] = (1.0f - gain_[k]) * out[k];
  return true;
}

void RefitSuppressor::AddRemoved(const float* samples, int count) {
  if (count <= 0 || removedAt_ + count > static_cast<int>(removed_.size())) return;
  if (samples) {
    for (int i = 0; i < count; ++i) removed_[removedAt_ + i] = samples[i] * 32768.0f;
    anyRemoved_ = true;
  }
  removedAt_ += count;
}

void RefitSuppressor::Apply(int16_t* samples, int count) {
  if (!anyRemoved_) return;
  const int n = std::min(count, removedAt_);
  for (int i = 0; i < n; ++i)
    if (removed_[i] != 0.0f) samples[i] = SaturateToPcm16(static_cast<double>(samples[i]) - removed_[i]);
}
