#include "EchoCanceller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FramePool.h"

namespace {
// A far frame above this rms (about -50 dBFS) holds far-end sound.
const double kFarActiveRms = 100.0;
// What the filter learnt is kept every so many frames while it takes more
// than this share of the echo power out (30 dB).
const int kLearntEvery = 25;
const double kWellCancelled = 1000.0;
// A jump found less than this far (samples) from the pairing in use has
// been followed already.
const int64_t kMinJumpShift = 16;
// The audio a new filter learns from before it is judged (0.8 s).
const int kLearnSamples = 12800;
// After the stamps moved the pairing, the search around their move runs
// every few frames of far-end sound for a while, as long as cancelling is
// below 20 dB.
const int kStampSearchFrames = 100;
const int kStampSearchEvery = 5;
const double kCollapsed = 100.0;
// After a jump was suspected, the wide search runs every few frames of
// far-end sound for a while, as long as cancelling is below 20 dB: the
// playback may break off again before the filter fits anew.
const int kWideSearchFrames = 150;
const int kWideSearchEvery = 10;
const int kWideMisses = 4;
// The suppressor is held on for this many frames after it saw the filter
// add echo, unless the filter cancels well again before. The filter then
// learns the echo anew at the lattice's shortest memory, and the
// suppressor stays on, until it cancels well (30 dB) over so many frames
// of far-end sound in a row, or for at most the longer count of them: a
// far end that pauses does not use the refit up, and one syllable that
// fits does not end it. Where it takes less than 5 dB off after the
// shortest count, or later over a few frames of far-end sound in a row
// (0.12 s: a refit dips for less at a sentence's start), a near talker
// covers the echo, and the refit ends. The suppressor stays on for the
// shorter time after a refit the canceller began.
const int kSuppressHoldFrames = 50;
const int kRefitFrames = 250;
const int kSettledFrames = 25;
const int kRefitCheckFrames = 20;
const double kRefitNearShare = 3.0;
const int kCoveredFrames = 6;
const int kRefitHoldFrames = 10;
// Once refit, the lattice takes back the memory it had before, a little
// each frame of far-end sound ((1 - forgetting factor) 0.3 % smaller, over
// at most some 21 s of it). Taken back at once, the new filter would fit
// its last decibels slowly (the rooms whose path changes mid-talk lost
// 1.4 dB on the mean); left short, it lengthens by itself only as its
// profile settles, and a near talker who starts meanwhile leads it off.
const double kMemoryBackStep = 0.997;
// A near frame this much louder (20 dB) than the loudest far audio of the
// last second or so (its peak falls by 0.46 dB a frame) holds a near
// talker: no echo path makes an echo so much louder than what was played.
// The delay follower's window and its lead (0.6 s) then hold him.
const double kNearTalkRatio = 100.0;
const double kFarPeakDecay = 0.9;
const double kActivePower = kFarActiveRms * kFarActiveRms;
const int kNearTalkFrames = 30;
// The filter in use takes next to nothing of the echo off while it leaves
// more than a quarter of its power (less than 6 dB), and fits poorly while
// it leaves more than a thousandth (less than 30 dB: a filter that holds
// the whole room takes 35 dB and more). Every so many frames of far-end
// sound cancelled so (1 s; 8 s) the echo is searched for over the whole
// span it can lie at, unless the filter cancelled well within the last
// 10 s; a search's count starts again once the filter takes 10 dB off, or
// 30 dB.
const double kLostShare = 4.0, kLostWorksShare = 10.0;
const double kPoorShare = 1000.0, kPoorWorksShare = 1000.0;
const int kLostFrames = 50, kPoorFrames = 400;
const int kLearntLately = 500;
// Pairings (samples) that a search finds again, within this, and the most
// searches that find it before it is tried again (16 s of such sound).
const int64_t kSameSearchPairing = 160;
const int kMostSearchRepeats = 16;
// Lags (samples) where the filter in use holds the echo with a room's later
// echoes: a pairing found there is not tried. Where it takes next to
// nothing off, anywhere in its first 80 ms (its 128 ms less their 48 ms);
// where it fits poorly, in its first 40 ms (as where the delay follower
// leaves the echo: 88 ms of later echoes fit after it). Where a trial is
// tried, the echo's strongest copy lies 30 ms into the new filter, where
// the delay follower puts it.
const int kInReachFrom = 0, kLostReachTo = 1280, kPoorReachTo = 640;
// A trial of what a search found runs up to 30 s of far-end sound: begun
// over a near talker (the far end's and his turns overlap), it shows that
// it cancels better only once the far end talks alone.
const int kSearchTrialFrames = 1500;
const int kSearchTargetLag = EchoCancellerCore::kHeadroomMs * EchoCanceller::kRate / 1000;
// The filter in use finds an echo ahead of its start (EchoAtStart: its
// first stages hold this much more of it per stage than the stages from
// 12 ms in) while it cancels 10 to 30 dB, over checks every few frames of
// far-end sound, so many in a row: a new filter is tried with the echo the
// headroom into it. After one that was given up, twice as many checks.
const double kAheadRatio = 4.0;
const int kAheadEvery = 5, kAheadChecks = 3, kMostAheadChecks = 24;

}  // namespace

