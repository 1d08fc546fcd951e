#pragma once
#include <cstdint>
#include <vector>

class FarHistory;

// Finds where the echo lies in the far stream, beside the adaptive filter,
// and follows it when it moves without the frames' stamps showing it: under
// Wine a playback thread short of processor time makes the sound server
// fill the gaps with silence, so the echo moves by tens of milliseconds
// while every frame is still stamped as on time.
//
// The lag of the echo relative to the pairing in use (the near place n is
// paired with the far place n + pairOffset; an echo at lag e came from far
// place n + pairOffset - e) is estimated from the levels of 4-ms blocks of
// the near and far streams, and of their first differences, over 0.5 s
// (between the blocks by the shape of the correlation's peak), from 0.1 s
// ahead of the pairing to 0.8 s behind it. The first confident estimate
// becomes the lag the filter works at (the echo is moved near the filter's
// start when it lies so far in that a room's later echoes would not fit;
// the canceller tries such a move beside the pairing in use before taking
// it, see LastMoveRelocated); while the filter cancels, the lag follows
// where it works. When the filter leaves much of the echo and the echo has
// gone beyond its reach, correlating clearly better there twice in a row,
// the pairing is shifted to bring it back to the lag in use. Moves within
// the reach are left to the filter, which follows them by itself.
class EchoDelayFollower {
 public:
  enum {
    kBlock = 64,          // samples per level (4 ms)
    kWindowBlocks = 125,  // the levels compared: 0.5 s
    kEarlyBlocks = 25,    // lags looked at: -0.1 s (the echo ahead of the pairing)
    kMaxLagBlocks = 225,  // to 0.8 s
    kEvaluateFrames = 4,  // an estimate every 80 ms
    kRefineSamples = 1600,
    // Samples each way that an estimate from the levels is refined over:
    // after a move (the levels' peak is broad) and while the filter cancels.
    kMoveReach = 160,
    kAnchorReach = 40,
  };

  EchoDelayFollower();

  void Reset();
  // A near frame in stream order: its first sample's place and its samples.
  void AddNear(int64_t place, const int16_t* samples, int count);
  // Called after each near frame: the change to add to the pair offset (0
  // for none). echoLeft: the canceller leaves much of the echo (or is off);
  // the lag in use is left only then. fitsPoorly: the canceller takes off
  // less of the echo than a filter that holds all of it does. nearTalks:
  // a near talker fills the window, far louder than any echo the far audio
  // could make (nothing is estimated). inUse: pairOffset is the pairing
  // whose filter the two levels of cancelling tell of (not one on trial).
  int Follow(const FarHistory& far, int64_t pairOffset, bool echoLeft, bool fitsPoorly = false,
             bool nearTalks = false, bool inUse = true);
  // Where the filter the follower works for begins: the lag (samples) its
  // core's bulk delay puts its first stage at. An echo that moved nearer
  // than that lies ahead of the filter, out of its reach.
  void SetFilterStart(int lag) { filterStart_ = lag; }
  // The pairing moved on purpose by delta samples (the echo's lag moves with it).
  void PairingMoved(int delta) {
    if (locked_) lag_ += delta;
  }

  bool Locked() const { return locked_; }
  // Whether a recent estimate found the echo at the lag in use: the pairing
  // then keeps to the echo rather than to the stamps.
  bool Confirmed() const { return locked_ && sinceConfirmed_ < kConfirmedFrames; }
  int Lag() const { return lag_; }
  int Moves() const { return moves_; }
  // Whether the last move put the echo at another lag of the filter (rather
  // than back at the lag the filter learnt it at): the filter in use then
  // fits no more, so the move is tried beside it first. Where the trial is
  // given up, PairingMoved(-shift) takes the move back.
  bool LastMoveRelocated() const { return relocated_; }

 private:
  enum { kNearRing = 256, kSampleRing = 8192, kConfirmedFrames = 100, kHoldFrames = 15 };
  // An estimate of where the echo lies: the correlation's best block, how
  // well it correlates there, and the pairing's phase within a block.
  struct tagEstimate {
    int best = -1;
    double correlation = 0.0;
    int phase = 0;
  };
  // Counts the frame; an estimate where one is due and tells something.
  bool Estimate(const FarHistory& far, int64_t pairOffset, bool nearTalks, tagEstimate* estimate);
  void ForgetLagWhereNoFilterCancels();
  // Before a lag is held: where the echo lies (the change to the pair offset).
  int FindFirstLag(const FarHistory& far, int64_t pairOffset, const tagEstimate& estimate);
  // With a lag held: follows the filter while it cancels, else brings the
  // echo back to the lag held (the change to the pair offset).
  int FollowHeldLag(const FarHistory& far, int64_t pairOffset, const tagEstimate& estimate, bool echoLeft,
                    bool fitsPoorly, bool inUse);
  // Whether the echo has been held far in the filter with a poor fit long
  // enough to move it to the target lag.
  bool HeldFarWithAPoorFit(bool fitsPoorly, bool inUse);
  // The lag held follows where the filter works.
  void FollowTheFilter(const FarHistory& far, int64_t pairOffset, const tagEstimate& estimate, int distance);
  // A move to the lag at block `chosen`, once two estimates in a row find
  // it and it is worth making (the change to the pair offset). keep: a
  // first lag that the filter covers as it is; partly: the filter in use
  // fits part of the echo.
  int Move(const FarHistory& far, int64_t pairOffset, int chosen, int phase, bool keep, bool partly);
  // Correlations of the near levels with the far levels at each lag; false
  // when the window lacks the audio or the sound to tell.
  bool Correlate(const FarHistory& far, int64_t pairOffset, int phase);
  // Adds the correlation of one kind of level at each lag.
  void CorrelateLevels(const float* nearLevels, const float* farLevels);
  // The lag (samples) of the correlation's peak at block b, between the blocks.
  int PeakLag(int b, int phase) const;
  // The lag within `reach` of `lag` at which the signals agree best
  // (*exact), or `lag` when they do not agree clearly.
  int Refine(const FarHistory& far, int64_t pairOffset, int lag, int reach, bool* exact);
  // Moves the room's first echo to the target lag (the correlation's best
  // block `best`): the change to the pair offset.
  int MoveToTarget(int best, int phase);
  // The best correlation over lags [first, last] (blocks) and where.
  double Best(int first, int last, int* at) const;

  float nearLevels_[kNearRing] = {}, nearEdges_[kNearRing] = {};
  int16_t lastNear_ = 0;
  int16_t nearSamples_[kSampleRing] = {};
  int64_t nearEnd_ = 0;  // the place after the newest near sample
  int64_t nearBlocks_ = 0;
  int frames_ = 0;
  int hold_ = 0;
  bool locked_ = false;
  int lag_ = 0;
  int candidate_ = -1;
  int anchor_ = -1;
  int anchors_ = 0;
  int sinceConfirmed_ = kConfirmedFrames;
  int moves_ = 0;
  bool relocated_ = false;
  int filterStart_ = 0;
  int poorFit_ = 0;  // estimates finding the echo held far with a poor fit, less those that did not
  bool fitted_ = false;  // an estimate found the filter at the lag held cancelling well
  std::vector<float> farLevels_, farEdges_;
  std::vector<double> correlation_;
  std::vector<int> missing_;  // far blocks not held, before each
  std::vector<int16_t> refineSamples_;
  std::vector<float> refineFar_;
};
