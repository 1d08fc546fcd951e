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
}  // namespace

EchoCancellerCore::EchoCancellerCore() = default;
EchoCancellerCore::~EchoCancellerCore() = default;

void EchoCancellerCore::Release() {
  filter_.reset();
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

  std::unique_ptr<SubbandEchoFilter> filter(new SubbandEchoFilter(n, 1.6, tail));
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
  bulkDelay_ = 0;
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
  return true;
}

bool EchoCancellerCore::Process(const int16_t* far, const int16_t* nearIn, int16_t* out, int n) {
  if (!filter_ || n != blockSize_ || !far || !nearIn || !out) return false;
  double farEnergy = 0.0;
  for (int i = 0; i < n; ++i) {
    delayLine_[writeIndex_] = far[i];
    writeIndex_ = (writeIndex_ + 1) & mask_;
    farEnergy += static_cast<double>(far[i]) * far[i];
  }
  RunDelayControl(filter_->Lattice().DelayEstimate(nullptr), farEnergy > kFarActiveRms * kFarActiveRms * n);
  const int start = writeIndex_ - bulkDelay_ - n;
  for (int i = 0; i < n; ++i) {
    const double x = delayLine_[(start + i) & mask_] / 32768.0;
    farBlock_[i] = static_cast<float>(farHighPass_.Step(x));
    nearBlock_[i] = static_cast<float>(nearHighPass_.Step(nearIn[i] / 32768.0));
  }
  filter_->ProcessBlock(farBlock_.data(), nearBlock_.data(), outBlock_.data(), n, postFilter_);
  for (int i = 0; i < n; ++i) out[i] = SaturateToPcm16(outBlock_[i] * 32768.0);
  return true;
}

// Moves the reference so that the echo peak falls about 12 ms into the
// filter, or asks the pipeline to drop a frame when the peak lies outside
// what a bulk delay can reach. Acts at most once per hold period. A bulk
// delay is taken back to 0 after a long stretch of far-end sound without a
// peak: the echo then precedes the delayed reference, where no estimate can
// ever find it.
void EchoCancellerCore::RunDelayControl(int estimate, bool farActive) {
  state_ = 0;
  if (estimate != -1 || bulkDelay_ == 0)
    noPeakBlocks_ = 0;
  else if (farActive && noPeakBlocks_ < noPeakLimit_)
    ++noPeakBlocks_;
  if (holdCountdown_ <= 0 && bulkDelay_ != 0 && noPeakBlocks_ >= noPeakLimit_) {
    bulkDelay_ = 0;
    noPeakBlocks_ = 0;
    lastEstimate_ = -1;  // the estimate that set it may be the right one again
    holdCountdown_ = holdPeriod_;
  }
  if (holdCountdown_ <= 0) {
    if (estimate != -1 && estimate != lastEstimate_) {
      const double d = estimate * static_cast<double>(blockMs_);
      bool acted = true;
      if (d < 5.0)
        state_ = -1;
      else if (d >= 40.0)
        state_ = 1;
      else if (d > 20.0)
        bulkDelay_ = static_cast<int>(std::ceil(d - 12.0)) * rate_ / 1000;
      else
        acted = false;
      if (acted) {
        lastEstimate_ = estimate;
        holdCountdown_ = holdPeriod_;
      }
    }
  }
  if (holdCountdown_ > 0) --holdCountdown_;
}
