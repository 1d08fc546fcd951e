#pragma once
#include <cstdint>
#include <memory>

#include "EchoCancellerCore.h"

// Another pairing of the near stream with the far stream, tried beside the
// one in use before it replaces it: a filter of its own cancels the echo
// with the far audio of that pairing, and takes over only once it leaves
// clearly less echo than the filter in use. So a move of the pairing never
// makes the cancelling worse than it was before the move.
//
// A pairing that puts the echo at another lag of the filter (the room's
// first echo moved near the filter's start) starts with a filter of its
// own. One that puts the echo back at the lag a filter learnt it at (the
// stamps show that the far stream moved) starts with what that filter had
// learnt, and so fits at once where the move is right.
class PairingTrial {
 public:
  enum Verdict { kRunning, kTaken, kGivenUp };
  enum {
    kBlocksPerFrame = 10,
    // Frames (20 ms) of far-end sound before a new filter may take over,
    // and after which a trial that has not is given up (a trial that began
    // in a pause of the far end waits for it); a filter that starts with
    // what the one in use learnt needs less to show that it fits.
    kMinFramesNew = 50,
    kMaxFramesNew = 300,
    kMinFramesKept = 10,
    kMaxFramesKept = 100,
    // Frames of far-end sound after which a trial that did not take over
    // has shown it does not fit (half a second).
    kSettleFrames = 25,
  };

  PairingTrial();
  ~PairingTrial();

  bool Active() const { return core_ != nullptr; }
  // The trial's pairing less the one in use (samples of the far stream).
  int64_t Shift() const { return shift_; }
  bool KeepsFilter() const { return keptFilter_; }
  // Starts (again) at a pairing `shift` from the one in use, with a filter
  // like inUse's that has learnt `learnt` (nothing when null).
  bool Start(int64_t shift, EchoCancellerCore& inUse, const LatticeFilter::State* learnt);
  // Runs the trial's filter over audio that came in before it started
  // (samples: whole blocks), unjudged; the first warmSamples only fill the
  // filter bank's window, and after them the lattice learns nothing of the
  // echo (HoldEchoPath). A filter that starts with what one learnt long
  // before then holds the far audio of now in its delay line and models
  // it, and fits from its first judged frame.
  // learn: the lattice learns the echo from that audio too (a new filter
  // then fits from its first judged frame, as one that learnt before).
  void Prime(const int16_t* reference, const int16_t* near, int samples, int warmSamples, bool learn = false);
  // The pairing in use moved by delta while the trial's stays.
  void InUseMoved(int64_t delta) { shift_ -= delta; }
  // Frames of far-end sound after which the trial on is given up, in place
  // of its kind's: a trial begun over a near talker shows nothing until the
  // far end talks alone.
  void GiveUpAfter(int frames) { mostFrames_ = frames; }
  void Stop();
  // One frame: the far audio of the trial's pairing, the near frame as it
  // came in, and what the filter in use made of it. out receives the
  // trial's output. farActive: the far end talks in this frame.
  Verdict Run(const int16_t* reference, const int16_t* near, const int16_t* inUseOut, bool farActive, int16_t* out);
  // The trial's core, once taken; the trial then ends.
  std::unique_ptr<EchoCancellerCore> TakeCore();
  int Taken() const { return taken_; }
  // Frames of far-end sound the last trial was judged on (so far).
  int JudgedFrames() const { return activeFrames_; }

 private:
  std::unique_ptr<EchoCancellerCore> core_;
  int64_t shift_ = 0;
  bool keptFilter_ = false;
  bool primed_ = false;
  bool fits_ = false;  // holds what the filter in use learnt, or learnt in its priming
  int activeFrames_ = 0;
  int mostFrames_ = 0;
  double inUsePower_ = 0.0, trialPower_ = 0.0;
  int taken_ = 0, givenUp_ = 0;
};
