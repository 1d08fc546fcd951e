#pragma once
#include <vector>

class AudioFrame;

// A queue of at most N frames (oldest first) beside a free list of at most
// N + 1 frames. Frames change owner by moving between the lists and the
// devices; the pool owns every frame it holds.
class FramePool {
 public:
  FramePool(int count, int frameBytes);
  ~FramePool();
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;

  int Push(AudioFrame* frame, int dropOldest);
  int Remove(int index);
  AudioFrame* TakeFree();
  int Count() const { return static_cast<int>(queue_.size()); }
  int FreeCount() const { return static_cast<int>(free_.size()); }
  AudioFrame* Get(int index) const;

 private:
  void ToFreeList(AudioFrame* frame);

  int capacity_;
  std::vector<AudioFrame*> queue_;
  std::vector<AudioFrame*> free_;
};
