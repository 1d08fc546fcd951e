#include "EchoCancellerCore.h"

#include <algorithm>
#include <cmath>

namespace {
// Far-end sound without an echo peak for this long (steady cancelling on
// speech goes up to about 7 s without one) means the echo now arrives before
// the delayed reference: the path got shorter than the bulk delay.
const double kNoPeakSeconds = 15.0;
// A far block below this level (about -50 dBFS) is silence or dither.
const double kFarActiveRms = 100.0;
// A reference block below this level (about -64 dBFS: dither, digital
// silence) leaves no echo worth cancelling.
const double kQuietRms = 20.0;
// A trial runs at least this long (seconds of far-end sound) before its
// filter may replace the one in use, and is given up after the longer time.
// It replaces it when it leaves at most this share of the echo power the
// one in use leaves (-3 dB), both smoothed over about half a second of
// far-end sound.
const double kTrialMinSeconds = 1.0;
const double kTrialMaxSeconds = 6.0;
const double kTrialBetter = 0.5;
const double kTrialSmoothing = 1.0 / 250.0;
// An echo peak this much (ms) beyond the headroom lies so far in that the
// room's tail may not fit in the filter.
const double kFarInMs = 10.0;
// The filter bank's transform size over the block size.
const double kBankRatio = 1.6;
}  // namespace

EchoCancellerCore::EchoCancellerCore() = default;
EchoCancellerCore::~EchoCancellerCore() = default;

void EchoCancellerCore::Release() {
  filter_.reset();
  trial_.reset();
  delayLine_.clear();
  farBlock_.clear();
  nearBlock_.clear();
  outBlock_.clear();
  blockSize_ = 0;
  state_ = 0;
}

bool EchoCancellerCore::Init(int rate, float blockMs, float tailMs) {
  Release();
  if (rate != 8000 && rate != 16000) return false;
  if (!(blockMs >= 0.5f && blockMs <= 10.0f)) return false;
  const double exact = static_cast<double>(blockMs) * rate / 1000.0;
  const int n = static_cast<int>(std::lround(exact));
  if (std::fabs(exact - n) > 1e-6 || n < 1) return false;
  if (!(tailMs >= 32.0f)) tailMs = 32.0f;  // also catches a NaN
  if (tailMs > 256.0f) tailMs = 256.0f;
  const int tail = static_cast<int>(std::lround(rate * tailMs / 1000.0));

  std::unique_ptr<SubbandEchoFilter> filter(new SubbandEchoFilter(n, kBankRatio, tail));
  if (!filter->Valid()) return false;

  int size = 1;
  const int needed = static_cast<int>(rate * std::ceil(blockMs + 40.0) / 1000.0);
  while (size < needed) size <<= 1;

  rate_ = rate;
  blockMs_ = blockMs;
  blockSize_ = n;
  tail_ = tail;
  filter_ = std::move(filter);
  delayLine_.assign(size, 0);
  mask_ = size - 1;
  writeIndex_ = 0;
  bulkDelay_ = baseDelay_;
  farHighPass_.Reset();
  nearHighPass_.Reset();
  farBlock_.assign(n, 0.0f);
  nearBlock_.assign(n, 0.0f);
  outBlock_.assign(n, 0.0f);
  lastEstimate_ = -1;
  holdPeriod_ = static_cast<int>(std::ceil(30.0 / (blockMs / 1000.0)));
  holdCountdown_ = holdPeriod_;
  noPeakBlocks_ = 0;
  noPeakLimit_ = static_cast<int>(std::ceil(kNoPeakSeconds / (blockMs / 1000.0)));
  state_ = 0;
  quietBlocks_ = trialQuietBlocks_ = 0;
  // The filter reaches back its tail and the filter bank's window (8 K).
  idleAfter_ = (tail + 8 * filter_->TransformSize()) / n;
  trialFar_.assign(n, 0.0f);
  trialOut_.assign(n, 0.0f);
  trialsTaken_ = trialsGivenUp_ = 0;
  return true;
}

