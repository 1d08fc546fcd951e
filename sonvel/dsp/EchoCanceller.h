#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "AudioFrame.h"
#include "AutoGain.h"
#include "EchoCancellerCore.h"
#include "EchoDelayFollower.h"
#include "EchoJumpFinder.h"
#include "EchoPathSearch.h"
#include "FarHistory.h"
#include "HighPassFilter.h"
#include "PairingTrial.h"
#include "RefitSuppressor.h"
#include "StreamClock.h"
#include "VoiceActivityDetector.h"

class FramePool;
class IVolumeControl;

// Called once for every near frame that leaves the canceller: samples are the
// processed 320 samples, frame the near frame they come from.
typedef void (*AudioCaptureCallback)(void* user, AudioFrame* frame, const int16_t* samples, int lenBytes);

// Sits between the devices and the caller: pairs each captured (near) frame
// with the audio that was played (far) at the time it was captured, cancels
// the echo, steers the microphone volume and hands the result to the capture
// callback. It also prepares the frames about to be played.
//
// Pairing goes by the frames' stamps, not by the order in which the device
// threads hand them in: each frame's seq gives its place in its stream, and
// the earliest start that the frames' times allow ties the two streams'
// places together (StreamClock). Played frames are kept by place
// (FarHistory); a near frame waits (at most kMaxWaiting frames) until the
// audio played at its time has come in. A late thread's burst of frames of
// one kind then changes no pair. Where the echo moves without the stamps
// showing it, the delay follower finds it and moves the pairing after it;
// while it finds the echo where the pairing puts it, the stamps' later
// estimates move nothing by themselves. A move that the filter in use does
// not fit (the echo put elsewhere in it, or the stamps' move) goes on trial
// beside the pairing in use first (PairingTrial) and is taken only once it
// cancels better; so does every move of the follower while cancelling is on
// (its levels follow a near talker's own voice too, where the far audio
// brings a faint copy of it back). Where the filter in use takes next to
// nothing of the echo off for seconds of far-end sound, the echo is looked
// for over the whole span it can lie at (EchoPathSearch), and a filter put
// on trial where it is found.
class EchoCanceller {
 public:
  enum {
    kFrameBytes = 640,
    kFrameSamples = 320,
    // The trial filters run the same blocks as the filter in use.
    kBlocksPerFrame = PairingTrial::kBlocksPerFrame,
    kRate = 16000,
    // Near frames that may wait for their far audio; beyond that (the
    // playback stalled or stopped) the oldest goes on with what is there.
    // A playback thread short of processor time hands its frames in up to
    // a few hundred milliseconds late (on time by their stamps): a near
    // frame that went on without them would leave its echo and set the
    // filter off its fit.
    kMaxWaiting = 25,
    // Far audio kept: 1.6 s, the delay follower's reach and window.
    kHistoryFrames = 80,
    // A new estimate of the streams' offset replaces the one in use only
    // when it differs by more than this (10 ms): the estimates of one
    // steady pair of streams wander by a millisecond or two.
    kRetargetSamples = 160,
    // The reference goes to the core one frame ahead of the near frame's
    // time: a device may report audio as played only after it has reached
    // the loudspeaker (Wine's DirectSound does), so its echo can come in
    // before the played frame's time; this keeps it behind the reference.
    kLookaheadSamples = 320,
    // The audio a trial's filter hears before it is judged: the filter
    // bank's window, the lattice's 128 ms and its far model's first settling.
    kPrimeSamples = 4800,
  };

  EchoCanceller();
  virtual ~EchoCanceller();
  EchoCanceller(const EchoCanceller&) = delete;
  EchoCanceller& operator=(const EchoCanceller&) = delete;

  // Only (16000, 20) is accepted; 0 otherwise (the canceller stays not ready).
  int Init(int rate, int ms);
  void Reset();
  void SetCallback(void* user, AudioCaptureCallback callback);
  void SetAec(int on) { aecOn_ = on; }
  void SetAutoGain(int on) { autoGainOn_ = on; }
  void SetMicrophoneControl(IVolumeControl* control) { autoGain_.SetMicrophone(control); }

