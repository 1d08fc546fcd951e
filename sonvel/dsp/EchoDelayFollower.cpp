#include "EchoDelayFollower.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DotProduct.h"
#include "EchoCancellerCore.h"
#include "FarHistory.h"

namespace {
// A lag is taken when the levels correlate at least this well there, and a
// lag in use is left only for one that correlates this much better.
const double kMinCorrelation = 0.75;
const double kMargin = 0.15;
// ... plus this much for each block (4 ms) of the move: a move far off is
// rarer than one near by, and levels of syllables alike lie far off too.
const double kMarginPerBlock = 0.004;
// Two lags whose correlations differ by less than this are alike: the
// first estimate then takes one the filter covers as it is.
const double kAlike = 0.03;
// Below this variance of its levels (an rms of about -64 dBFS) a stream
// holds too little sound to tell where the echo lies.
const double kMinLevelVariance = 400.0;
// Lags (samples) where the first estimate leaves the room's first echo:
// the filter (128 ms) then holds it and a room's later echoes up to 88 ms
// after it. An echo found elsewhere is moved to the target lag, the
// headroom into the filter: in a room the levels' peak may lie up to 20 ms
// after the first echo (on a strong later one, or a reverberant tail's
// bulk), which then still lies after the filter's start, and the later
// echoes still fit.
const int kCoveredFrom = 32, kCoveredTo = 640;
const int kTargetLag = EchoCancellerCore::kHeadroomMs * 16;
// The lag in use is set to where the filter works from this correlation on,
// to the sample on every so many such estimates.
const double kAnchorCorrelation = 0.8;
const int kExactAnchorEvery = 12;
// A lag is known to the sample where the signals themselves correlate this
// well there: the echo is a clean copy of the far stream.
const double kExactCorrelation = 0.8;
// Smaller moves than this (samples) are left to the filter.
const int kMinShift = 16;
// A lag in use is left by more than this (samples, 250 ms: more than a
// break of the playback moves the echo) only for a lag found to the sample.
// The levels of speech swing 4 to 5 times a second, so they correlate
// nearly as well a syllable or two off, and a near talker's voice, coming
// back faintly in the far audio, correlates there too.
const int kMaxLevelsMove = 4000;
// Lags (samples) within the filter's reach once it works, from the
// filter's start: its 128 ms less the tail of a room.
const int kReachFrom = 32, kReachTo = 1280;
// Lags (samples) beyond which no filter cancels: its 128 ms, and 40 ms of
// the bulk delay its core may take.
const int kFilterEnd = 2688;
// An echo held far in the filter while the filter cancels it only partly
// (a room whose later echoes lie past the filter's end) is moved to the
// target lag once this many estimates more find it so than not.
const int kFitsPoorlyEstimates = 40;
// ... or once this many (about a second of sound) where the filter never
// cancelled well at the lag held: it holds nothing worth keeping. And where
// the echo moves (a break of the playback) after this many, the move takes
// it to the target lag at once, rather than back to the poor fit first.
const int kPoorFitBeforeMove = 12;
const double kInvalid = -2.0;

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int Mod(int64_t a, int b) { return static_cast<int>(a - FloorDiv(a, b) * b); }
}  // namespace

EchoDelayFollower::EchoDelayFollower()
    : farLevels_(kWindowBlocks + kMaxLagBlocks), farEdges_(kWindowBlocks + kMaxLagBlocks),
      correlation_(kMaxLagBlocks + 1), refineSamples_(kRefineSamples + 2 * kMoveReach + 1),
      refineFar_(refineSamples_.size()) {}

void EchoDelayFollower::Reset() {
  nearEnd_ = 0;
  nearBlocks_ = 0;
  frames_ = 0;
  hold_ = 0;
  locked_ = false;
  lag_ = 0;
  candidate_ = -1;
  anchor_ = -1;
  anchors_ = 0;
  sinceConfirmed_ = kConfirmedFrames;
  moves_ = 0;
  poorFit_ = 0;
  fitted_ = false;
  relocated_ = false;
}

