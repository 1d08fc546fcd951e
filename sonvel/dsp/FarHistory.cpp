#include "FarHistory.h"

#include <algorithm>
#include <cstdlib>

namespace {
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t Mod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }
}  // namespace

FarHistory::FarHistory(int frames, int frameSamples)
    : frameSamples_(frameSamples > 0 ? frameSamples : 1),
      samples_(static_cast<size_t>(std::max(frames, 2)) * frameSamples_, 0),
      vad_(static_cast<size_t>(std::max(frames, 2)), 0) {}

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
  for (int64_t at = std::max(end_, last - size); at < index; ++at) samples_[Mod(at, size)] = 0;
  if (index > end_ && index - end_ >= size) begin_ = std::max(begin_, index - size);
  for (int64_t at = std::max(index, end_); at < last; ++at) {
    samples_[Mod(at, size)] = samples[at - index];
  }
  for (int64_t slot = FloorDiv(std::max(index, end_), frameSamples_); slot <= FloorDiv(last - 1, frameSamples_); ++slot)
    vad_[Mod(slot, slots)] = static_cast<int8_t>(vad > 0 ? 1 : 0);
  end_ = last;
}

int FarHistory::Read(int64_t index, int16_t* out, int count, int* vad) const {
  if (vad) *vad = 0;
  if (!out || count <= 0) return 0;
  const int64_t size = static_cast<int64_t>(samples_.size());
  const int64_t slots = static_cast<int64_t>(vad_.size());
  const int64_t oldest = started_ ? Oldest() : 0;
  int held = 0;
  for (int i = 0; i < count; ++i) {
    const int64_t at = index + i;
    if (started_ && at >= oldest && at < end_) {
      out[i] = samples_[Mod(at, size)];
      ++held;
    } else {
      out[i] = static_cast<int16_t>(rand() & 0xF);  // the dither of a silent reference
    }
  }
  if (vad && held > 0) {
    const int64_t first = std::max(index, oldest), last = std::min(index + count, end_) - 1;
    for (int64_t slot = FloorDiv(first, frameSamples_); slot <= FloorDiv(last, frameSamples_); ++slot)
      if (vad_[Mod(slot, slots)]) *vad = 1;
  }
  return held;
}
