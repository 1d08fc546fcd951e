#pragma once
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

// A byte buffer with a capacity, a filled size and a tag.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(int capacity) { Reserve(capacity); }
  virtual ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Enough capacity: true. Otherwise the data is replaced by n new bytes;
  // false (capacity 0) when that fails.
  bool Reserve(int n);
  bool Assign(const void* src, int n);
  uint8_t* Data(int n);
  int Capacity() const { return capacity_; }
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  uint32_t Tag() const { return tag_; }
  void SetTag(uint32_t tag) { tag_ = tag; }

 private:
  int capacity_ = 0;
  int size_ = 0;
  uint32_t tag_ = 0;
  uint8_t* data_ = nullptr;
};

// A bounded queue of byte buffers between one producer and one consumer: a
// free list, a filled list in queue order, and an abort switch that wakes
// both waits.
class BufferQueue {
 public:
  BufferQueue(int count, int capacity);
  virtual ~BufferQueue();
  BufferQueue(const BufferQueue&) = delete;
  BufferQueue& operator=(const BufferQueue&) = delete;

  // Null on time-out or when aborted.
  ByteBuffer* GetFree(int timeoutMs);
  ByteBuffer* GetFilled(int timeoutMs);
  void PutFree(ByteBuffer* buffer);
  void PutFilled(ByteBuffer* buffer);
  // Inserts by tag in wrap-around order; a duplicate tag goes back to the
  // free list and gives 0.
  int PutFilledOrdered(ByteBuffer* buffer);
  // Moves up to n filled buffers (from the front, or the back) to the free list.
  void Drain(int n, int fromBack);
  void Abort();
  void ClearAbort();
  int FreeCount();
  int FilledCount();
  int FillPercent();
  bool FirstFilledTag(uint32_t* tag);
  int CountFilledInRange(uint32_t a, uint32_t b);

 private:
  ByteBuffer* Take(std::list<ByteBuffer*>& from, int timeoutMs);

  int count_;
  std::vector<ByteBuffer*> all_;
  std::list<ByteBuffer*> free_;
  std::list<ByteBuffer*> filled_;
  bool aborted_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
};
