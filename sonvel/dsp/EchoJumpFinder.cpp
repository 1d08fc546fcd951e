#include "EchoJumpFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DotProduct.h"
#include "EchoCancellerCore.h"
#include "FarHistory.h"
#include "HighPassFilter.h"
#include "SubbandEchoFilter.h"

namespace {
// The filter cancels well: it takes 30 dB out of the recent frames of
// far-end sound (powers smoothed over a few frames).
const double kWell = 1000.0;
const double kSmoothing = 0.3;
// A frame that keeps more than a hundredth of its power (less than 20 dB
// taken out) leaves much of the echo. Three in a row, the first within a
// few frames of far-end sound after the filter cancelled well, raise the
// suspicion (a jump inside a frame spoils that frame only in part).
const double kLeavesMuch = 0.01;
const int kBadFrames = 3;
const int kArmedFrames = 3;
// Only frames whose near power reaches this share (-20 dB) of the recent
// loud ones count; the loudest power followed decays by this per frame.
const double kEchoShare = 0.01;
const double kLoudDecay = 0.99;
// The near audio is a copy of the learnt echo where their first
// differences correlate this well; a move shorter than this (samples) the
// filter follows by itself.
const double kCopy = 0.6;
// Part of a copy: the echo moved again within the stretch compared.
const double kPartCopy = 0.3;
const int kMinMove = 16;
// The coarse search runs on sums of this many samples, then the best few
// coarse peaks are searched to the sample within this reach.
const int kCoarse = 4;
const int kCoarsePeaks = 3;
const int kFineReach = 6;

// The slot of a place in the near ring (its size a power of two).
int Slot(int64_t place) { return static_cast<int>(place & (EchoJumpFinder::kRing - 1)); }

// Prefix sums of squares: energy of [from, to) is sums[to] - sums[from].
std::vector<double> SquareSums(const std::vector<float>& x) {
  std::vector<double> sums(x.size() + 1, 0.0);
  for (size_t i = 0; i < x.size(); ++i) sums[i + 1] = sums[i] + static_cast<double>(x[i]) * x[i];
  return sums;
}

// The normalised correlation of x over [start, start + length) with y moved
// by `move` (y's samples `move` earlier).
double Correlation(const std::vector<float>& x, const std::vector<double>& xSums, const std::vector<float>& y,
                   const std::vector<double>& ySums, int start, int length, int move) {
  const int from = start - move;
  const double dot = DotProduct(&x[start], &y[from], length);
  const double energy = (xSums[start + length] - xSums[start]) * (ySums[from + length] - ySums[from]);
  return energy > 0.0 ? dot / std::sqrt(energy) : 0.0;
}
}  // namespace

EchoJumpFinder::EchoJumpFinder() : near_(kRing, 0) {}
EchoJumpFinder::~EchoJumpFinder() = default;

void EchoJumpFinder::Reset() {
  state_ = kWatching;
  wellIn_ = wellOut_ = loudIn_ = 0.0;
  sinceWell_ = 1 << 20;
  bad_ = 0;
  nearEnd_ = 0;
}

void EchoJumpFinder::Drop() {
  if (state_ == kGathering) state_ = kHolding;
  bad_ = 0;
}

void EchoJumpFinder::AddNear(int64_t place, const int16_t* samples) {
  if (!samples) return;
  const int slot = Slot(place), first = std::min<int>(kFrame, kRing - slot);
  std::memcpy(&near_[slot], samples, first * sizeof(int16_t));
  std::memcpy(&near_[0], samples + first, (kFrame - first) * sizeof(int16_t));
  nearEnd_ = place + kFrame;
}

bool EchoJumpFinder::RecentNear(int64_t end, int16_t* out, int count) const {
  if (!out || count < 0 || count > kRing || end > nearEnd_ || nearEnd_ - (end - count) > kRing) return false;
  for (int i = 0; i < count; ++i) out[i] = near_[Slot(end - count + i)];
  return true;
}

