#include "StreamClock.h"

#include <algorithm>

void StreamClock::Reset() {
  completed_ = 0;
  inCurrent_ = 0;
  observed_ = 0;
  current_ = 0.0;
}

void StreamClock::Observe(int64_t endSample, double timeMs, int rate) {
  if (rate <= 0) return;
  const double start = timeMs - static_cast<double>(endSample) * 1000.0 / rate;
  current_ = inCurrent_ == 0 ? start : std::min(current_, start);
  if (++inCurrent_ == kBlockFrames) {
    for (int i = kBlocks - 1; i > 0; --i) blocks_[i] = blocks_[i - 1];
    blocks_[0] = current_;
    completed_ = std::min(completed_ + 1, static_cast<int>(kBlocks));
    inCurrent_ = 0;
  }
  if (observed_ < kMinFrames) ++observed_;
}

double StreamClock::StartMs() const {
  // The current block and the completed ones before it: at least
  // (kBlocks - 1) whole blocks once the stream has run that long.
  double start = inCurrent_ > 0 ? current_ : blocks_[0];
  const int usable = std::min(completed_, inCurrent_ > 0 ? kBlocks - 1 : static_cast<int>(kBlocks));
  for (int i = 0; i < usable; ++i) start = std::min(start, blocks_[i]);
  return start;
}
