#include "PairingTrial.h"

#include <vector>

namespace {
// The trial takes over when it leaves at most this share of the echo power
// the filter in use leaves (-3 dB), both smoothed over about 0.2 s of
// far-end sound.
const double kBetter = 0.5;
const double kSmoothing = 0.1;
// A filter that starts with what one learnt, primed with the audio of now,
// and leaves a tenth of the echo power the one in use leaves (10 dB less)
// has shown it fits after a few frames of far-end sound. One not primed
// still fills its delay line then: taking over, it would learn from that.
const double kMuchBetter = 0.1;
const int kQuickFrames = 3;
// A trial whose filter leaves ten times the echo power the one in use
// leaves (10 dB more) after its first half second of far-end sound is
// given up at once: the filter in use was not the one that needed help.
// A new filter is given the time it may take over after, to converge: in
// half a second it takes 10 to 20 dB, less than a filter in use that fits
// part of the room.
const double kClearlyWorse = 10.0;

double Power(const int16_t* samples, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return sum;
}
}  // namespace

PairingTrial::PairingTrial() = default;
PairingTrial::~PairingTrial() = default;

bool PairingTrial::Start(int64_t shift, EchoCancellerCore& inUse, const LatticeFilter::State* learnt) {
  Stop();
  if (!inUse.Filter()) return false;
  // A new lattice sets the library-wide forgetting factor; the filter in
  // use keeps the one it has.
  const LatticeShared shared = GetLatticeShared();
  std::unique_ptr<EchoCancellerCore> core(new EchoCancellerCore);
  const bool made = core->Init(inUse.Rate(), inUse.BlockMs(), inUse.TailMs());
  GetLatticeShared() = shared;
  if (!made) return false;
  core->SetBaseDelay(inUse.BaseDelay());
  LatticeFilter& lattice = core->Filter()->Lattice();
  if (learnt && !lattice.LoadState(*learnt)) return false;
  lattice.SetAdapting(false);
  core_ = std::move(core);
  shift_ = shift;
  keptFilter_ = learnt != nullptr;
  activeFrames_ = 0;
  mostFrames_ = keptFilter_ ? kMaxFramesKept : kMaxFramesNew;
  primed_ = fits_ = false;
  inUsePower_ = trialPower_ = 0.0;
  return true;
}

void PairingTrial::Stop() {
  core_.reset();
  shift_ = 0;
}

void PairingTrial::Prime(const int16_t* reference, const int16_t* near, int samples, int warmSamples, bool learn) {
  if (!core_) return;
  primed_ = true;
  fits_ = keptFilter_ || learn;
  const int block = core_->BlockSize();
  std::vector<int16_t> out(block);
  for (int b = 0; b + block <= samples; b += block) {
    if (b < warmSamples) {
      core_->Warm(reference + b, near + b, block);
      continue;
    }
    core_->Process(reference + b, near + b, out.data(), block);
    if (!learn) core_->Filter()->Lattice().HoldEchoPath();
  }
}

PairingTrial::Verdict PairingTrial::Run(const int16_t* reference, const int16_t* near, const int16_t* inUseOut,
                                        bool farActive, int16_t* out) {
  if (!core_) return kGivenUp;
  const int block = core_->BlockSize();
  for (int b = 0; b < kBlocksPerFrame; ++b)
    core_->Process(reference + b * block, near + b * block, out + b * block, block);
  const int count = block * kBlocksPerFrame;
  if (farActive) {
    inUsePower_ += kSmoothing * (Power(inUseOut, count) - inUsePower_);
    trialPower_ += kSmoothing * (Power(out, count) - trialPower_);
    ++activeFrames_;
  }
  const int least = keptFilter_ ? kMinFramesKept : kMinFramesNew;
  const int most = mostFrames_;
  const bool quick = fits_ && primed_ && activeFrames_ >= kQuickFrames && trialPower_ < kMuchBetter * inUsePower_;
  if ((quick || activeFrames_ >= least) && inUsePower_ > 0.0 && trialPower_ < kBetter * inUsePower_) {
    ++taken_;
    return kTaken;
  }
  const bool settled = activeFrames_ >= (keptFilter_ ? kSettleFrames : least);
  if (activeFrames_ >= most || (settled && trialPower_ > kClearlyWorse * inUsePower_)) {
    ++givenUp_;
    Stop();
    return kGivenUp;
  }
  return kRunning;
}

std::unique_ptr<EchoCancellerCore> PairingTrial::TakeCore() {
  std::unique_ptr<EchoCancellerCore> core = std::move(core_);
  if (core) core->Filter()->Lattice().SetAdapting(true);
  shift_ = 0;
  return core;
}
