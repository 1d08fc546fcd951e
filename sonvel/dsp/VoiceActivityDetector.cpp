#include "VoiceActivityDetector.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SONVEL_HAVE_SSE2 1
#endif

#include "WideVectors.h"

using namespace amrwbvad;

namespace {
// The standard's logarithm scale: 1024 x (31 - log2 x), x at least 1.
double ILog2(double x) {
  if (x < 1.0) x = 1.0;
  return 1024.0 * (31.0 - std::log2(x));
}

// Fifth-order half-band low/high-pass pair (with decimation), in place.
void Filter5(double& in0, double& in1, double* data) {
  const double t0 = in0 - kCoeff5First * data[0];
  const double t1 = data[0] + kCoeff5First * t0;
  data[0] = t0;
  const double u0 = in1 - kCoeff5Second * data[1];
  const double t2 = data[1] + kCoeff5Second * u0;
  data[1] = u0;
  in0 = (t1 + t2) * 0.5;
  in1 = (t1 - t2) * 0.5;
}

// Third-order half-band low/high-pass pair, in place.
void Filter3(double& in0, double& in1, double& data) {
  const double t1 = in1 - kCoeff3 * data;
  const double t2 = data + kCoeff3 * t1;
  data = t1;
  in1 = (in0 - t2) * 0.5;
  in0 = (in0 + t2) * 0.5;
}
}  // namespace

VoiceActivityDetector::VoiceActivityDetector() { Reset(); }

void VoiceActivityDetector::Reset() {
  std::fill(std::begin(decimMemory_), std::end(decimMemory_), 0.0);
  hpX1_ = hpX2_ = hpY1_ = hpY2_ = 0.0;
  preemphMemory_ = 0.0;
  for (int i = 0; i < kBands; ++i) {
    background_[i] = kNoiseInit;
    oldLevel_[i] = kNoiseInit;
    averageLevel_[i] = kNoiseInit;
    subLevel_[i] = 0.0;
  }
  for (auto& f : filter5_) f[0] = f[1] = 0.0;
  std::fill(std::begin(filter3_), std::end(filter3_), 0.0);
  burstCount_ = hangCount_ = statCount_ = 0;
  vadRegister_ = 0;
  toneFlags_ = 0;
  spEstCount_ = spMaxCount_ = 0;
  spMax_ = 0.0;
  speechLevel_ = kNomLevel;
  prevPower_ = 0.0;
}

namespace {
// The decimation filter by tap and then phase, scaled from Q14 (by a power
// of two, so every product is the same as dividing the sum afterwards).
struct DecimTable {
  alignas(16) double byTap[kDecimTaps][4];
  DecimTable() {
    for (int t = 0; t < kDecimTaps; ++t)
      for (int p = 0; p < 4; ++p) byTap[t][p] = kDecimFilterQ14[p][t] / 16384.0;
  }
};
const DecimTable kDecim;

// The four outputs of one place, each summed in the order of its taps.
inline void DecimateFour(const double* x, double* out) {
#ifdef SONVEL_HAVE_SSE2
  __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
  for (int t = 0; t < kDecimTaps; ++t) {
    low = _mm_add_pd(low, _mm_mul_pd(_mm_loadu_pd(x + t), _mm_load_pd(&kDecim.byTap[t][0])));
    high = _mm_add_pd(high, _mm_mul_pd(_mm_loadu_pd(x + t + 2), _mm_load_pd(&kDecim.byTap[t][2])));
  }
  _mm_storeu_pd(out, low);
  _mm_storeu_pd(out + 2, high);
#else
  double sum[4] = {0.0, 0.0, 0.0, 0.0};
  for (int t = 0; t < kDecimTaps; ++t)
    for (int p = 0; p < 4; ++p) sum[p] += x[t + p] * kDecim.byTap[t][p];
  for (int p = 0; p < 4; ++p) out[p] = sum[p];
#endif
}
}  // namespace