void EchoDelayFollower::AddNear(int64_t place, const int16_t* samples, int count) {
  if (!samples || count <= 0) return;
  // A gap or a new stream: the window starts again.
  if (place != nearEnd_ || Mod(place, kBlock) != 0) {
    nearBlocks_ = 0;
    lastNear_ = 0;
  }
  for (int i = 0; i < count; ++i) nearSamples_[Mod(place + i, kSampleRing)] = samples[i];
  for (int b = 0; b + kBlock <= count; b += kBlock) {
    double sum = 0.0, edge = 0.0;
    double before = lastNear_;
    for (int i = b; i < b + kBlock; ++i) {
      const double x = samples[i];
      sum += x * x;
      edge += (x - before) * (x - before);
      before = x;
    }
    lastNear_ = samples[b + kBlock - 1];
    const int slot = Mod(FloorDiv(place + b, kBlock), kNearRing);
    nearLevels_[slot] = static_cast<float>(std::sqrt(sum / kBlock));
    nearEdges_[slot] = static_cast<float>(std::sqrt(edge / kBlock));
    ++nearBlocks_;
  }
  nearEnd_ = place + count;
}

// Adds half the normalised correlation of the window's near levels with the
// far levels at each lag (the far levels start under the window's start at
// the longest lag).
void EchoDelayFollower::CorrelateLevels(const float* nearLevels, const float* farLevels) {
  const int w = kWindowBlocks, k = kMaxLagBlocks;
  float centred[kWindowBlocks];
  double mean = 0.0;
  for (int i = 0; i < w; ++i) mean += nearLevels[i];
  mean /= w;
  double nearVariance = 0.0;
  for (int i = 0; i < w; ++i) {
    centred[i] = static_cast<float>(nearLevels[i] - mean);
    nearVariance += static_cast<double>(centred[i]) * centred[i];
  }
  if (nearVariance < kMinLevelVariance * w) return;
  // Running sums of the far levels (and of their squares) over the window.
  double sum = 0.0, squares = 0.0;
  for (int i = k; i < k + w; ++i) {
    sum += farLevels[i];
    squares += static_cast<double>(farLevels[i]) * farLevels[i];
  }
  // The lags to correlate, then their products four at a time.
  int lags[kMaxLagBlocks + 1];
  double farVariances[kMaxLagBlocks + 1];
  int count = 0;
  for (int b = 0; b <= k; ++b) {
    const int from = k - b;
    if (b > 0) {
      const double in = farLevels[from], out = farLevels[from + w];
      sum += in - out;
      squares += in * in - out * out;
    }
    if (correlation_[b] <= kInvalid) continue;
    const double farVariance = squares - sum * sum / w;
    if (farVariance < kMinLevelVariance * w) continue;
    lags[count] = b;
    farVariances[count++] = farVariance;
  }
  for (int first = 0; first < count; first += 4) {
    const float* rows[4];
    for (int j = 0; j < 4; ++j) rows[j] = farLevels + k - lags[std::min(first + j, count - 1)];
    float dots[4];
    DotProducts4(centred, rows, w, dots);
    for (int j = 0; j < 4 && first + j < count; ++j)
      correlation_[lags[first + j]] += 0.5 * dots[j] / std::sqrt(nearVariance * farVariances[first + j]);
  }
}

bool EchoDelayFollower::Correlate(const FarHistory& far, int64_t pairOffset, int phase) {
  const int w = kWindowBlocks, k = kMaxLagBlocks, early = kEarlyBlocks;
  if (nearBlocks_ < w + early || Mod(nearEnd_, kBlock) != 0) return false;
  // The window ends `early` blocks back, so that the far audio of an echo
  // ahead of the pairing has come in too.
  const int64_t start = nearEnd_ / kBlock - early - w;
  // Near block j at lag index b (lag phase + (b - early) * kBlock samples)
  // lies over far block j + base - (b - early).
  const int64_t base = (pairOffset - phase) / kBlock;
  const int64_t first = start + base - k + early;
  const int span = w + k;
  std::vector<int>& missingBefore = missing_;
  missingBefore.assign(span + 1, 0);
  for (int m = 0; m < span; ++m) {
    float level = 0.0f, edge = 0.0f;
    const bool held = far.Levels(first + m, &level, &edge);
    farLevels_[m] = held ? level : 0.0f;
    farEdges_[m] = held ? edge : 0.0f;
    missingBefore[m + 1] = missingBefore[m] + (held ? 0 : 1);
  }
  for (int b = 0; b <= k; ++b) {
    const int from = k - b;
    correlation_[b] = missingBefore[from + w] != missingBefore[from] ? kInvalid : 0.0;
  }
  float nearLevels[kWindowBlocks], nearEdges[kWindowBlocks];
  for (int i = 0; i < w; ++i) {
    nearLevels[i] = nearLevels_[Mod(start + i, kNearRing)];
    nearEdges[i] = nearEdges_[Mod(start + i, kNearRing)];
  }
  CorrelateLevels(nearLevels, farLevels_.data());
  CorrelateLevels(nearEdges, farEdges_.data());
  return true;
}

