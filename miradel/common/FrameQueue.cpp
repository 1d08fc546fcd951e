#include "FrameQueue.h"

#include <chrono>

CFrameQueue::CFrameQueue(int bufferCount, uint32_t bufferSize) {
  size_t count = bufferCount > 0 ? static_cast<size_t>(bufferCount) : 0;
  m_free.slots.assign(count ? count : 1, nullptr);
  m_filled.slots.assign(count ? count : 1, nullptr);
  for (size_t i = 0; i < count; ++i) {
    // A buffer whose block cannot be allocated is kept with a null block.
    CFrameBuffer* buffer = new CFrameBuffer(bufferSize);
    m_all.push_back(buffer);
    m_free.Push(buffer);
  }
}

CFrameQueue::~CFrameQueue() {
  SignalStop();
  for (CFrameBuffer* buffer : m_all) delete buffer;
}

CFrameBuffer* CFrameQueue::Take(BufferList& list, std::condition_variable& ready,
                                uint32_t timeoutMs) {
  std::unique_lock<std::mutex> hold(m_lock);
  auto wake = [&] { return m_stop || list.count > 0; };
  // A zero timeout never reaches the condition variable: a timed wait of
  // 0 ms can still sleep until the next timer tick on some platforms, and
  // writers that must never wait (a render channel's Write) ask for 0.
  if (timeoutMs == kInfinite)
    ready.wait(hold, wake);
  else if (timeoutMs > 0 && !wake())
    ready.wait_for(hold, std::chrono::milliseconds(timeoutMs), wake);
  if (m_stop || list.count == 0) return nullptr;
  return list.Pop();
}

void CFrameQueue::Put(BufferList& list, std::condition_variable& ready, CFrameBuffer* buffer) {
  if (!buffer) return;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (list.count == list.slots.size()) return;  // not a buffer of this queue
    list.Push(buffer);
  }
  ready.notify_one();
}

CFrameBuffer* CFrameQueue::TakeFree(uint32_t timeoutMs) { return Take(m_free, m_freeReady, timeoutMs); }
CFrameBuffer* CFrameQueue::TakeFilled(uint32_t timeoutMs) { return Take(m_filled, m_filledReady, timeoutMs); }
void CFrameQueue::ReturnFree(CFrameBuffer* buffer) { Put(m_free, m_freeReady, buffer); }
void CFrameQueue::PutFilled(CFrameBuffer* buffer) { Put(m_filled, m_filledReady, buffer); }

void CFrameQueue::SignalStop() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop = true;
  }
  m_freeReady.notify_all();
  m_filledReady.notify_all();
}

void CFrameQueue::ResetStop() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_stop = false;
}

bool CFrameQueue::AllFree() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_free.count == m_all.size();
}