// The same four at once where the processor has AVX: the same products and
// sums per output, so the same results, in half the operations.
#ifdef SONVEL_HAVE_WIDE_VECTORS
#include <immintrin.h>
namespace {
// Four places (sixteen outputs) go along side by side: each sum waits on
// its own additions only.
SONVEL_WIDE_TARGET void DecimateWide(const double* sig, double* out) {
  static_assert(kFrame % 16 == 0, "whole runs of four places");
  for (int j = 0, i = 0; j < kFrame; j += 16, i += 20) {
    const double* x = sig + i - kDecimHalf + 1;
    __m256d sum[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
    for (int t = 0; t < kDecimTaps; ++t) {
      const __m256d taps = _mm256_loadu_pd(&kDecim.byTap[t][0]);
      for (int p = 0; p < 4; ++p) sum[p] = _mm256_add_pd(sum[p], _mm256_mul_pd(_mm256_loadu_pd(x + 5 * p + t), taps));
    }
    for (int p = 0; p < 4; ++p) _mm256_storeu_pd(out + j + 4 * p, sum[p]);
  }
  _mm256_zeroupper();
}
}  // namespace
#endif

// 320 samples at 16 kHz -> 256 pre-emphasised samples at 12.8 kHz. Every
// four outputs take the four phases of the filter, starting on four
// neighbouring input samples, so they go together (a loop that vectorises),
// each summed in the order of its taps.
void VoiceActivityDetector::FrontEnd(const int16_t* samples, double* out) {
  const int half = kDecimHalf;
  double signal[320 + 2 * kDecimHalf];
  std::copy(std::begin(decimMemory_), std::end(decimMemory_), signal);
  for (int i = 0; i < 320; ++i) signal[2 * half + i] = samples[i];
  const double* sig = signal + half;
#ifdef SONVEL_HAVE_WIDE_VECTORS
  if (WideVectorsSupported())
    DecimateWide(sig, out);
  else
#endif
    for (int j = 0, i = 0; j < kFrame; j += 4, i += 5) DecimateFour(sig + i - half + 1, out + j);
  std::copy(signal + 320, signal + 320 + 2 * half, decimMemory_);

  // The filters' states in locals: stores to out could reach the members
  // for all the compiler knows, which would make every sample wait for its
  // state to go through memory.
  double x1 = hpX1_, x2 = hpX2_, y1 = hpY1_, y2 = hpY2_;
  for (int n = 0; n < kFrame; ++n) {
    const double x0 = out[n];
    const double y = kHp50B[0] * x0 + kHp50B[1] * x1 + kHp50B[2] * x2 + kHp50A1 * y1 + kHp50A2 * y2;
    x2 = x1;
    x1 = x0;
    y2 = y1;
    y1 = y;
    out[n] = y;
  }
  hpX1_ = x1, hpX2_ = x2, hpY1_ = y1, hpY2_ = y2;
  double previous = preemphMemory_;
  for (int n = 0; n < kFrame; ++n) {
    const double x = out[n];
    out[n] = x - kPreemphasis * previous;
    previous = x;
  }
  preemphMemory_ = previous;
}

void VoiceActivityDetector::FilterBank(const double* in, double* level) {
  double b[kFrame];
  for (int i = 0; i < kFrame; ++i) b[i] = in[i] * 0.5;  // the reference's headroom shift
  // Five levels of splitting, 32 samples at a time through all of them:
  // each filter still takes its samples in their order, and the levels'
  // chains of dependent steps go along side by side instead of one level
  // after the other.
  for (int g = 0; g < 8; ++g) {
    for (int i = 16 * g; i < 16 * g + 16; ++i) Filter5(b[2 * i], b[2 * i + 1], filter5_[0]);
    for (int i = 8 * g; i < 8 * g + 8; ++i) {
      Filter5(b[4 * i], b[4 * i + 2], filter5_[1]);
      Filter5(b[4 * i + 1], b[4 * i + 3], filter5_[2]);
    }
    for (int i = 4 * g; i < 4 * g + 4; ++i) {
      Filter5(b[8 * i], b[8 * i + 4], filter5_[3]);
      Filter5(b[8 * i + 2], b[8 * i + 6], filter5_[4]);
      Filter3(b[8 * i + 3], b[8 * i + 7], filter3_[0]);
    }
    for (int i = 2 * g; i < 2 * g + 2; ++i) {
      Filter3(b[16 * i], b[16 * i + 8], filter3_[1]);
      Filter3(b[16 * i + 4], b[16 * i + 12], filter3_[2]);
      Filter3(b[16 * i + 6], b[16 * i + 14], filter3_[3]);
    }
    Filter3(b[32 * g], b[32 * g + 16], filter3_[4]);
    Filter3(b[32 * g + 8], b[32 * g + 24], filter3_[5]);
  }
  // Band level: sum of 2|x| over the band's samples; the last count2 - count1
  // samples are also kept to be counted again with the next frame.
  for (int band = 0; band < kBands; ++band) {
    const BandLayout& lay = kBandLayout[band];
    double tail = 0.0;
    for (int i = lay.count1; i < lay.count2; ++i) tail += 2.0 * std::fabs(b[lay.step * i + lay.start]);
    double total = tail + subLevel_[band] / lay.scale;
    subLevel_[band] = tail * lay.scale;
    for (int i = 0; i < lay.count1; ++i) total += 2.0 * std::fabs(b[lay.step * i + lay.start]);
    level[band] = total * lay.scale;
  }
}

void VoiceActivityDetector::UpdateStationarity(const double* level) {
  if ((toneFlags_ & 0x7c00) == 0x7c00) {
    statCount_ = kStatCount;
  } else if ((vadRegister_ & 0x7f80) == 0) {
    statCount_ = kStatCount;
  } else {
    double ratio = 0.0;
    for (int i = 0; i < kBands; ++i) {
      double num = std::max(level[i], averageLevel_[i]);
      double den = std::min(level[i], averageLevel_[i]);
      num = std::max(num, kStatThrLevel);
      den = std::max(den, kStatThrLevel);
      ratio += num / den * 64.0;
    }
    if (ratio > kStatThr)
      statCount_ = kStatCount;
    else if ((vadRegister_ & 0x4000) != 0 && statCount_ != 0)
      --statCount_;
  }
  double alpha = kAlpha4;
  if (statCount_ == kStatCount)
    alpha = 1.0;
  else if ((vadRegister_ & 0x4000) == 0)
    alpha = kAlpha5;
  for (int i = 0; i < kBands; ++i) averageLevel_[i] += alpha * (level[i] - averageLevel_[i]);
}

void VoiceActivityDetector::UpdateNoise(const double* level) {
  UpdateStationarity(level);
  double up = kAlphaUp1, down = kAlphaDown1, add = 2.0;
  if ((vadRegister_ & 0x7800) != 0) {
    if (statCount_ == 0) {
      up = kAlphaUp2;
      down = kAlphaDown2;
    } else {
      up = 0.0;
      down = kAlpha3;
      add = 0.0;
    }
  }
  // The estimate follows the levels of the previous frame.
  for (int i = 0; i < kBands; ++i) {
    const double diff = oldLevel_[i] - background_[i];
    if (diff < 0.0)
      background_[i] = std::max(kNoiseMin, background_[i] + down * diff - 2.0);
    else
      background_[i] = std::min(kNoiseMax, background_[i] + up * diff + add);
    oldLevel_[i] = level[i];
  }
}

int VoiceActivityDetector::Hangover(bool lowPower, int hangLength, int burstLength) {
  if (lowPower) {
    burstCount_ = 0;
    hangCount_ = 0;
    return 0;
  }
  if ((vadRegister_ & 0x4000) != 0) {
    ++burstCount_;
    if (burstCount_ >= burstLength) hangCount_ = hangLength;
    return 1;
  }
  burstCount_ = 0;
  if (hangCount_ > 0) {
    --hangCount_;
    return 1;
  }
  return 0;
}

int VoiceActivityDetector::Decide(const double* level, double powerSum) {
  // Sum of squared band signal-to-noise ratios (each at most 128, as in the reference).
  double snrSum = 0.0;
  for (int i = 0; i < kBands; ++i) {
    const double r = std::min(128.0, level[i] / background_[i]);
    snrSum += r * r;
  }
  double noiseLevel = 0.0;
  for (int i = 1; i < kBands; ++i) noiseLevel += background_[i];  // lowest band ignored
  noiseLevel /= 16.0;

  const double floorLevel = noiseLevel * kMinSpeechSnr;
  if (speechLevel_ < floorLevel) speechLevel_ = floorLevel;
  const double ilog2Noise = ILog2(noiseLevel);
  const double ilog2Speech = ILog2(speechLevel_ - floorLevel);

  const double byNoise = (kThrLow - kThrHigh) / (kNoP2 - kNoP1) * (ilog2Noise - kNoP1) + kThrHigh;
  double bySpeech = kSpChMin + (kSpChMax - kSpChMin) / (kSpP2 - kSpP1) * (ilog2Speech - kSpP1);
  bySpeech = std::min(kSpChMax, std::max(kSpChMin, bySpeech));
  const double threshold = std::max(kThrMin, byNoise + bySpeech);

  vadRegister_ >>= 1;
  if (snrSum > threshold * kBands) vadRegister_ |= 0x4000;
  const bool lowPower = powerSum < kVadPowLow;

  UpdateNoise(level);

  int hangLength = static_cast<int>(std::floor((kHangLow - kHangHigh) / (kHangP2 - kHangP1) * (threshold - kHangP1))) +
                   kHangHigh;
  hangLength = std::max(hangLength, kHangLow);
  const int burstLength =
      static_cast<int>(std::floor((kBurstLow - kBurstHigh) / (kBurstP2 - kBurstP1) * (threshold - kBurstP1))) +
      kBurstHigh;
  return Hangover(lowPower, hangLength, burstLength);
}

void VoiceActivityDetector::EstimateSpeech(double inLevel) {
  if (spEstCount_ - spMaxCount_ > kSpEstCount - kSpActivityCount) {
    spEstCount_ = 0;
    spMax_ = 0.0;
    spMaxCount_ = 0;
  }
  ++spEstCount_;
  if (((vadRegister_ & 0x4000) != 0 || inLevel > speechLevel_) && inLevel > kMinSpeechLevel1) {
    spMax_ = std::max(spMax_, inLevel);
    ++spMaxCount_;
    if (spMaxCount_ >= kSpActivityCount) {
      const double average = spMax_ * 0.5;
      const double alpha = average > speechLevel_ ? kAlphaSpUp : kAlphaSpDown;
      if (average > kMinSpeechLevel2) speechLevel_ += alpha * (average - speechLevel_);
      spMax_ = 0.0;
      spMaxCount_ = 0;
      spEstCount_ = 0;
    }
  }
}

int VoiceActivityDetector::Detect(const int16_t* samples, int count) {
  if (!samples || count != 320) return -1;
  double speech[kFrame];
  FrontEnd(samples, speech);

  double power = 0.0;
  for (int i = 0; i < kFrame; ++i) power += 2.0 * speech[i] * speech[i];
  const double powerSum = power + prevPower_;
  prevPower_ = power;
  if (powerSum < kPowToneThr) toneFlags_ &= 0x1fff;

  double level[kBands];
  FilterBank(speech, level);
  const int decision = Decide(level, powerSum);

  double inLevel = 0.0;
  for (int i = 1; i < kBands; ++i) inLevel += level[i];
  EstimateSpeech(inLevel / 16.0);
  return decision;
}