double EchoDelayFollower::Best(int first, int last, int* at) const {
  double best = kInvalid;
  *at = -1;
  if (first < 0) first = 0;
  if (last > kMaxLagBlocks) last = kMaxLagBlocks;
  for (int b = first; b <= last; ++b)
    if (correlation_[b] > best) {
      best = correlation_[b];
      *at = b;
    }
  return best;
}

int EchoDelayFollower::PeakLag(int b, int phase) const {
  double offset = 0.0;
  if (b > 0 && b < kMaxLagBlocks && correlation_[b - 1] > kInvalid && correlation_[b + 1] > kInvalid) {
    const double l = correlation_[b - 1], c = correlation_[b], r = correlation_[b + 1];
    const double curvature = l - 2.0 * c + r;
    if (curvature < 0.0) offset = 0.5 * (l - r) / curvature;
    if (offset > 0.5) offset = 0.5;
    if (offset < -0.5) offset = -0.5;
  }
  return phase + static_cast<int>(std::lround((b - kEarlyBlocks + offset) * kBlock));
}

// The lag within `reach` of `lag` at which the near signal and the far
// signal correlate best, over the stretch the levels' window ends with;
// *exact when they correlate well enough there to trust it. Their first
// differences are compared: a room's reverberation then leaves little
// correlation anywhere, while a clean copy keeps all of it at its lag.
int EchoDelayFollower::Refine(const FarHistory& far, int64_t pairOffset, int lag, int reach, bool* exact) {
  const int r = kRefineSamples;
  *exact = false;
  const int64_t nearStart = nearEnd_ - static_cast<int64_t>(kEarlyBlocks) * kBlock - r;
  if (nearBlocks_ * kBlock <= static_cast<int64_t>(kEarlyBlocks) * kBlock + r) return lag;
  // Far place for near place p at lag l: p + pairOffset - l; offset o into
  // the far stretch is lag l = lag + reach - o.
  const int length = r + 2 * reach;
  if (far.Read(nearStart + pairOffset - lag - reach - 1, refineSamples_.data(), length + 1, nullptr) != length + 1)
    return lag;
  for (int i = 0; i < length; ++i) refineFar_[i] = static_cast<float>(refineSamples_[i + 1] - refineSamples_[i]);
  float nearPart[kRefineSamples];
  double nearEnergy = 0.0;
  for (int i = 0; i < r; ++i) {
    nearPart[i] = static_cast<float>(nearSamples_[Mod(nearStart + i, kSampleRing)] -
                                     nearSamples_[Mod(nearStart + i - 1, kSampleRing)]);
    nearEnergy += static_cast<double>(nearPart[i]) * nearPart[i];
  }
  double farEnergy = 0.0;
  for (int i = 0; i < r; ++i) farEnergy += static_cast<double>(refineFar_[i]) * refineFar_[i];
  double best = 0.0;
  int bestLag = lag;
  for (int o = 0; o <= 2 * reach; ++o) {
    if (o > 0) {
      const double out = refineFar_[o - 1], in = refineFar_[o + r - 1];
      farEnergy += in * in - out * out;
    }
    const float dot = DotProduct(nearPart, &refineFar_[o], r);
    const double c = dot / std::sqrt(nearEnergy * farEnergy + 1.0);
    if (c > best) {
      best = c;
      bestLag = lag + reach - o;
    }
  }
  if (best < kExactCorrelation) return lag;
  *exact = true;
  return bestLag;
}

// The room's first echo goes to the target lag: the earliest peak of the
// correlation nearly as high as the best one, where that comes before the
// lag held (which may be a later echo's).
int EchoDelayFollower::MoveToTarget(int best, int phase) {
  int first = lag_;
  for (int b = kEarlyBlocks + 1; b < best && b < kMaxLagBlocks; ++b)
    if (correlation_[b] >= correlation_[best] - kMargin && correlation_[b] >= correlation_[b - 1] &&
        correlation_[b] >= correlation_[b + 1]) {
      first = std::min(first, PeakLag(b, phase));
      break;
    }
  const int shift = kTargetLag - first;
  lag_ = kTargetLag;
  relocated_ = true;
  poorFit_ = 0;
  fitted_ = false;
  anchor_ = candidate_ = -1;
  sinceConfirmed_ = 0;
  ++moves_;
  hold_ = kHoldFrames;
  return shift;
}