EchoCanceller::EchoCanceller()
    : core_(new EchoCancellerCore), far_(kHistoryFrames, kFrameSamples), reference_(kFrameBytes) {}

EchoCanceller::~EchoCanceller() { Reset(); }

int EchoCanceller::Init(int rate, int ms) {
  if (rate != kRate || ms != 20) return 0;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  pool_.reset(new FramePool(kMaxWaiting + 1, kFrameBytes));
  notReady_ = 0;
  dropNextNear_ = 0;
  droppedFar_ = droppedNear_ = 0;
  recentIn_ = recentOut_ = 0.0;
  farPeak_ = 0.0;
  nearTalkFrames_ = 0;
  far_.Reset();
  nearClock_.Reset();
  farClock_.Reset();
  haveTimeBase_ = nearSeen_ = farSeen_ = false;
  Unpair();
  baseOffset_ = 0;
  realign_ = kLookaheadSamples;
  // Bad core parameters are reported by the result only; frames then pass
  // through unprocessed because the core refuses every block.
  if (!core_->Init(kRate, 2.0f, 128.0f)) return 0;
  suppressor_.Reset(core_->Filter()->Bands(), kFrameSamples);
  suppressHold_ = 0;
  refitFrames_ = refitHeard_ = settledFrames_ = coveredFrames_ = refitPause_ = 0;
  memoryComingBack_ = false;
  core_->SetSuppressor(&suppressor_);
  return 1;
}

void EchoCanceller::Reset() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  notReady_ = 1;
  pool_.reset();
}

void EchoCanceller::SetCallback(void* user, AudioCaptureCallback callback) {
  user_ = user;
  callback_ = callback;
}

int EchoCanceller::QueuedFrames() const { return pool_ ? pool_->Count() : 0; }

bool EchoCanceller::Exchange(AudioFrame** frame, int kind) {
  if (!frame || !*frame || notReady_ || !pool_) return false;
  // Only whole frames enter the pool: a frame of another size would later be
  // handed to a device in place of a full one.
  if (!(*frame)->data || (*frame)->len != kFrameBytes) return false;
  // A full queue: the oldest waiting near frame goes on with what is there.
  if (pool_->Count() >= kMaxWaiting) PairWaiting(pool_->Count() - 1);
  if (pool_->FreeCount() == 0) return false;
  AudioFrame* q = *frame;
  q->kind = kind;
  pool_->Push(q, 1);
  *frame = pool_->TakeFree();
  return true;
}

double EchoCanceller::TimeOf(const AudioFrame* frame) {
  if (!haveTimeBase_) {
    haveTimeBase_ = true;
    timeBase_ = frame->time;
  }
  return static_cast<double>(static_cast<int32_t>(frame->time - timeBase_));
}

int EchoCanceller::OnFarFrame(AudioFrame** frame) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!Exchange(frame, AudioFrame::kFar)) return 0;
  TakeFar(pool_->Get(pool_->Count() - 1));
  pool_->Remove(pool_->Count() - 1);
  PairWaiting();
  return 1;
}

// A played frame is kept by its place in the far stream; a frame that holds
// nothing newly played is only exchanged.
void EchoCanceller::TakeFar(AudioFrame* q) {
  if (q->seq == AudioFrame::kNoSeq) return;
  // The far decision serves the microphone gain alone (the near one goes out
  // with its frame): without a control to steer it is not made.
  q->vad = GainSteers() ? farVad_.Detect(q->data, kFrameSamples) : 0;
  if (farSeen_ && q->seq < lastFarSeq_) {
    // The playback started again: a new far stream.
    far_.Reset();
    farClock_.Reset();
    Unpair();
  }
  farSeen_ = true;
  lastFarSeq_ = q->seq;
  const int64_t index = static_cast<int64_t>(q->seq) * kFrameSamples;
  far_.Store(index, q->data, kFrameSamples, q->vad);
  farClock_.Observe(index + kFrameSamples, TimeOf(q), kRate);
}

int EchoCanceller::OnNearFrame(AudioFrame** frame) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!Exchange(frame, AudioFrame::kNear)) return 0;
  AudioFrame* q = pool_->Get(pool_->Count() - 1);
  if (nearSeen_ && q->seq <= lastNearSeq_) {
    // The capture started again: what waits goes on, then a new near stream.
    PairWaiting(pool_->Count() - 1);
    nearClock_.Reset();
    Unpair();
  }
  nearSeen_ = true;
  lastNearSeq_ = q->seq;
  nearClock_.Observe((static_cast<int64_t>(q->seq) + 1) * kFrameSamples, TimeOf(q), kRate);
  captureFilter_.Apply(q->data, kFrameSamples);
  q->vad = nearVad_.Detect(q->data, kFrameSamples);
  PairWaiting();
  return 1;
}

void EchoCanceller::Unpair() {
  offsetKnown_ = false;
  jumps_.Reset();
  trial_.Stop();
  haveLearnt_ = false;
  wideSearch_ = 0;
  unannounced_ = 0;
  follow_ = 0;
  follower_.Reset();
  search_.Drop();
  searchTrial_ = searchTried_ = false;
  searchRepeats_ = 0;
  searchRepeatWait_ = 2;
  lostFrames_ = poorFrames_ = 0;
  aheadChecks_ = 0;
  aheadWait_ = kAheadChecks;
}