  // The device hands in its frame through *frame and goes on with whatever
  // frame *frame holds afterwards (never null: while the canceller is not
  // ready the device keeps its own frame).
  int OnNearFrame(AudioFrame** frame);
  int OnFarFrame(AudioFrame** frame);
  // Dithers an all-zero frame and high-pass filters what is about to be played.
  int PreparePlayback(int16_t* samples, int lenBytes);

  bool Ready() const { return !notReady_; }
  // Whether the automatic gain has a microphone volume to steer.
  bool GainSteers() const { return autoGainOn_ && autoGain_.Microphone() != nullptr; }
  // Frames held: near frames waiting for their far audio.
  int QueuedFrames() const;
  // Realignments since Init: by a far frame (the reference moved 20 ms
  // later) and by a near frame passed on without cancelling (20 ms earlier).
  int DroppedFarFrames() const { return droppedFar_; }
  int64_t PairOffset() const { return baseOffset_ + realign_ + follow_; }
  const EchoDelayFollower& Follower() const { return follower_; }
  // Test hook: without the follower the pairing keeps to the stamps alone.
  void FollowEchoDelay(bool on) { followOn_ = on; }
  const EchoJumpFinder& JumpFinder() const { return jumps_; }
  // Test hook: without the jump finder an echo that jumped is left to the
  // filter and the follower.
  void FindEchoJumps(bool on) { findJumps_ = on; }
  // Test hook: without it an echo that lies where no filter fits is left
  // to the follower and the jump finder.
  void SearchLostEcho(bool on) { searchLost_ = on; }
  // The far audio of the pair processed last (dither where none was played).
  const AudioFrame& LastReference() const { return reference_; }
  EchoCancellerCore& Core() { return *core_; }
  // Another pairing on trial beside the one in use (the follower's moves
  // that put the echo elsewhere in the filter, the stamps' moves).
  const PairingTrial& Trial() const { return trial_; }
  // Test hook: without it the output is the filters' alone.
  void SuppressWhileRefitting(bool on) { suppressOn_ = on; }
  // The frame handed out last as the filters gave it out, before the
  // suppressor took anything out of it.
  const int16_t* FilterOutput() const { return filterOut_; }