// One estimate every few frames, outside the hold after a move: the
// correlation's best lag (*estimate), or false where it tells nothing.
bool EchoDelayFollower::Estimate(const FarHistory& far, int64_t pairOffset, bool nearTalks, tagEstimate* estimate) {
  ++frames_;
  if (sinceConfirmed_ < kConfirmedFrames) ++sinceConfirmed_;
  if (hold_ > 0) {
    --hold_;
    return false;
  }
  if (frames_ % kEvaluateFrames != 0) return false;
  // The levels of a near talker alone correlate with his own voice, where
  // the far audio brings back a faint copy of it: they tell nothing of the
  // echo.
  if (nearTalks) {
    candidate_ = anchor_ = -1;
    return false;
  }
  estimate->phase = Mod(pairOffset, kBlock);
  if (!Correlate(far, pairOffset, estimate->phase)) {
    candidate_ = -1;
    return false;
  }
  estimate->correlation = Best(0, kMaxLagBlocks, &estimate->best);
  if (estimate->correlation < kMinCorrelation) {
    candidate_ = -1;
    return false;
  }
  return true;
}

// A lag in use where no filter cancels (ahead of the pairing, or beyond the
// filter's end) tells nothing of where the echo lies: it came from an
// estimate that the near talker set off (both talking, or his voice coming
// back in the far audio) and stayed when the trial of its move was given
// up. Bringing the echo back there would move the pairing by as much; the
// echo is looked for afresh instead.
void EchoDelayFollower::ForgetLagWhereNoFilterCancels() {
  if (!locked_ || (lag_ >= 0 && lag_ <= kFilterEnd)) return;
  locked_ = false;
  anchor_ = candidate_ = -1;
  poorFit_ = 0;
}

int EchoDelayFollower::Follow(const FarHistory& far, int64_t pairOffset, bool echoLeft, bool fitsPoorly,
                              bool nearTalks, bool inUse) {
  tagEstimate estimate;
  if (!Estimate(far, pairOffset, nearTalks, &estimate)) return 0;
  ForgetLagWhereNoFilterCancels();
  if (!locked_) return FindFirstLag(far, pairOffset, estimate);
  return FollowHeldLag(far, pairOffset, estimate, echoLeft, fitsPoorly, inUse);
}

// The first estimate: a lag the filter covers as it is is kept, also one
// that correlates nearly as well as the best elsewhere.
int EchoDelayFollower::FindFirstLag(const FarHistory& far, int64_t pairOffset, const tagEstimate& estimate) {
  const int phase = estimate.phase;
  const int from = (kCoveredFrom - phase + kBlock - 1) / kBlock + kEarlyBlocks,
            to = (kCoveredTo - phase) / kBlock + kEarlyBlocks;
  int covered = -1;
  const double coveredCorrelation = Best(from, to, &covered);
  int chosen = estimate.best;
  bool keep = false;
  if (estimate.best >= from && estimate.best <= to) {
    keep = true;
  } else if (covered >= 0 && coveredCorrelation >= estimate.correlation - kAlike) {
    chosen = covered;
    keep = true;
  }
  return Move(far, pairOffset, chosen, phase, keep, false);
}

int EchoDelayFollower::FollowHeldLag(const FarHistory& far, int64_t pairOffset, const tagEstimate& estimate,
                                     bool echoLeft, bool fitsPoorly, bool inUse) {
  const int best = estimate.best, phase = estimate.phase;
  const int current = static_cast<int>(std::lround(static_cast<double>(lag_ - phase) / kBlock)) + kEarlyBlocks;
  int at = -1;
  const double currentCorrelation = Best(current - 1, current + 1, &at);
  if (currentCorrelation >= kMinCorrelation) sinceConfirmed_ = 0;
  const int distance = std::abs(best - current);
  if (HeldFarWithAPoorFit(fitsPoorly, inUse)) return MoveToTarget(best, phase);
  // A lag correlating clearly better than the one held, for a move this far.
  const bool clearlyElsewhere =
      distance >= 2 && estimate.correlation >= currentCorrelation + kMargin + kMarginPerBlock * distance;
  // The filter cancels only part of the echo and the echo is found
  // clearly elsewhere: it jumped (a break of the playback while the far
  // end was silent) before the filter ever cancelled well enough to keep
  // what it learnt. A move found to the sample is tried.
  const bool jumped = inUse && fitsPoorly && clearlyElsewhere;
  if (!echoLeft && !jumped) {
    FollowTheFilter(far, pairOffset, estimate, distance);
    return 0;
  }
  anchor_ = -1;
  if (!clearlyElsewhere) {
    candidate_ = -1;
    return 0;
  }
  return Move(far, pairOffset, best, phase, false, !echoLeft && jumped);
}