bool EchoJumpFinder::Watch(int64_t place, double in, double out, bool farActive) {
  if (state_ == kGathering) return place + kFrame >= WindowStart() + kWindow + kMaxMove;
  if (!farActive) return false;
  // Frames whose near audio holds no echo yet (the far end has only just
  // begun to talk) or hardly any tell nothing.
  loudIn_ = std::max(in, loudIn_ * kLoudDecay);
  if (!(in > kEchoShare * loudIn_)) return false;
  const bool wasWell = wellOut_ * kWell < wellIn_;
  wellIn_ += kSmoothing * (in - wellIn_);
  wellOut_ += kSmoothing * (out - wellOut_);
  if (wasWell)
    sinceWell_ = 0;
  else if (sinceWell_ < (1 << 20))
    ++sinceWell_;
  if (state_ == kHolding) {
    if (wellOut_ * kWell < wellIn_) state_ = kWatching;
    bad_ = 0;
    return false;
  }
  if (!(out > kLeavesMuch * in)) {
    bad_ = 0;
    return false;
  }
  if (bad_ == 0) {
    if (sinceWell_ > kArmedFrames) return false;
    firstBad_ = place;
  }
  if (++bad_ >= kBadFrames) {
    bad_ = 0;
    state_ = kGathering;
    ++suspected_;
  }
  return false;
}

// The stretch compared begins after the frame the suspicion began in (it
// may hold the jump), as the filter bank gives it out.
int64_t EchoJumpFinder::WindowStart() const { return firstBad_ + kFrame + kBankWindow; }

bool EchoJumpFinder::Find(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
                          const EchoCancellerCore& core, int64_t* pairing) {
  if (state_ != kGathering) return false;
  state_ = kHolding;
  int64_t start = WindowStart();
  if (start + kWindow + kMaxMove > nearEnd_) return false;
  // Where the near audio of that time is gone (the far end paused between
  // the frames that raised the suspicion), the newest stretch is compared.
  if (start - kMaxMove - kLeadIn < nearEnd_ - kRing) start = nearEnd_ - kWindow - kMaxMove;
  return Search(far, learntPairing, learnt, core, start, 0, kMaxMove, kMinMove, pairing);
}

bool EchoJumpFinder::FindNear(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
                              const EchoCancellerCore& core, int64_t nearPairing, int64_t* pairing) {
  if (state_ == kGathering) state_ = kHolding;
  const int64_t move = learntPairing - nearPairing;
  if (std::llabs(move) > kRing / 4) return false;
  const int centre = static_cast<int>(move);
  return Search(far, learntPairing, learnt, core, nearEnd_ - kWindow - std::max(0, kNearReach - centre), centre,
                kNearReach, kMinMove, pairing);
}

bool EchoJumpFinder::FindAround(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
                                const EchoCancellerCore& core, int64_t* pairing) {
  if (state_ == kGathering) state_ = kHolding;
  return Search(far, learntPairing, learnt, core, nearEnd_ - kWindow - kMaxMove, 0, kMaxMove, 0, pairing);
}

bool EchoJumpFinder::FindWide(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
                              const EchoCancellerCore& core, int64_t* pairing) {
  if (state_ == kGathering) return false;
  return Search(far, learntPairing, learnt, core, nearEnd_ - kWindow - std::max(0, kWideReach - kWideCentre),
                kWideCentre, kWideReach, 0, pairing);
}

bool EchoJumpFinder::Search(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
                            const EchoCancellerCore& core, int64_t start, int centre, int reach, int minMove,
                            int64_t* pairing) {
  const int n = core.BlockSize();
  if (n <= 0) return false;
  // The near audio over the stretch, the learnt echo over it moved by every
  // move looked for, and the replay's lead-in before both.
  const int64_t end = start + kWindow + std::max(0, reach - centre);
  const int64_t first = std::min(start, start - centre - reach) - kLeadIn;
  const int64_t from = end - (end - first + n - 1) / n * n;
  if (!Replay(far, learntPairing, learnt, core, from, end)) return false;
  double match = 0.0;
  const int move = BestMove(start, centre, reach, &match);
  lastSawAMove_ = std::abs(move) >= kMinMove && match >= kPartCopy;
  if (match < kCopy || std::abs(move) < minMove) return false;
  ++found_;
  *pairing = learntPairing - move;
  return true;
}

