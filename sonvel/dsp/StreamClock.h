#pragma once
#include <cstdint>

// When a stream of frames began, by the device's clock: each frame is
// stamped with its place in the stream (samples since the stream began) and
// the time it was handed in. A frame cannot be handed in before it ends, but
// a late device thread hands it in later, so the earliest start that the
// recent frames allow is the estimate: a burst of late frames moves nothing.
// The window (about a second of 20-ms frames) lets the estimate follow a
// stream whose timeline moved: a playback that ran dry and went on later, a
// device buffer that overflowed. Lateness that lasts so long is no burst.
class StreamClock {
 public:
  enum { kBlockFrames = 16, kBlocks = 4, kMinFrames = 3 };

  void Reset();
  // A frame that ends `endSample` samples after the stream began was handed
  // in at timeMs (milliseconds on the canceller's time base).
  void Observe(int64_t endSample, double timeMs, int rate);
  bool Known() const { return observed_ >= kMinFrames; }
  // The earliest start (ms) the frames of the window allow.
  double StartMs() const;

 private:
  double blocks_[kBlocks] = {};  // minima of completed blocks, newest first
  int completed_ = 0;
  double current_ = 0.0;
  int inCurrent_ = 0;
  int observed_ = 0;
};