void EchoCanceller::Realign(int delta) {
  realign_ += delta;
  follower_.PairingMoved(delta);
}

// The far place played at the time a near place was captured, from the
// streams' starts, kept while the estimates stay within a few milliseconds.
// While the delay follower finds the echo where the pairing puts it, a new
// estimate leaves the pairing where it is: the echo tells better than the
// stamps where it lies.
void EchoCanceller::UpdateOffset() {
  if (!nearClock_.Known() || !farClock_.Known()) return;
  const double ms = nearClock_.StartMs() - farClock_.StartMs();
  const int64_t target = static_cast<int64_t>(std::llround(ms * kRate / 1000.0));
  if (!offsetKnown_) {
    baseOffset_ = target;
    offsetKnown_ = true;
  } else if (std::llabs(target - baseOffset_) > kRetargetSamples) {
    const int64_t delta = target - baseOffset_;
    if (unannounced_ != 0 && std::llabs(delta - unannounced_) <= kRetargetSamples) {
      // The stamps show late a move of the echo that the jump finder found
      // and the pairing took already: the pairing stays.
      follow_ -= delta;
      baseOffset_ = target;
      unannounced_ = 0;
      return;
    }
    if (follower_.Confirmed()) follow_ -= delta;
    baseOffset_ = target;
    // The far stream moved as the stamps show (a playback that ran dry and
    // went on later) or they err. The filter in use has been unlearning the
    // echo since the stream moved; where it fitted when it last cancelled
    // well, moved as the stamps say, is tried with what it had learnt then.
    stampMoves_ += delta;
    stampSearch_ = kStampSearchFrames;
    const int64_t learnt = learntPairing_ + stampMoves_;
    if (haveLearnt_ && !trial_.Active() && TryPairing(learnt - PairOffset(), &learnt_)) PrimeTrial(learnt, nearEnd_);
  }
}

void EchoCanceller::PairWaiting(int forceAllBut) {
  if (!pool_) return;
  UpdateOffset();
  // The playback stalled or stopped: the newest near frame's far audio is so
  // far off that waiting cannot help; what waits goes on.
  bool stalled = false;
  if (far_.Started() && offsetKnown_ && pool_->Count() > 0) {
    const AudioFrame* newest = pool_->Get(pool_->Count() - 1);
    const int64_t needed = static_cast<int64_t>(newest->seq) * kFrameSamples + FarNeeded() + kFrameSamples;
    stalled = needed - far_.End() > static_cast<int64_t>(kMaxWaiting) * kFrameSamples;
  }
  while (pool_->Count() > 0) {
    AudioFrame* near = pool_->Get(0);
    bool ready = stalled || (forceAllBut >= 0 && pool_->Count() > forceAllBut) || !far_.Started();
    if (!ready && offsetKnown_) {
      const int64_t needed = static_cast<int64_t>(near->seq) * kFrameSamples + FarNeeded() + kFrameSamples;
      ready = needed <= far_.End();
    }
    // Until the streams are tied together a near frame waits as long as the
    // queue allows.
    if (!ready) ready = pool_->Count() >= kMaxWaiting;
    if (!ready) break;
    ProcessNear(near);
    pool_->Remove(0);
  }
}

