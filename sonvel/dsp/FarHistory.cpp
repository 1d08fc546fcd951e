/*
 * Keeps the far stream in a ring indexed by absolute place, so each sample's slot is its place
 * modulo the capacity and late, repeated or bursty frames land where they belong. Store writes
 * samples, fills gaps with silence, sets per-frame voice flags and remeasures the touched level
 * blocks. Levels and Read answer only for places in [Oldest(), end_), and nothing is held before
 * the first Store.
 */
#include "FarHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Rounds toward minus infinity so negative places still map into the ring: FloorDiv(-1, 64) is -1
// and Mod(-1, 64) is 63.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t Mod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }
}  // namespace

// Capacity is frames times frameSamples, with at least two frames: 100 frames of 160 give 16000
// samples and 250 level blocks.
FarHistory::FarHistory(int frames, int frameSamples)
    : frameSamples_(frameSamples > 0 ? frameSamples : 1),
      samples_(static_cast<size_t>(std::max(frames, 2)) * frameSamples_, 0),
      vad_(static_cast<size_t>(std::max(frames, 2)), 0),
      levels_((samples_.size() + kLevelBlock - 1) / kLevelBlock, 0.0f),
      edges_(levels_.size(), 0.0f) {}

void FarHistory::Reset() {
  started_ = false;
  begin_ = end_ = 0;
}

int64_t FarHistory::Oldest() const {
  return std::max(begin_, end_ - static_cast<int64_t>(samples_.size()));
}

void FarHistory::Store(int64_t index, const int16_t* samples, int count, int vad) {
  if (!samples || count <= 0) return;
  const int64_t size = static_cast<int64_t>(samples_.size());
  const int64_t slots = static_cast<int64_t>(vad_.size());
  if (!started_) {
    started_ = true;
    begin_ = end_ = index;
  }
  const int64_t last = index + count;
  if (last <= end_) return;  // held already
  // Silence for a gap, at most one capacity of it.
  const int64_t written = std::max(end_, last - size);
  // One place in the ring is found by division; the others follow it.
  int64_t slot = Mod(written, size);
  for (int64_t at = written; at < last; ++at) {
    samples_[slot] = at < index ? 0 : samples[at - index];
    if (++slot == size) slot = 0;
  }
  if (index > end_ && index - end_ >= size) begin_ = std::max(begin_, index - size);
  for (int64_t slot = FloorDiv(std::max(index, end_), frameSamples_); slot <= FloorDiv(last - 1, frameSamples_); ++slot)
    vad_[Mod(slot, slots)] = static_cast<int8_t>(vad > 0 ? 1 : 0);
  end_ = last;
  MeasureLevels(written, last);
}

// The levels of the blocks that samples [from, to) lie in, as far as held.
void FarHistory::MeasureLevels(int64_t from, int64_t to) {
  const int64_t size = static_cast<int64_t>(samples_.size());
  const int64_t slots = static_cast<int64_t>(levels_.size());
  for (int64_t block = FloorDiv(from, kLevelBlock); block <= FloorDiv(to - 1, kLevelBlock); ++block) {
    const int64_t first = block * kLevelBlock;
    // A block that reaches past end_ is skipped now and measured again once a later Store
    // completes it, because that Store's range starts at the old end_.
    if (first < Oldest() || first + kLevelBlock > end_) continue;
    double sum = 0.0, edge = 0.0;
    // The first difference starts from the preceding held sample, or from zero at the oldest
    // place.
    double before = first > Oldest() ? samples_[Mod(first - 1, size)] : 0.0;
    int64_t slot = Mod(first, size);
    for (int i = 0; i < kLevelBlock; ++i) {
      const double x = samples_[slot];
      if (++slot == size) slot = 0;
      sum += x * x;
      edge += (x - before) * (x - before);
      before = x;
    }
    levels_[Mod(block, slots)] = static_cast<float>(std::sqrt(sum / kLevelBlock));
    edges_[Mod(block, slots)] = static_cast<float>(std::sqrt(edge / kLevelBlock));
  }
}

bool FarHistory::Levels(int64_t block, float* level, float* edge) const {
  const int64_t first = block * kLevelBlock;
  // The place check keeps a slot that a newer block has since reused from being reported as this
  // block's.
  if (!started_ || first < Oldest() || first + kLevelBlock > end_) return false;
  const int64_t slot = Mod(block, static_cast<int64_t>(levels_.size()));
  *level = levels_[slot];
  *edge = edges_[slot];
  return true;
}

int FarHistory::Read(int64_t index, int16_t* out, int count, int* vad) const {
  if (vad) *vad = 0;
  if (!out || count <= 0) return 0;
  const int64_t size = static_cast<int64_t>(samples_.size());
  const int64_t slots = static_cast<int64_t>(vad_.size());
  const int64_t oldest = started_ ? Oldest() : 0;
  int held = 0;
  int64_t slot = Mod(index, size);
  for (int i = 0; i < count; ++i) {
    const int64_t at = index + i;
    if (started_ && at >= oldest && at < end_) {
      out[i] = samples_[slot];
      ++held;
    } else {
      out[i] = static_cast<int16_t>(rand() & 0xF);  // the dither of a silent reference
    }
    if (++slot == size) slot = 0;
  }
  if (vad && held > 0) {
    // Voice flags are read only over the held part of the range, for every frame that part
    // touches.
    const int64_t first = std::max(index, oldest), last = std::min(index + count, end_) - 1;
    for (int64_t slot = FloorDiv(first, frameSamples_); slot <= FloorDiv(last, frameSamples_); ++slot)
      if (vad_[Mod(slot, slots)]) *vad = 1;
  }
  return held;
}