 private:
  // Queues the device's frame and gives the device a free one; false (and
  // nothing changes) when the canceller cannot take it.
  bool Exchange(AudioFrame** frame, int kind);
  double TimeOf(const AudioFrame* frame);
  void TakeFar(AudioFrame* frame);
  // Processes the waiting near frames whose far audio is there (all but the
  // newest `keep` when forced).
  void PairWaiting(int forceAllBut = -1);
  void UpdateOffset();
  // The far place, with near place 0, up to which a near frame waits for
  // the far audio: its pairing's, or the pairing's on trial where that
  // lies later.
  int64_t FarNeeded() const { return PairOffset() + (trial_.Shift() > 0 ? trial_.Shift() : 0); }
  // The streams are tied together anew: what the follower found goes.
  void Unpair();
  // Moves the pairing by delta samples on purpose (a realignment).
  void Realign(int delta);
  void ProcessNear(AudioFrame* near);
  void CancelEcho(AudioFrame* near);
  // Runs the pairing on trial over the near frame and takes it or gives it
  // up when it has shown which cancels better; out_ then holds the output.
  // True when it took over.
  bool RunTrial(AudioFrame* near, const int16_t* inUseReference);
  // Whether a trial of a filter that had learnt the echo is on (not one of
  // a move of the echo elsewhere in the filter, with a new filter).
  bool KeptTrialOn() const { return trial_.Active() && trial_.KeepsFilter(); }
  // Whether the trial on is of a move the delay follower found.
  bool FollowerTrialOn() const { return trial_.Active() && followerTrial_; }
  // Tries the follower's move (the pairing `shift` from the one in use)
  // with what the filter in use holds now (the near audio in up to end);
  // cancelsNow: the filter in use takes part of the echo out.
  void TryFollowersMove(int64_t shift, int64_t end, bool cancelsNow);
  // Notes whether the near frame (as captured) holds a near talker far
  // louder than any echo of what was played.
  void NoteNearTalk(const int16_t* nearIn);
  // A trial that did not take over ended.
  void TrialEnded(int64_t shift, bool keptFilter);
  // Keeps what the filter in use has learnt while it cancels well.
  void KeepWhatWasLearnt();
  // Looks for a jump of the echo after the frame (powers before and after
  // the filter) and tries what the filter had learnt where it went.
  void WatchForJumps(const AudioFrame* near, double in, double out);
  // After the delay follower moved the pairing (the near audio in up to
  // end): tries what the filter had learnt where it fits now.
  void TryLearntAfterFollower(int64_t end);
  // After the stamps moved the pairing while cancelling has collapsed: the
  // pairing where what the filter had learnt fits, to the sample, around
  // the one the stamps' move gives (they show a playback stall roughly).
  void SearchAroundStamps(int64_t end);
  // After a jump was suspected, while cancelling stays poor: what the
  // filter had learnt looked for over a wide span (several breaks).
  void SearchWide(int64_t end);
  // While the filter in use takes next to nothing of the echo off, or fits
  // it poorly: after seconds of far-end sound so, where the echo lies is
  // searched for over the whole span it can lie at, and a new filter tried
  // there.
  void LookForLostEcho(int64_t end);
  // Where the filter in use finds the echo beginning ahead of its start
  // (the path shortened by more than the headroom) while it cancels only
  // the rest: a new filter is tried with the echo the headroom into it.
  void KeepEchoInsideFilter();
  // Tries a new filter where a search found the echo (offset: the far
  // place paired with near place 0 there), unless a filter holds it.
  void TrySearchFound(int64_t offset, int64_t end);
  // Tries what the filter had learnt at a pairing (the near audio in up to
  // end).
  void TryLearntAt(int64_t pairing, int64_t end);
  // Primes the trial's filter at its pairing with the audio up to end
  // (samples of it; learn: the filter learns the echo from it too).
  void PrimeTrial(int64_t pairing, int64_t end, int samples = kPrimeSamples, bool learn = false);
  // Tries the pairing `shift` samples from the one in use, with a filter
  // that has learnt `learnt` (a new one when null), in place of any trial
  // on. False when no trial could start.
  bool TryPairing(int64_t shift, const LatticeFilter::State* learnt);
  // Scales a near frame that skips the core by the echo reduction of the
  // recent processed frames, so that no burst of raw echo goes out.
  void SuppressSkippedFrame(int16_t* samples);
  // After a frame: whether the fit is off (the suppressor saw the filter
  // add echo, a refit after the path changed runs, or a search or trial of
  // a refit runs while cancelling is poor), held until the filter cancels
  // well again or for a while.
  void UpdateSuppression();
  // Whether the recent frames' output holds more than a hundredth of their
  // input (the filter takes less than 20 dB off).
  bool Collapsed() const;
  // Whether the far audio of the frame being processed is loud enough to
  // leave an echo worth judging the filter by.
  bool FarTalks() const;
  // After a frame: where the suppressor saw the echo path change (the
  // filter adds echo), the lattice learns the echo anew, at its shortest
  // memory, until it cancels well over a stretch of far-end sound.
  void RefitAfterPathChange();
  // Once refit, the lattice's memory goes back to what it was before, a
  // step each frame of far-end sound, unless a refit begins or gave way.
  void TakeMemoryBack();