// The echo held lies far in the filter (beyond the lags a first estimate
// keeps) while the filter cancels it only partly: a room's later echoes lie
// past the filter's end (the calls road's last, 68 ms after its first, once
// that lies more than 60 ms in). At the target lag they fit and stay where
// they are.
bool EchoDelayFollower::HeldFarWithAPoorFit(bool fitsPoorly, bool inUse) {
  if (!fitsPoorly) fitted_ = true;
  if (lag_ > kCoveredTo && fitsPoorly) {
    // Sooner for a filter in use that never cancelled well there (the
    // echo stayed where a trial given up in double talk had left it).
    const int estimates = fitted_ || !inUse ? kFitsPoorlyEstimates : kPoorFitBeforeMove;
    return ++poorFit_ >= estimates;
  }
  poorFit_ = std::max(0, poorFit_ - 2);
  return false;
}

// The filter cancels: the echo lies where it works, which a move it
// followed by itself may have changed. A steady estimate tells where (now
// and then: to the sample, where the echo is a clean copy).
void EchoDelayFollower::FollowTheFilter(const FarHistory& far, int64_t pairOffset, const tagEstimate& estimate,
                                        int distance) {
  const int best = estimate.best, phase = estimate.phase;
  const bool steady = anchor_ >= 0 && std::abs(best - anchor_) <= 1;
  anchor_ = distance <= 2 && estimate.correlation >= kAnchorCorrelation ? best : -1;
  if (steady && anchor_ >= 0) {
    bool exact = false;
    const int found = ++anchors_ % kExactAnchorEvery == 0 ? Refine(far, pairOffset, PeakLag(best, phase), kAnchorReach, &exact)
                                                            : PeakLag(best, phase);
    if (exact || std::abs(found - lag_) >= kBlock / 2) lag_ = found;
  }
  candidate_ = -1;
}

int EchoDelayFollower::Move(const FarHistory& far, int64_t pairOffset, int chosen, int phase, bool keep,
                            bool partly) {
  // Twice in a row, so that one window's chance peak moves nothing.
  if (candidate_ < 0 || std::abs(chosen - candidate_) > 1) {
    candidate_ = chosen;
    return 0;
  }
  candidate_ = -1;
  bool exact = false;
  const int lag = Refine(far, pairOffset, PeakLag(chosen, phase), kMoveReach, &exact);
  // A move the filter can follow by itself is left to it unless it is known
  // to the sample: then the filter fits the echo again at once.
  if (locked_ && !exact && lag >= filterStart_ + kReachFrom && lag <= filterStart_ + kReachTo) return 0;
  if (locked_ && !exact && std::abs(lag - lag_) > kMaxLevelsMove) return 0;
  // The filter in use fits part of the echo: only a move known to the
  // sample takes it elsewhere.
  if (partly && !exact) return 0;
  sinceConfirmed_ = 0;
  int shift = 0;
  if (!locked_) {
    locked_ = true;
    fitted_ = false;
    lag_ = keep ? lag : kTargetLag;
    shift = keep ? 0 : kTargetLag - lag;
    relocated_ = true;
  } else if (exact && lag > kCoveredTo && poorFit_ >= kPoorFitBeforeMove) {
    // The echo moved while the filter held it so far in that it cancelled
    // it only partly: one move puts it at the target lag, where a new
    // filter fits all of it.
    shift = kTargetLag - lag;
    lag_ = kTargetLag;
    relocated_ = true;
    poorFit_ = 0;
    fitted_ = false;
  } else {
    shift = lag_ - lag;
    relocated_ = false;
  }
  if (std::abs(shift) < kMinShift) return 0;
  ++moves_;
  hold_ = kHoldFrames;
  return shift;
}