std::unique_ptr<SubbandEchoFilter> EchoCancellerCore::MakeFilter() const {
  if (blockSize_ <= 0) return nullptr;
  std::unique_ptr<SubbandEchoFilter> filter(new SubbandEchoFilter(blockSize_, kBankRatio, tail_));
  if (!filter->Valid()) return nullptr;
  return filter;
}

void EchoCancellerCore::SetBaseDelay(int samples) {
  const int most = static_cast<int>(delayLine_.size()) - blockSize_;
  baseDelay_ = samples < 0 ? 0 : samples;
  if (most >= 0 && baseDelay_ > most) baseDelay_ = most;
  bulkDelay_ = baseDelay_;
  trial_.reset();
}

void EchoCancellerCore::Propose(int bulk) {
  if (bulk == bulkDelay_ || trial_ || !filter_) return;
  std::unique_ptr<SubbandEchoFilter> trial = MakeFilter();
  if (!trial) return;
  trial->Lattice().SetAdapting(false);
  trial_ = std::move(trial);
  trialBulk_ = bulk;
  trialHighPass_ = farHighPass_;
  trialQuietBlocks_ = 0;
  trialActiveBlocks_ = 0;
  inUsePower_ = trialPower_ = 0.0;
}

void EchoCancellerCore::ReadFar(int bulk, HighPassState& highPass, std::vector<float>& block, int* quiet,
                                const int16_t* nearIn) {
  const int n = blockSize_;
  const int start = writeIndex_ - bulk - n;
  double energy = 0.0;
  // The filters' states in locals: the compiler keeps them in registers,
  // where it would take each step's state through memory for the next.
  HighPassState farFilter = highPass, nearFilter = nearHighPass_;
  if (nearIn) {
    for (int i = 0; i < n; ++i) {
      const int16_t x = delayLine_[(start + i) & mask_];
      energy += static_cast<double>(x) * x;
      block[i] = static_cast<float>(farFilter.Step(x / 32768.0));
      nearBlock_[i] = static_cast<float>(nearFilter.Step(nearIn[i] / 32768.0));
    }
    nearHighPass_ = nearFilter;
  } else {
    for (int i = 0; i < n; ++i) {
      const int16_t x = delayLine_[(start + i) & mask_];
      energy += static_cast<double>(x) * x;
      block[i] = static_cast<float>(farFilter.Step(x / 32768.0));
    }
  }
  highPass = farFilter;
  if (energy < kQuietRms * kQuietRms * n) {
    if (*quiet <= idleAfter_) ++*quiet;
  } else {
    *quiet = 0;
  }
}

void EchoCancellerCore::RunTrial(bool farActive) {
  if (!trial_) return;
  ReadFar(trialBulk_, trialHighPass_, trialFar_, &trialQuietBlocks_);
  trial_->ProcessBlock(trialFar_.data(), nearBlock_.data(), trialOut_.data(), blockSize_, postFilter_,
                       Idle(trialQuietBlocks_));
  if (farActive) {
    ++trialActiveBlocks_;
    double inUse = 0.0, tried = 0.0;
    for (int i = 0; i < blockSize_; ++i) {
      inUse += static_cast<double>(outBlock_[i]) * outBlock_[i];
      tried += static_cast<double>(trialOut_[i]) * trialOut_[i];
    }
    inUsePower_ += kTrialSmoothing * (inUse - inUsePower_);
    trialPower_ += kTrialSmoothing * (tried - trialPower_);
  }
  // It is judged on far-end sound alone: one that began in a pause of the
  // far end has shown nothing until the far end has talked a while.
  const double judged = trialActiveBlocks_ * static_cast<double>(blockMs_) / 1000.0;
  if (judged >= kTrialMinSeconds && trialPower_ < kTrialBetter * inUsePower_) {
    // The new alignment cancels better: it takes over, with its own filter.
    filter_ = std::move(trial_);
    filter_->Lattice().SetAdapting(true);
    bulkDelay_ = trialBulk_;
    farHighPass_ = trialHighPass_;
    quietBlocks_ = trialQuietBlocks_;
    outBlock_.swap(trialOut_);
    ++trialsTaken_;
    lastEstimate_ = -1;
    noPeakBlocks_ = 0;
    holdCountdown_ = holdPeriod_;
  } else if (judged >= kTrialMaxSeconds) {
    trial_.reset();
    ++trialsGivenUp_;
  }
}

