// Frames on their way from the call object's thread to the video page: each
// frame is checked (a positive width, a height, 16, 24 or 32 bits, and as
// many bytes as its rows need), scaled to the width of the view's target (at
// most 640, the height in proportion) and queued; the page takes the newest
// one and drops the rest. At most kMaxQueued frames wait: a stalled page
// drops the oldest. (The list itself grows in blocks of 10, but without a
// bound a page that does not paint - a modal loop elsewhere, a window being
// moved - would keep every frame of the call, up to 1.2 MB each at 25 a
// second, while only the newest is ever drawn.) Thread-safe. Portable.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "IAVCallObject.h"
#include "ImageResampler.h"
#include "PtrQueue.h"

struct tagVideoFrame {
  int nWidth = 0;
  int nHeight = 0;  // negative: top-down rows
  int16_t nBits = 0;
  std::vector<uint8_t> pixels;  // padded rows
};

class CVideoFrameQueue {
 public:
  static constexpr size_t kMaxQueued = 4;
  static constexpr int kMaxWidth = 640;

  CVideoFrameQueue() = default;
  // Every frame still waiting is freed.
  ~CVideoFrameQueue();
  CVideoFrameQueue(const CVideoFrameQueue&) = delete;
  CVideoFrameQueue& operator=(const CVideoFrameQueue&) = delete;

  // Scales and queues a copy of the frame for a target of that width; false
  // (nothing queued) for a frame that is not sound or a target of width 0.
  bool Push(const VideoFrameInfo& frame, int targetWidth);
  // The newest frame (older ones are freed); null when none waits.
  std::unique_ptr<tagVideoFrame> TakeNewest();
  // Frees the oldest waiting frame.
  void DiscardOne();
  size_t Count();
  uint64_t DroppedCount() const { return m_dropped; }

  // Bytes of one row of 32-bit-aligned pixels.
  static size_t Stride(int width, int bits) { return (size_t(bits) * size_t(width) + 31) / 32 * 4; }

 private:
  std::mutex m_lock;
  CPtrQueue m_frames{10};  // tagVideoFrame*, owned
  CImageResampler m_resampler;  // used under m_lock
  uint64_t m_dropped = 0;
};
