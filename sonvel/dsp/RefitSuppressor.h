#pragma once
#include <cstdint>
#include <vector>

#include "SubbandFilterBank.h"

// Keeps the echo down while the canceller refits after the echo moved (a
// break of the playback makes it later by the gap): until a filter fits
// again, 0.2 s to a few seconds, the filter in use leaves most of the echo.
// This takes out an estimate of the echo per band that does not depend on
// where the filter puts it: the far end's band power, the most of the last
// half second (the echo may lie that much later now), times the coupling of
// loudspeaker to microphone in that band, learnt while the filter cancelled
// well (a move of the echo does not change it). A band keeps what exceeds
// that estimate, down to a floor: a near talker in bands where the far end
// is quiet keeps his level.
//
// The coupling of a band is learnt while the filter takes 20 dB or more out
// of it: the band holds echo, and no near talker (who may talk all along in
// bands of his own).
//
// It takes out nothing unless it is held on (the canceller knows that its
// fit is off) or the filter's output holds clearly more than its input in
// the bands it knows, while the input holds no more than the echo expected
// (a filter that subtracts an echo where there is none any more: the first
// blocks after a break, before the canceller can know; not a near talker).
// What it takes out comes back as samples (the filter in use synthesises
// them), which the caller subtracts from the filter's output last: the
// canceller's own decisions (trials, the jump finder, its levels) see the
// filter's output as it is, and where nothing is taken out the output is
// the filter's, to the bit.
class RefitSuppressor {
 public:
  enum {
    // Blocks per frame (the canceller's 20 ms) and frames of far power kept.
    kSegmentBlocks = 10,
    kSegments = 25,
    kRecentSegments = 5,
  };

  void Reset(int bands, int frameSamples);

  // Per frame, before its blocks: whether the canceller knows its fit is off.
  void BeginFrame(bool hold);
  // Per block, from the filter in use: the far, near and cancelled band
  // values (the lattice's output, before the residual-echo gain).
  void Observe(const ComplexF* far, const ComplexF* near, const ComplexF* cancelled, int bands);
  // The part of the output bands (after the residual-echo gain) to take
  // out, into removed; false (nothing written) when nothing is.
  bool Removal(const ComplexF* out, ComplexF* removed, int bands);
  // The block of samples the filter synthesised from the removal (null:
  // none), in the filter's scale.
  void AddRemoved(const float* samples, int count);
  // Takes what the frame's blocks removed out of its samples.
  void Apply(int16_t* samples, int count);

  // Whether the coupling of any band is known.
  bool Known() const { return known_ > 0; }
  bool Active() const { return hold_ || onsetBlocks_ > 0; }
  // Whether the filter takes 30 dB or more out of the bands it knows.
  bool Refitted() const { return cancelledPower_ * 1000.0 < inPower_; }
  // Whether a block of the frame showed a filter that adds echo.
  bool OnsetSeen() const { return onsetSeen_; }

 private:
  void EndSegment();
  // The far power's most over the ring and over its recent segments, and
  // the echo estimates from them: needed only while something is taken out
  // or the filter's output exceeds its input, so worked out then, from the
  // ring and the couplings as the last segment left them.
  void Refresh();

  int bands_ = 0;
  bool hold_ = false;
  // Far power of the segment being gathered, and of the last kSegments;
  // the segment's power of the filter's echo estimate, input and output.
  std::vector<float> segmentFar_, farRing_, farMost_, farRecent_;
  std::vector<float> segmentEcho_, segmentIn_, segmentOut_;
  int segmentBlocks_ = 0, ringAt_ = 0;
  // Whether a segment ended since the last Refresh.
  bool stale_ = false;
  // The coupling: smoothed echo power over smoothed far power, learnt
  // while the filter cancels the band well; the segments learnt per band,
  // and the bands known.
  std::vector<float> echoLearnt_, farLearnt_;
  std::vector<int> learnt_;
  int known_ = 0;
  // The echo estimate per band (coupling times the most far power of the
  // ring) and in all.
  std::vector<float> estimate_;
  double expected_ = 0.0;
  // The echo the far power of the last few segments gives (the most).
  double expectedNow_ = 0.0;
  // The output's smoothed band power and the gain per band (while any is
  // below one: removing_).
  std::vector<float> outPower_, gain_;
  bool removing_ = false;
  // The filter's input and output over a few blocks, in the bands known.
  double inPower_ = 0.0, cancelledPower_ = 0.0;
  int onsetBlocks_ = 0;
  bool onsetSeen_ = false;
  std::vector<float> removed_;
  int removedAt_ = 0;
  // Whether a block of the frame handed in samples (otherwise removed_ is zeros).
  bool anyRemoved_ = false;
};