bool EchoCancellerCore::Process(const int16_t* far, const int16_t* nearIn, int16_t* out, int n) {
  return Run(far, nearIn, out, n, false);
}

bool EchoCancellerCore::Warm(const int16_t* far, const int16_t* nearIn, int n) {
  return Run(far, nearIn, nullptr, n, true);
}

bool EchoCancellerCore::Run(const int16_t* far, const int16_t* nearIn, int16_t* out, int n, bool warming) {
  if (!filter_ || n != blockSize_ || !far || !nearIn || (!out && !warming)) return false;
  double farEnergy = 0.0;
  for (int i = 0; i < n; ++i) {
    delayLine_[writeIndex_] = far[i];
    writeIndex_ = (writeIndex_ + 1) & mask_;
    farEnergy += static_cast<double>(far[i]) * far[i];
  }
  const bool farActive = farEnergy > kFarActiveRms * kFarActiveRms * n;
  farActive_ = farActive;
  if (!warming) RunDelayControl(filter_->Lattice().DelayEstimate(nullptr), farActive);
  ReadFar(bulkDelay_, farHighPass_, farBlock_, &quietBlocks_, nearIn);
  filter_->ProcessBlock(farBlock_.data(), nearBlock_.data(), outBlock_.data(), n, postFilter_,
                        warming || Idle(quietBlocks_), warming ? nullptr : suppressor_);
  if (warming) return true;
  RunTrial(farActive);
  for (int i = 0; i < n; ++i) out[i] = SaturateToPcm16(outBlock_[i] * 32768.0);
  return true;
}

// Moves the reference so that the echo peak falls the headroom into the
// filter where it lies so far in that the room's tail may not fit, or asks
// the pipeline to drop a frame when the peak lies outside what a bulk delay
// can reach. Acts at most once per hold period, and a new bulk delay goes
// on trial first (Propose). A bulk delay is taken back to the base after a
// long stretch of far-end sound without a peak: the echo then precedes the
// delayed reference, where no estimate can ever find it.
void EchoCancellerCore::RunDelayControl(int estimate, bool farActive) {
  state_ = 0;
  if (estimate != -1 || bulkDelay_ == baseDelay_)
    noPeakBlocks_ = 0;
  else if (farActive && noPeakBlocks_ < noPeakLimit_)
    ++noPeakBlocks_;
  if (!trial_ && holdCountdown_ <= 0 && bulkDelay_ != baseDelay_ && noPeakBlocks_ >= noPeakLimit_) {
    Propose(baseDelay_);
    noPeakBlocks_ = 0;
    lastEstimate_ = -1;  // the estimate that set it may be the right one again
    holdCountdown_ = holdPeriod_;
  }
  if (!trial_ && holdCountdown_ <= 0) {
    if (estimate != -1 && estimate != lastEstimate_) {
      const double d = estimate * static_cast<double>(blockMs_);
      const int frame = rate_ / 50;  // the pipeline's realignment step, 20 ms
      const int most = static_cast<int>(delayLine_.size()) - blockSize_;
      bool acted = true;
      if (d < 5.0) {
        // The reference 20 ms later: by the bulk delay where it can.
        if (bulkDelay_ - frame >= 0)
          Propose(bulkDelay_ - frame);
        else
          state_ = -1;
      } else if (d >= kHeadroomMs + kFarInMs) {
        // Never nearer the filter's start than the headroom.
        const int bulk = std::min(most, bulkDelay_ + static_cast<int>(std::floor(d - kHeadroomMs)) * rate_ / 1000);
        if (bulk > bulkDelay_)
          Propose(bulk);
        else if (d >= kHeadroomMs + kFarInMs + 1000.0 * frame / rate_)
          state_ = 1;  // a frame earlier: still so far in (a frame dropped is heard)
        else
          acted = false;
      } else {
        acted = false;
      }
      if (acted) {
        lastEstimate_ = estimate;
        holdCountdown_ = holdPeriod_;
      }
    }
  }
  if (holdCountdown_ > 0) --holdCountdown_;
}
