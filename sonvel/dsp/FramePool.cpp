/*
 * Creates all frames up front and moves them between a free list and a bounded queue, so no frame
 * is allocated while audio runs. Callers take a free frame, fill it and push it; removing a queued
 * frame returns it to the free list. The destructor deletes what both lists hold.
 */
#include "FramePool.h"

#include "AudioFrame.h"

FramePool::FramePool(int count, int frameBytes) : capacity_(count > 0 ? count : 1) {
  for (int i = 0; i < capacity_; ++i) free_.push_back(new AudioFrame(frameBytes));
}

FramePool::~FramePool() {
  for (AudioFrame* f : queue_) delete f;
  for (AudioFrame* f : free_) delete f;
}

void FramePool::ToFreeList(AudioFrame* frame) {
  // The free list never holds more than N + 1 frames; a surplus frame (only
  // possible when a caller hands in frames it never took) is destroyed.
  if (static_cast<int>(free_.size()) >= capacity_ + 1) {
    delete frame;
    return;
  }
  free_.push_back(frame);
}

// With the queue full, it refuses the frame unless dropOldest is set, in which case the oldest
// frame goes back to the free list.
int FramePool::Push(AudioFrame* frame, int dropOldest) {
  if (!frame) return 0;
  if (static_cast<int>(queue_.size()) >= capacity_) {
    if (!dropOldest) return 0;
    ToFreeList(queue_.front());
    queue_.erase(queue_.begin());
  }
  queue_.push_back(frame);
  return 1;
}

int FramePool::Remove(int index) {
  if (queue_.empty() || index < 0 || index >= static_cast<int>(queue_.size())) return 0;
  AudioFrame* f = queue_[index];
  queue_.erase(queue_.begin() + index);
  ToFreeList(f);
  return 1;
}

// Returns null when the free list is empty; the caller holds the frame until it pushes it.
AudioFrame* FramePool::TakeFree() {
  if (free_.empty()) return nullptr;
  AudioFrame* f = free_.front();
  free_.erase(free_.begin());
  return f;
}

AudioFrame* FramePool::Get(int index) const {
  if (index < 0 || index >= static_cast<int>(queue_.size())) return nullptr;
  return queue_[index];
}