bool EchoJumpFinder::Replay(const FarHistory& far, int64_t learntPairing, const LatticeFilter::State& learnt,
                            const EchoCancellerCore& core, int64_t from, int64_t end) {
  const int n = core.BlockSize();
  const int span = static_cast<int>(end - from);
  if (n <= 0 || span % n != 0 || nearEnd_ - from > kRing) return false;
  // The filters are made once (a new lattice sets the library-wide
  // forgetting factor, which the filter in use keeps); what one replay left
  // in their filter banks the next one's lead-in flushes.
  if (!echo_ || !pass_) {
    const LatticeShared shared = GetLatticeShared();
    echo_ = core.MakeFilter();
    pass_ = core.MakeFilter();
    GetLatticeShared() = shared;
    if (!echo_ || !pass_) return false;
    echo_->Lattice().SetAdapting(false);
  }
  if (!echo_->Lattice().LoadState(learnt)) return false;
  // The learnt filter hears no near audio and holds what it knew of the
  // echo, while its delay line and its model of the far audio follow the
  // far audio of the replay: its output is its echo, negated. The near
  // audio goes through the same filter bank, so that both come out equally
  // late.
  std::vector<int16_t> farSamples(span);
  far.Read(from + learntPairing, farSamples.data(), span, nullptr);
  std::vector<float> farBlock(n), nearBlock(n), zeros(n, 0.0f), out(n);
  HighPassState farHighPass, nearHighPass;
  from_ = from;
  xNear_.assign(span, 0.0f);
  yEcho_.assign(span, 0.0f);
  for (int b = 0; b + n <= span; b += n) {
    for (int i = 0; i < n; ++i) {
      farBlock[i] = static_cast<float>(farHighPass.Step(farSamples[b + i] / 32768.0));
      nearBlock[i] = static_cast<float>(nearHighPass.Step(near_[Slot(from + b + i)] / 32768.0));
    }
    echo_->ProcessBlock(farBlock.data(), zeros.data(), out.data(), n, false);
    echo_->Lattice().HoldEchoPath();
    for (int i = 0; i < n; ++i) yEcho_[b + i] = -out[i];
    pass_->PassBlock(nearBlock.data(), &xNear_[b], n);
  }
  return true;
}

int EchoJumpFinder::BestMove(int64_t place, int centre, int reach, double* match) const {
  const int start = static_cast<int>(place - from_);
  // Coarse: sums of kCoarse samples, every move of kCoarse samples.
  const int coarseCount = static_cast<int>(xNear_.size()) / kCoarse;
  std::vector<float> xCoarse(coarseCount), yCoarse(coarseCount);
  for (int c = 0; c < coarseCount; ++c)
    for (int i = 0; i < kCoarse; ++i) {
      xCoarse[c] += xNear_[c * kCoarse + i];
      yCoarse[c] += yEcho_[c * kCoarse + i];
    }
  const std::vector<double> xCoarseSums = SquareSums(xCoarse), yCoarseSums = SquareSums(yCoarse);
  const int first = static_cast<int>(std::floor((centre - reach) / static_cast<double>(kCoarse)));
  const int last = static_cast<int>(std::ceil((centre + reach) / static_cast<double>(kCoarse)));
  const int coarseStart = (start + kCoarse - 1) / kCoarse;
  std::vector<double> coarse(last - first + 1, -1.0);
  for (int m = first; m <= last; ++m)
    if (coarseStart - m >= 0 && coarseStart - m + kWindow / kCoarse <= coarseCount &&
        coarseStart + kWindow / kCoarse <= coarseCount)
      coarse[m - first] = Correlation(xCoarse, xCoarseSums, yCoarse, yCoarseSums, coarseStart, kWindow / kCoarse, m);
  const int count = last - first + 1;
  std::vector<int> peaks;
  for (int k = 0; k < count; ++k)
    if ((k == 0 || coarse[k] >= coarse[k - 1]) && (k == count - 1 || coarse[k] > coarse[k + 1])) peaks.push_back(k);
  std::sort(peaks.begin(), peaks.end(), [&](int a, int b) { return coarse[a] > coarse[b]; });
  if (peaks.size() > kCoarsePeaks) peaks.resize(kCoarsePeaks);
  // Fine: first differences (a clean copy keeps its correlation there, a
  // room's smooth low tones do not), every sample near the coarse peaks.
  std::vector<float> xEdges(xNear_.size(), 0.0f), yEdges(yEcho_.size(), 0.0f);
  for (size_t i = 1; i < xNear_.size(); ++i) {
    xEdges[i] = xNear_[i] - xNear_[i - 1];
    yEdges[i] = yEcho_[i] - yEcho_[i - 1];
  }
  const std::vector<double> xSums = SquareSums(xEdges), ySums = SquareSums(yEdges);
  const int size = static_cast<int>(xEdges.size());
  int best = centre;
  *match = -1.0;
  for (int k : peaks) {
    const int around = (k + first) * kCoarse;
    for (int m = std::max(centre - reach, around - kFineReach); m <= std::min(centre + reach, around + kFineReach); ++m) {
      if (start - m < 0 || start - m + kWindow > size || start + kWindow > size) continue;
      const double c = Correlation(xEdges, xSums, yEdges, ySums, start, kWindow, m);
      if (c > *match) {
        *match = c;
        best = m;
      }
    }
  }
  return best;
}