namespace {
double FramePower(const int16_t* samples) {
  double sum = 0.0;
  for (int i = 0; i < EchoCanceller::kFrameSamples; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return sum / EchoCanceller::kFrameSamples;
}
}  // namespace

void EchoCanceller::SuppressSkippedFrame(int16_t* samples) {
  if (!(recentIn_ > 0.0) || recentOut_ >= recentIn_) return;
  const double gain = std::sqrt(recentOut_ / recentIn_);
  for (int i = 0; i < kFrameSamples; ++i) samples[i] = static_cast<int16_t>(std::lround(samples[i] * gain));
}

void EchoCanceller::ProcessNear(AudioFrame* near) {
  follower_.AddNear(static_cast<int64_t>(near->seq) * kFrameSamples, near->data, kFrameSamples);
  CancelEcho(near);
  // With cancelling on, the lag in use is left only while the filter leaves
  // much of the echo (less than 10 dB taken out of the recent frames).
  const bool echoLeft = !aecOn_ || recentOut_ * 10.0 > recentIn_;
  // Below 30 dB a fitting filter does better (35 dB and more in a room; a
  // room whose last echoes lie past the filter's end leaves 15 to 25 dB).
  const bool fitsPoorly = aecOn_ && recentOut_ * 1000.0 > recentIn_;
  const int64_t end = (static_cast<int64_t>(near->seq) + 1) * kFrameSamples;
  NoteNearTalk(near->data);
  if (followerTrialTaken_) {
    // The follower's move fitted: what the filter had learnt is tried
    // where the move puts it, to the sample.
    followerTrialTaken_ = false;
    TryLearntAfterFollower(end);
  }
  // While a pairing the search found is on trial, the follower waits: it
  // looks near the pairing in use only, and the echo lies elsewhere.
  if (followOn_ && far_.Started() && offsetKnown_ && !(searchTrial_ && trial_.Active())) {
    // The follower works at the pairing it put the echo in: while a move
    // of its own is on trial, the trial's.
    const bool followersTrial = trial_.Active() && (!trial_.KeepsFilter() || FollowerTrialOn());
    const int64_t followed = followersTrial ? trial_.Shift() : 0;
    follower_.SetFilterStart(followersTrial ? core_->BaseDelay() : core_->BulkDelay());
    const int shift = follower_.Follow(far_, PairOffset() + followed, echoLeft, fitsPoorly, nearTalkFrames_ > 0,
                                       followed == 0);
    if (shift != 0 && follower_.LastMoveRelocated()) {
      // A move that puts the echo elsewhere in the filter is tried first
      // (instead of a trial of the stamps' pairing, or on from the follower's).
      if (!TryPairing(followed + shift, nullptr)) follow_ += followed + shift;
    } else if (jumpTrial_ && trial_.Active()) {
      // Every pairing moves alike, but the one on trial where a jump of
      // the echo was found to the sample stays there.
      follow_ += shift;
      trial_.InUseMoved(shift);
    } else if (shift != 0 && aecOn_ && (!trial_.Active() || FollowerTrialOn())) {
      // The follower brings the echo back where the filter learnt it. The
      // levels it goes by correlate with the near talker's own voice too,
      // where the far audio holds a faint copy of it (the far side's
      // leftover echo of him): so the move goes on trial with what the
      // filter in use holds, and is taken only once it cancels better.
      TryFollowersMove(followed + shift, end, !echoLeft);
    } else if (shift != 0 && followed != 0 && !haveLearnt_) {
      // A move found at the pairing on trial with a new filter (where the
      // follower put the echo), before the canceller ever cancelled well:
      // nothing shows the echo moved rather than that the near talker set
      // the follower off (both talking, his voice coming back in the far
      // audio). Only the pairing on trial moves; the one in use keeps to
      // the stamps until a trial takes over.
      trial_.InUseMoved(-shift);
    } else {
      follow_ += shift;
      if (shift != 0) TryLearntAfterFollower(end);
    }
  }
}

void EchoCanceller::NoteNearTalk(const int16_t* nearIn) {
  const double nearPower = FramePower(nearIn), farPower = FramePower(reference_.data);
  farPeak_ = std::max(farPower, farPeak_ * kFarPeakDecay);
  if (nearPower > kActivePower && nearPower > kNearTalkRatio * farPeak_)
    nearTalkFrames_ = kNearTalkFrames;
  else if (nearTalkFrames_ > 0)
    --nearTalkFrames_;
}

void EchoCanceller::TryFollowersMove(int64_t shift, int64_t end, bool cancelsNow) {
  // What the filter in use holds fits at the move where it had learnt the
  // echo (cancelled well once, or cancels part of it now); else a new
  // filter learns it there.
  const bool keep = haveLearnt_ || cancelsNow;
  LatticeFilter::State now;
  if (keep) core_->Filter()->Lattice().SaveState(&now);
  if (!TryPairing(shift, keep ? &now : nullptr)) {
    follow_ += shift;
    return;
  }
  followerTrial_ = true;
  PrimeTrial(PairOffset() + shift, end, kLearnSamples, true);
}

void EchoCanceller::CancelEcho(AudioFrame* near) {
  if (dropNextNear_) {
    // The echo arrives too late for the filter: this frame skips the core,
    // and the next one is paired with the far audio this one would have had.
    dropNextNear_ = 0;
    ++droppedNear_;
    Realign(-kFrameSamples);
    if (aecOn_) SuppressSkippedFrame(near->data);
    std::memcpy(filterOut_, near->data, kFrameBytes);
    if (callback_) callback_(user_, near, near->data, near->len);
    return;
  }
  int farVad = 0;
  int held = 0;
  if (far_.Started() && offsetKnown_)
    held = far_.Read(static_cast<int64_t>(near->seq) * kFrameSamples + PairOffset(), reference_.data, kFrameSamples,
                     &farVad);
  // Nothing played at this time: a dither reference, as for a silent far end.
  if (held == 0)
    for (int i = 0; i < kFrameSamples; ++i) reference_.data[i] = static_cast<int16_t>(rand() & 0xF);
  reference_.vad = farVad;
  if (autoGainOn_) autoGain_.Run(held > 0 ? &reference_ : nullptr, near);
  std::memcpy(out_, near->data, kFrameBytes);
  if (aecOn_) {
    jumps_.AddNear(static_cast<int64_t>(near->seq) * kFrameSamples, near->data);
    nearEnd_ = (static_cast<int64_t>(near->seq) + 1) * kFrameSamples;
    // A realignment request from any block of the frame counts, not only the
    // last block's.
    int state = 0;
    const int block = kFrameSamples / kBlocksPerFrame;
    const double in = FramePower(out_);
    suppressor_.BeginFrame(suppressHold_ > 0);
    for (int b = 0; b < kBlocksPerFrame; ++b) {
      core_->Process(reference_.data + b * block, out_ + b * block, out_ + b * block, block);
      if (core_->State() != 0) state = core_->State();
    }
    // When the trial's filter takes over, what the one in use asked for goes.
    const bool trialTook = trial_.Active() && RunTrial(near, reference_.data);
    if (trialTook) state = 0;
    const double out = FramePower(out_);
    recentIn_ = 0.8 * recentIn_ + 0.2 * in;
    recentOut_ = 0.8 * recentOut_ + 0.2 * out;
    RefitAfterPathChange();
    KeepWhatWasLearnt();
    WatchForJumps(near, in, out);
    SearchWide(nearEnd_);
    SearchAroundStamps(nearEnd_);
    LookForLostEcho(nearEnd_);
    KeepEchoInsideFilter();
    UpdateSuppression();
    std::memcpy(filterOut_, out_, kFrameBytes);
    // What the suppressor took out of the in-use filter's output goes (a
    // filter that took over gives out its own).
    if (!trialTook && suppressOn_) suppressor_.Apply(out_, kFrameSamples);
    if (state > 0) dropNextNear_ = 1;
    if (state < 0) {
      // The echo comes too early: the reference moves 20 ms later.
      ++droppedFar_;
      Realign(kFrameSamples);
    }
  }
  // Cancelling switched off: a trial ends unheard.
  if (!aecOn_ && trial_.Active()) {
    TrialEnded(trial_.Shift(), trial_.KeepsFilter());
    trial_.Stop();
  }
  if (!aecOn_) std::memcpy(filterOut_, out_, kFrameBytes);
  if (callback_) callback_(user_, near, out_, near->len);
}

bool EchoCanceller::Collapsed() const { return recentOut_ * kCollapsed > recentIn_; }

bool EchoCanceller::FarTalks() const { return FramePower(reference_.data) > kActivePower; }

void EchoCanceller::UpdateSuppression() {
  // A filter that adds echo has lost it: held for a second, or until it
  // cancels well again, and at least to the end of the refit after the
  // path changed. A refit the canceller found (a search or a trial of what
  // the filter had learnt) while cancelling is poor holds it a little
  // beyond its end. (A suspected jump alone does not: near speech raises it
  // too.)
  const bool collapsed = Collapsed();
  const bool refitting = (stampSearch_ > 0 || wideSearch_ > 0 || KeptTrialOn()) && collapsed;
  if (suppressor_.OnsetSeen())
    suppressHold_ = kSuppressHoldFrames;
  else if (suppressHold_ > 0)
    suppressHold_ = suppressor_.Refitted() ? 0 : suppressHold_ - 1;
  if (refitFrames_ > 0 && suppressHold_ < 1) suppressHold_ = 1;
  if (refitting && suppressHold_ < kRefitHoldFrames) suppressHold_ = kRefitHoldFrames;
}

void EchoCanceller::RefitAfterPathChange() {
  if (refitFrames_ > 0 && FarTalks()) {
    --refitFrames_;
    ++refitHeard_;
    settledFrames_ = recentOut_ * kWellCancelled < recentIn_ ? settledFrames_ + 1 : 0;
    coveredFrames_ = recentOut_ * kRefitNearShare < recentIn_ ? 0 : coveredFrames_ + 1;
    // Refit; or a new filter that learns next to nothing of the echo
    // while the far end talks has a near talker over it (the old filter,
    // led off by him, added echo in a pause of his), at the check or after
    // it (he paused over the check, or began later): the refit gives way,
    // and he is heard. It held the suppressor on, and the lattice at its
    // shortest memory, which follows him most: both go back.
    const bool nearTalker = (refitHeard_ == kRefitCheckFrames && coveredFrames_ > 0) ||
                            (refitHeard_ > kRefitCheckFrames && coveredFrames_ >= kCoveredFrames);
    if (nearTalker) {
      refitPause_ = kRefitFrames;
      suppressHold_ = 0;
      LatticeFilter::LengthenMemory(memoryBeforeRefit_);
    }
    if (settledFrames_ >= kSettledFrames && !nearTalker) memoryComingBack_ = true;
    if (settledFrames_ >= kSettledFrames || nearTalker) refitFrames_ = 0;
  }
  TakeMemoryBack();
  // After a refit gave way to a near talker, the filter he leads off adds
  // echo again in his pauses: it keeps what it learns for a while.
  if (refitPause_ > 0) --refitPause_;
  // Only a filter that has lost the path restarts: after a change its output
  // holds about as much as its input. One that still takes 20 dB off the
  // last frames saw a moment's excess (its output over a loopback's echo
  // fading into a pause of the far end), and a restart would throw away a
  // fit of seconds.
  const bool collapsed = Collapsed();
  if (suppressor_.OnsetSeen() && collapsed && refitFrames_ == 0 && refitPause_ == 0 && core_->Filter()) {
    // What the filter learnt fitted the old path: it learns the new one
    // from nothing, as a new filter does within a few hundred milliseconds,
    // where the old fit took seconds to fade.
    memoryBeforeRefit_ = LatticeFilter::Memory();
    core_->Filter()->Lattice().Restart();
    refitFrames_ = kRefitFrames;
    refitHeard_ = settledFrames_ = coveredFrames_ = 0;
    memoryComingBack_ = false;
  }
  // The lattice learns at its shortest memory until then; once refit it
  // lengthens its memory by itself as its profile settles, and takes back
  // its former one.
  if (refitFrames_ > 0 && core_->Filter()) core_->Filter()->Lattice().ShortenMemory();
}

void EchoCanceller::TakeMemoryBack() {
  if (!memoryComingBack_) return;
  if (refitFrames_ > 0 || refitPause_ > 0) {
    memoryComingBack_ = false;
    return;
  }
  if (!FarTalks()) return;
  float memory = 1.0f - static_cast<float>((1.0 - LatticeFilter::Memory()) * kMemoryBackStep);
  if (!(memory < memoryBeforeRefit_)) {
    memory = memoryBeforeRefit_;
    memoryComingBack_ = false;
  }
  LatticeFilter::LengthenMemory(memory);
}

void EchoCanceller::KeepWhatWasLearnt() {
  if (++sinceLearnt_ < kLearntEvery || KeptTrialOn() || jumps_.Gathering() || !core_->Filter()) return;
  if (!(recentOut_ * kWellCancelled < recentIn_)) return;
  sinceLearnt_ = 0;
  core_->Filter()->Lattice().SaveState(&learnt_);
  haveLearnt_ = true;
  // The trial's filter starts without a bulk delay: the pairing counts in
  // the one this filter learnt at (it heard the far audio that much older).
  learntPairing_ = PairOffset() - core_->BulkDelay();
  // While a move of the echo elsewhere in the filter is on trial, the
  // follower holds the echo at that trial's pairing.
  learntLag_ = follower_.Lag() - (trial_.Active() && follower_.Locked() ? static_cast<int>(trial_.Shift()) : 0);
  stampMoves_ = 0;
}

// While no other move is on trial: after the filter cancelled well, a jump
// of the echo that nothing announced is looked for, and where one is found,
// what the filter had learnt is tried at the pairing the echo moved to.
void EchoCanceller::WatchForJumps(const AudioFrame* near, double in, double out) {
  if (!findJumps_ || !haveLearnt_ || KeptTrialOn()) {
    jumps_.Drop();
    return;
  }
  // The far end talks in the frame where it does in its last block.
  const int64_t place = static_cast<int64_t>(near->seq) * kFrameSamples;
  if (!jumps_.Watch(place, in, out, core_->FarActive())) return;
  int64_t pairing = 0;
  if (jumps_.Find(far_, learntPairing_ + stampMoves_, learnt_, *core_, &pairing))
    TryLearntAt(pairing, place + kFrameSamples);
  // The echo moved: the playback may break off again, or broke off more
  // than once already. Where it matched best without a move (near speech
  // over it) or nowhere (the room changed), it did not.
  wideSearch_ = jumps_.LastSawAMove() ? kWideSearchFrames : 0;
  wideMisses_ = 0;
}

// The delay follower moved the pairing after an echo that had gone beyond
// the filter's reach: what the filter had learnt fits where the echo lies
// at the lag it was learnt at, which the jump finder finds to the sample.
void EchoCanceller::TryLearntAfterFollower(int64_t end) {
  if (!findJumps_ || !haveLearnt_ || trial_.Active() || !aecOn_) return;
  const int64_t learnt = learntPairing_ + stampMoves_;
  int64_t pairing = 0;
  if (jumps_.FindNear(far_, learnt, learnt_, *core_, PairOffset() + learntLag_ - follower_.Lag(), &pairing))
    TryLearntAt(pairing, end);
}

// A move the stamps show roughly (a playback stall: they carry it to within
// a few tens of milliseconds) is found to the sample around it; what the
// filter had learnt is then tried there in place of any trial on but a
// jump's.
void EchoCanceller::SearchAroundStamps(int64_t end) {
  if (stampSearch_ <= 0) return;
  --stampSearch_;
  if (!findJumps_ || !haveLearnt_ || (jumpTrial_ && trial_.Active()) || !Collapsed()) {
    stampSearch_ = 0;
    return;
  }
  if (stampSearch_ % kStampSearchEvery != 0 || !core_->FarActive()) return;
  int64_t pairing = 0;
  if (!jumps_.FindAround(far_, learntPairing_ + stampMoves_, learnt_, *core_, &pairing)) return;
  stampSearch_ = 0;
  TryLearntAt(pairing, end);
}

// After a jump was suspected, while cancelling stays poor: the playback
// may have broken off again and again, each time before a search over the
// last break could end. What the filter had learnt is looked for over a
// wide span; a pairing found there is tried in place of a jump's trial of
// another pairing, and takes over only once it cancels better.
void EchoCanceller::SearchWide(int64_t end) {
  if (wideSearch_ <= 0) return;
  --wideSearch_;
  if (!findJumps_ || !haveLearnt_ || stampSearch_ > 0 || (KeptTrialOn() && !jumpTrial_)) return;
  if (wideSearch_ % kWideSearchEvery != 0 || !core_->FarActive() || !Collapsed()) return;
  // No copy of what the filter had learnt twice in a row (a break within
  // the stretch compared spoils one search, the next finds where the echo
  // went): the room changed, or near speech covers the echo.
  int64_t pairing = 0;
  if (!jumps_.FindWide(far_, learntPairing_ + stampMoves_, learnt_, *core_, &pairing)) {
    if (++wideMisses_ >= kWideMisses) wideSearch_ = 0;
    return;
  }
  wideMisses_ = 0;
  // The echo lies where the pairing in use puts it (the last break was
  // refit already).
  if (std::llabs(pairing - PairOffset()) < kMinJumpShift) return;
  if (trial_.Active() && std::llabs(PairOffset() + trial_.Shift() - pairing) < kMinJumpShift) return;
  TryLearntAt(pairing, end);
}

void EchoCanceller::LookForLostEcho(int64_t end) {
  // A search started in the frame before ends in this one (each half costs
  // about as much as 30 frames' cancelling), whatever came since.
  int64_t offset = 0;
  if (search_.Started()) {
    if (search_.Finish(&offset)) TrySearchFound(offset, end);
    return;
  }
  if (recentOut_ * kLostWorksShare < recentIn_) lostFrames_ = 0;
  if (recentOut_ * kPoorWorksShare < recentIn_) poorFrames_ = 0;
  // A filter that cancelled well lately is refit from what it had learnt
  // (the jump finder, the searches around the stamps' move and wide): the
  // search waits until they have had their time.
  const bool lost = recentOut_ * kLostShare > recentIn_, poor = recentOut_ * kPoorShare > recentIn_;
  if (!searchLost_ || !poor || (haveLearnt_ && sinceLearnt_ < kLearntLately)) return;
  if ((searchTrial_ && trial_.Active()) || KeptTrialOn()) return;
  // The far end talks where the stamps put the frame's far audio, or in
  // the newest that came in (the pairing in use may lie where none has).
  const int64_t stamps = PairOffset() - follow_;
  int16_t played[kFrameSamples];
  const int64_t place = std::min(end + stamps, far_.End()) - kFrameSamples;
  if (far_.Read(place, played, kFrameSamples, nullptr) < kFrameSamples || !(FramePower(played) > kActivePower)) return;
  if (lost) ++lostFrames_;
  ++poorFrames_;
  if (lostFrames_ < kLostFrames && poorFrames_ < kPoorFrames) return;
  searchLostFit_ = lostFrames_ >= kLostFrames;
  lostFrames_ = poorFrames_ = 0;
  searchNear_.resize(EchoPathSearch::kNearSamples);
  if (!jumps_.RecentNear(end, searchNear_.data(), EchoPathSearch::kNearSamples)) return;
  // Around where the stamps put the echo (the delay follower's moves may
  // have taken the pairing far off), and in turn around the pairing in use
  // where that lies elsewhere.
  const bool aroundInUse = std::llabs(follow_) > EchoPathSearch::kEarly && (searchTurn_++ & 1);
  search_.Start(far_, searchNear_.data(), end, aroundInUse ? PairOffset() : stamps);
}

void EchoCanceller::TrySearchFound(int64_t offset, int64_t end) {
  if ((searchTrial_ && trial_.Active()) || KeptTrialOn() || !aecOn_) return;
  // The filter in use holds the echo where it was found: its fit is off
  // for another reason (a changed room, a near talker), which it finds by
  // itself. Nor is a trial on replaced whose filter holds it.
  const int reachTo = searchLostFit_ ? kLostReachTo : kPoorReachTo;
  const int64_t lagNow = PairOffset() - core_->BulkDelay() - offset;
  if (lagNow >= kInReachFrom && lagNow <= reachTo) return;
  if (trial_.Active()) {
    const int64_t lagOnTrial = PairOffset() + trial_.Shift() - offset;
    if (lagOnTrial >= kInReachFrom && lagOnTrial <= reachTo) return;
  }
  const int64_t pairing = offset + kSearchTargetLag;
  // A pairing tried before and given up (the near talker over the echo
  // hid how well it cancels) is tried again after twice as many searches
  // each time that find it; another at once.
  if (searchTried_ && std::llabs(pairing - searchPairing_) < kSameSearchPairing) {
    if (++searchRepeats_ < searchRepeatWait_) return;
    searchRepeatWait_ = std::min(2 * searchRepeatWait_, kMostSearchRepeats);
  } else {
    searchRepeatWait_ = 2;
  }
  searchRepeats_ = 0;
  if (trial_.Active()) TrialEnded(trial_.Shift(), trial_.KeepsFilter());
  if (!TryPairing(pairing - PairOffset(), nullptr)) return;
  searchTrial_ = searchTried_ = true;
  searchPairing_ = pairing;
  trial_.GiveUpAfter(kSearchTrialFrames);
  PrimeTrial(pairing, end);
}

void EchoCanceller::KeepEchoInsideFilter() {
  if (!aecOn_ || trial_.Active() || !core_->Filter() || nearTalkFrames_ > 0) {
    aheadChecks_ = 0;
    return;
  }
  if (!FarTalks() || ++aheadFrames_ % kAheadEvery != 0) return;
  const bool cancelsPart = recentOut_ * kLostWorksShare < recentIn_ && recentOut_ * kWellCancelled > recentIn_;
  if (!cancelsPart || !(core_->Filter()->Lattice().EchoAtStart() > kAheadRatio)) {
    aheadChecks_ = 0;
    return;
  }
  if (++aheadChecks_ < aheadWait_) return;
  aheadChecks_ = 0;
  // The new filter starts without a bulk delay: the echo, at the in-use
  // filter's start or ahead of it, goes the headroom into it.
  const int64_t shift = kSearchTargetLag - core_->BulkDelay();
  if (!TryPairing(shift, nullptr)) return;
  headroomTrial_ = true;
  // It learns the echo from the last stretch of audio first: the path
  // changed a second or two ago, and that is all the new path's.
  PrimeTrial(PairOffset() + shift, nearEnd_, kLearnSamples, true);
  aheadWait_ = std::min(2 * aheadWait_, kMostAheadChecks);
}

void EchoCanceller::TryLearntAt(int64_t pairing, int64_t end) {
  const int64_t shift = pairing - PairOffset();
  if (std::llabs(shift) < kMinJumpShift) return;
  if (trial_.Active()) TrialEnded(trial_.Shift(), trial_.KeepsFilter());
  if (!TryPairing(shift, &learnt_)) return;
  jumpTrial_ = true;
  trialMove_ = pairing - (learntPairing_ + stampMoves_);
  PrimeTrial(pairing, end);
}

// The trial's filter hears the last few hundred milliseconds at its
// pairing, holding what it knew of the echo: its delay line and its model
// of the far audio are then those of now, and it fits from its first frame.
void EchoCanceller::PrimeTrial(int64_t pairing, int64_t end, int samples, bool learn) {
  std::vector<int16_t> nearPast(samples), farPast(samples);
  if (!jumps_.RecentNear(end, nearPast.data(), samples)) return;
  far_.Read(end - samples + pairing, farPast.data(), samples, nullptr);
  trial_.Prime(farPast.data(), nearPast.data(), samples, EchoJumpFinder::kBankWindow, learn);
}

// A trial on already gives way: the follower's new move stands in for its
// own, and a trial of the stamps' pairing moved nothing.
bool EchoCanceller::TryPairing(int64_t shift, const LatticeFilter::State* learnt) {
  trial_.Stop();
  jumpTrial_ = followerTrial_ = searchTrial_ = headroomTrial_ = false;
  return aecOn_ && trial_.Start(shift, *core_, learnt);
}

void EchoCanceller::TrialEnded(int64_t shift, bool keptFilter) {
  // The search's pairing, and one that brings the echo inside the filter,
  // were no moves of the follower's.
  if (searchTrial_ || headroomTrial_) return;
  // The follower took its move as made; it was not. A move of its own that
  // was hardly judged (the far end fell silent) it finds and tries again.
  if (!keptFilter || (followerTrial_ && trial_.JudgedFrames() >= PairingTrial::kSettleFrames))
    follower_.PairingMoved(static_cast<int>(-shift));
}

bool EchoCanceller::RunTrial(AudioFrame* near, const int16_t* inUseReference) {
  const int64_t place = static_cast<int64_t>(near->seq) * kFrameSamples + PairOffset() + trial_.Shift();
  // Nothing played at that time: a dither of the trial's own, so that the
  // trial changes nothing of what the pairing in use gets.
  if (far_.Read(place, trialReference_, kFrameSamples, nullptr) == 0)
    for (int i = 0; i < kFrameSamples; ++i) {
      trialDither_ = trialDither_ * 1103515245u + 12345u;
      trialReference_[i] = static_cast<int16_t>((trialDither_ >> 16) & 0xF);
    }
  const double active = kFarActiveRms * kFarActiveRms;
  const bool farActive = FramePower(inUseReference) > active || FramePower(trialReference_) > active;
  const int64_t shift = trial_.Shift();
  const bool keptFilter = trial_.KeepsFilter();
  switch (trial_.Run(trialReference_, near->data, out_, farActive, trialOut_)) {
    case PairingTrial::kTaken:
      core_ = trial_.TakeCore();
      core_->SetSuppressor(&suppressor_);
      follow_ += shift;
      // The follower put the echo where a new filter learnt it; with a
      // filter that had learnt it before, the echo moves with the pairing,
      // unless the pairing was found where a jump of the echo had taken it:
      // that brings the echo back where the follower holds it.
      if (keptFilter && !jumpTrial_ && !followerTrial_) follower_.PairingMoved(static_cast<int>(shift));
      if (jumpTrial_) unannounced_ += trialMove_;
      followerTrialTaken_ = followerTrial_;
      // The echo lies where the search found it, whatever the follower
      // held (it looks near the pairing only): it finds it anew there.
      if (searchTrial_) follower_.Reset();
      // The echo moved with the pairing, where the new filter found it.
      if (headroomTrial_) {
        follower_.PairingMoved(static_cast<int>(shift));
        aheadWait_ = kAheadChecks;
      }
      searchTrial_ = headroomTrial_ = false;
      std::memcpy(out_, trialOut_, kFrameBytes);
      return true;
    case PairingTrial::kGivenUp:
      TrialEnded(shift, keptFilter);
      searchTrial_ = headroomTrial_ = false;
      return false;
    default:
      return false;
  }
}

int EchoCanceller::PreparePlayback(int16_t* samples, int lenBytes) {
  if (!samples || lenBytes <= 0) return 0;
  const int count = lenBytes / 2;
  bool silent = true;
  for (int i = 0; i < count && silent; ++i) silent = samples[i] == 0;
  if (silent)
    for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(rand() & 0xF);
  // Playback frames are 320 samples; a shorter buffer is filtered as far as it goes.
  playbackFilter_.Apply(samples, count < kFrameSamples ? count : kFrameSamples);
  return 0;
}
