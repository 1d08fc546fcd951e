/*
 * Implements the buffer pool: the constructor makes every PacketBuffer once and m_all owns them,
 * while m_free and m_filled only pass pointers back and forth. A producer takes a free buffer,
 * fills it with SetContent and calls PutFilled; the consumer calls TakeFilled and later
 * ReturnFree. Each list has its own mutex and condition variable, so a put wakes only waiters of
 * that list.
 */
#include "PacketQueue.h"

#include <chrono>
#include <cstring>
#include <new>

// Never shrinks: a request at or below the capacity keeps data and length. Growth frees the old
// block before allocating, so a failed allocation leaves capacity and length 0.
bool PacketBuffer::Reserve(uint32_t capacity) {
  if (capacity <= m_capacity) return true;
  m_data.reset();
  m_capacity = 0;
  m_length = 0;
  m_data.reset(new (std::nothrow) uint8_t[capacity]);
  if (!m_data) return false;
  m_capacity = capacity;
  return true;
}

bool PacketBuffer::SetContent(const uint8_t* head, int headLength, const uint8_t* body, int bodyLength) {
  if (headLength < 0 || bodyLength < 0) return false;
  // Both lengths are non-negative here, so their sum fits in uint32_t; e.g. 12 + 500 reserves 512
  // and the body lands at offset 12.
  const uint32_t total = static_cast<uint32_t>(headLength) + static_cast<uint32_t>(bodyLength);
  if (!Reserve(total)) return false;
  if (headLength) memcpy(m_data.get(), head, headLength);
  if (bodyLength) memcpy(m_data.get() + headLength, body, bodyLength);
  m_length = static_cast<int>(total);
  return true;
}

PacketQueue::PacketQueue(int maxCount, uint32_t bufferSize) {
  for (int i = 0; i < maxCount; ++i) {
    std::unique_ptr<PacketBuffer> buffer(new (std::nothrow) PacketBuffer);
    // An allocation failure ends the loop, so the pool may hold fewer than maxCount buffers.
    if (!buffer) break;
    if (bufferSize) buffer->Reserve(bufferSize);
    m_free.push_back(buffer.get());
    m_all.push_back(std::move(buffer));
  }
}

PacketQueue::~PacketQueue() {
  // Wakes every waiting Take with null before the lists are emptied; m_all frees the buffers
  // afterwards.
  SignalStop();
  std::lock_guard<std::mutex> filled(m_filledLock);
  std::lock_guard<std::mutex> free(m_freeLock);
  m_filled.clear();
  m_free.clear();
}

PacketBuffer* PacketQueue::Take(std::mutex& lock, std::condition_variable& ready,
                                std::deque<PacketBuffer*>& list, uint32_t ms) {
  std::unique_lock<std::mutex> guard(lock);
  // A timeout returns with the condition false, so it is checked again; the stop flag wins over a
  // non-empty list.
  ready.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_stop || !list.empty(); });
  if (m_stop || list.empty()) return nullptr;
  PacketBuffer* buffer = list.front();
  list.pop_front();
  return buffer;
}

PacketBuffer* PacketQueue::TakeFree(uint32_t ms) { return Take(m_freeLock, m_freeReady, m_free, ms); }

PacketBuffer* PacketQueue::TakeFilled(uint32_t ms) {
  return Take(m_filledLock, m_filledReady, m_filled, ms);
}

void PacketQueue::PutFilled(PacketBuffer* buffer) {
  if (!buffer) return;
  {
    std::lock_guard<std::mutex> guard(m_filledLock);
    m_filled.push_back(buffer);
  }
  m_filledReady.notify_one();
}

void PacketQueue::ReturnFree(PacketBuffer* buffer) {
  if (!buffer) return;
  {
    std::lock_guard<std::mutex> guard(m_freeLock);
    m_free.push_back(buffer);
  }
  m_freeReady.notify_one();
}

// Takes the filled lock before the free lock, the order the header fixes; notify_all because
// several buffers may be free at once.
int PacketQueue::DropFilled(int n, bool newest) {
  int moved = 0;
  {
    std::lock_guard<std::mutex> filled(m_filledLock);
    std::lock_guard<std::mutex> free(m_freeLock);
    while (moved < n && !m_filled.empty() && !m_stop) {
      PacketBuffer* buffer = newest ? m_filled.back() : m_filled.front();
      if (newest) m_filled.pop_back();
      else m_filled.pop_front();
      m_free.push_back(buffer);
      ++moved;
    }
  }
  if (moved) m_freeReady.notify_all();
  return moved;
}

int PacketQueue::FilledCount() {
  std::lock_guard<std::mutex> guard(m_filledLock);
  return static_cast<int>(m_filled.size());
}

int PacketQueue::FreeCount() {
  std::lock_guard<std::mutex> guard(m_freeLock);
  return static_cast<int>(m_free.size());
}

// Holding both locks means a Take waiting under either one cannot miss the flag between its check
// and its wait.
void PacketQueue::SignalStop() {
  {
    std::lock_guard<std::mutex> filled(m_filledLock);
    std::lock_guard<std::mutex> free(m_freeLock);
    m_stop = true;
  }
  m_filledReady.notify_all();
  m_freeReady.notify_all();
}

void PacketQueue::ClearStop() {
  std::lock_guard<std::mutex> filled(m_filledLock);
  std::lock_guard<std::mutex> free(m_freeLock);
  m_stop = false;
}