  std::unique_ptr<EchoCancellerCore> core_;
  PairingTrial trial_;
  int aecOn_ = 0;
  int dropNextNear_ = 0;
  int droppedFar_ = 0;
  int droppedNear_ = 0;
  void* user_ = nullptr;
  AudioCaptureCallback callback_ = nullptr;
  int notReady_ = 1;
  std::unique_ptr<FramePool> pool_;
  VoiceActivityDetector farVad_, nearVad_;
  HighPassFilter playbackFilter_, captureFilter_;
  AutoGain autoGain_;
  int autoGainOn_ = 1;
  // The pairing.
  FarHistory far_;
  StreamClock nearClock_, farClock_;
  bool haveTimeBase_ = false;
  uint32_t timeBase_ = 0;
  bool nearSeen_ = false, farSeen_ = false;
  uint32_t lastNearSeq_ = 0, lastFarSeq_ = 0;
  bool offsetKnown_ = false;
  int64_t baseOffset_ = 0;  // from the streams' clocks
  int64_t realign_ = 0;     // the delay control's steps
  int64_t follow_ = 0;      // the delay follower's moves
  EchoDelayFollower follower_;
  bool followOn_ = true;
  EchoJumpFinder jumps_;
  bool findJumps_ = true;
  bool jumpTrial_ = false;  // the trial on is of a pairing the jump finder found
  bool followerTrial_ = false;  // ... of a move the delay follower found
  bool followerTrialTaken_ = false;
  // The search for an echo that no filter fits.
  EchoPathSearch search_;
  bool searchLost_ = true;
  bool searchTrial_ = false;  // the trial on is of a pairing it found
  // Far-end frames cancelled next to nothing, and poorly, since the last
  // search; whether that search was for an echo cancelled next to nothing.
  int lostFrames_ = 0, poorFrames_ = 0;
  bool searchLostFit_ = false;
  // The pairing the search found and tried last, the searches that found it
  // again since, and how many of them it waits for before it is tried again.
  bool searchTried_ = false;
  int64_t searchPairing_ = 0;
  int searchRepeats_ = 0, searchRepeatWait_ = 2;
  int searchTurn_ = 0;        // around the stamps' pairing or the one in use
  std::vector<int16_t> searchNear_;
  // Bringing an echo found ahead of the filter inside it: far-end frames
  // counted, checks in a row that found it there, how many it waits for,
  // and whether the trial on is of such a move.
  int aheadFrames_ = 0, aheadChecks_ = 0, aheadWait_ = 3;
  bool headroomTrial_ = false;
  AudioFrame reference_;    // the far audio of the pair being processed
  int16_t out_[kFrameSamples] = {}, filterOut_[kFrameSamples] = {};
  int16_t trialReference_[kFrameSamples] = {}, trialOut_[kFrameSamples] = {};
  uint32_t trialDither_ = 1;
  // What the filter in use had learnt when it last cancelled well, the
  // pairing it worked at then (less its bulk delay), and the stamps' moves
  // kept off the pairing since: the pairing where that filter fits, without
  // a bulk delay, if the stamps are right.
  LatticeFilter::State learnt_;
  bool haveLearnt_ = false;
  int64_t learntPairing_ = 0, stampMoves_ = 0;
  int learntLag_ = 0;  // where the delay follower held the echo then
  int sinceLearnt_ = 0;
  // Frames left to search around the stamps' last move.
  int stampSearch_ = 0;
  // Frames left to search widely after a suspected jump.
  int wideSearch_ = 0;
  int wideMisses_ = 0;  // wide searches in a row that found no copy
  // The move of the echo that the trial on was found at (from where the
  // stamps put what the filter had learnt), and the moves found and taken
  // that the stamps have not shown yet.
  int64_t trialMove_ = 0, unannounced_ = 0;
  // The end of the near audio the filter in use got last (its place).
  int64_t nearEnd_ = 0;
  // Smoothed power of the recent frames before and after the core.
  double recentIn_ = 0.0, recentOut_ = 0.0;
  // The far audio's recent peak power, and the frames left that the delay
  // follower's window holds a near talker.
  double farPeak_ = 0.0;
  int nearTalkFrames_ = 0;
  RefitSuppressor suppressor_;
  int suppressHold_ = 0;  // frames left that the suppressor is held on
  // The refit after the path changed: far-end frames left, heard, those in
  // a row in which the filter cancelled well and in which it took next to
  // nothing off; frames left in which none begins after one gave way to a
  // near talker; the lattice's memory before it, and whether the lattice
  // is taking it back after the refit.
  int refitFrames_ = 0, refitHeard_ = 0, settledFrames_ = 0, coveredFrames_ = 0, refitPause_ = 0;
  float memoryBeforeRefit_ = 0.0f;
  bool memoryComingBack_ = false;
  bool suppressOn_ = true;
  std::recursive_mutex lock_;
};
