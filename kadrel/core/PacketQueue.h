// The bounded queue between Miradel's capture worker and the send thread:
// a fixed number of reusable buffers that move between a free list and a
// filled list (oldest first). Takes wait up to a time for a buffer or for the
// stop signal; while the stop signal is set every take returns null at once.
// Lock order: the filled list's lock before the free list's lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class PacketBuffer {
 public:
  // Grows to at least capacity bytes (contents are lost when it grows).
  bool Reserve(uint32_t capacity);
  // Copies head and body into the buffer, growing it when needed (the old
  // data is released first). False when it could not grow: then it holds
  // nothing and its capacity is 0.
  bool SetContent(const uint8_t* head, int headLength, const uint8_t* body, int bodyLength);
  const uint8_t* Data() const { return m_data.get(); }
  int Length() const { return m_length; }
  uint32_t Capacity() const { return m_capacity; }

 private:
  std::unique_ptr<uint8_t[]> m_data;
  uint32_t m_capacity = 0;
  int m_length = 0;
};

class PacketQueue {
 public:
  PacketQueue(int maxCount, uint32_t bufferSize);
  ~PacketQueue();
  PacketQueue(const PacketQueue&) = delete;
  PacketQueue& operator=(const PacketQueue&) = delete;

  PacketBuffer* TakeFree(uint32_t ms);
  void PutFilled(PacketBuffer* buffer);
  PacketBuffer* TakeFilled(uint32_t ms);
  void ReturnFree(PacketBuffer* buffer);
  // Moves up to n filled buffers (the oldest, or the newest when newest is
  // set) back to the free list without waiting; stops early when nothing is
  // filled or the stop signal is set. The number moved.
  int DropFilled(int n, bool newest);
  int FilledCount();
  int FreeCount();
  void SignalStop();
  void ClearStop();

 private:
  PacketBuffer* Take(std::mutex& lock, std::condition_variable& ready, std::deque<PacketBuffer*>& list,
                     uint32_t ms);

  std::mutex m_freeLock, m_filledLock;
  std::condition_variable m_freeReady, m_filledReady;
  std::deque<PacketBuffer*> m_filled, m_free;
  std::vector<std::unique_ptr<PacketBuffer>> m_all;
  bool m_stop = false;  // written under both locks, read under either
};
