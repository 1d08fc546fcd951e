#pragma once
#include <cstdint>
#include <vector>

// The far stream as it was played, by place in the stream (samples since it
// began): the newest second or so of it, with the voice decision of each
// frame and the levels of each block of kLevelBlock samples: of the signal
// and of its first difference (its upper frequencies), which tell one
// syllable from another where the levels alone look alike. Frames may come in late, in bursts or twice; each sample has one
// place, so the order in which they come does not matter.
class FarHistory {
 public:
  enum { kLevelBlock = 64 };  // 4 ms at 16000 Hz

  // capacity in frames of frameSamples.
  FarHistory(int frames, int frameSamples);

  void Reset();
  // A played frame whose first sample is at `index`. Samples already held
  // are kept; a gap before it (frames that never came) is held as silence.
  void Store(int64_t index, const int16_t* samples, int count, int vad);
  bool Started() const { return started_; }
  // The place after the newest sample held.
  int64_t End() const { return end_; }
  // The oldest place still held (End() when nothing is).
  int64_t Begin() const { return started_ ? Oldest() : end_; }
  // The rms levels of the block of kLevelBlock samples from place
  // block * kLevelBlock (*edge: of the first difference); false when not
  // all of it is held.
  bool Levels(int64_t block, float* level, float* edge) const;
  // Copies [index, index + count) into out; samples not held (too old, not
  // yet played, before the stream began) become low-level noise. Returns how
  // many were held; *vad (optional) is 1 when a frame they lie in had speech.
  int Read(int64_t index, int16_t* out, int count, int* vad) const;

 private:
  int64_t Oldest() const;
  void MeasureLevels(int64_t from, int64_t to);

  int frameSamples_;
  std::vector<int16_t> samples_;
  std::vector<int8_t> vad_;  // per frame slot
  std::vector<float> levels_, edges_;  // per block slot
  bool started_ = false;
  int64_t begin_ = 0, end_ = 0;
};
