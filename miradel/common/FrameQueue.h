// Bounded hand-over of frame buffers between exactly one producer and one
// consumer thread. The producer never waits (TakeFree with timeout 0 drops the
// frame when no buffer is free); the consumer waits without limit and is
// released by the stop signal, which has priority over waiting buffers.
// Portable: standard mutex and condition variables in place of the
// semaphores and the stop event, with the same observable behaviour.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "FrameBuffer.h"

class CFrameQueue {
 public:
  static const uint32_t kInfinite = 0xFFFFFFFFu;

  CFrameQueue(int bufferCount, uint32_t bufferSize);
  virtual ~CFrameQueue();
  CFrameQueue(const CFrameQueue&) = delete;
  CFrameQueue& operator=(const CFrameQueue&) = delete;

  // Oldest free buffer, or null on stop or time-out.
  CFrameBuffer* TakeFree(uint32_t timeoutMs);
  // Oldest filled buffer, or null on stop or time-out.
  CFrameBuffer* TakeFilled(uint32_t timeoutMs);
  void ReturnFree(CFrameBuffer* buffer);
  void PutFilled(CFrameBuffer* buffer);
  void SignalStop();
  void ResetStop();
  // True when every buffer is free: nothing waits in the queue and the
  // consumer holds none (it has handled all it took).
  bool AllFree();

 private:
  // A first-in first-out list of at most the buffer count, without
  // allocation on the frame path.
  struct BufferList {
    std::vector<CFrameBuffer*> slots;
    size_t head = 0;
    size_t count = 0;
    void Push(CFrameBuffer* b) { slots[(head + count++) % slots.size()] = b; }
    CFrameBuffer* Pop() {
      CFrameBuffer* b = slots[head];
      head = (head + 1) % slots.size();
      --count;
      return b;
    }
  };

  CFrameBuffer* Take(BufferList& list, std::condition_variable& ready, uint32_t timeoutMs);
  void Put(BufferList& list, std::condition_variable& ready, CFrameBuffer* buffer);

  std::mutex m_lock;
  std::condition_variable m_freeReady;
  std::condition_variable m_filledReady;
  bool m_stop = false;
  BufferList m_free;
  BufferList m_filled;
  std::vector<CFrameBuffer*> m_all;
};
