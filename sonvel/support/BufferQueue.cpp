/*
 * Pool of heap byte buffers passed between a free list and a filled list: a producer takes a free
 * buffer, fills it and puts it filled, and a consumer takes it and returns it free. The queue owns
 * every buffer through all_ and deletes all of them when destroyed, even ones a caller still
 * holds. One mutex guards both lists and the abort flag, and every change notifies the condition
 * variable that Take waits on.
 */
#include "BufferQueue.h"

#include <chrono>
#include <cstring>
#include <new>

ByteBuffer::~ByteBuffer() { delete[] data_; }

// Growing never keeps the old bytes: the array is replaced, and on allocation failure capacity and
// size both drop to 0.
bool ByteBuffer::Reserve(int n) {
  if (n <= capacity_) return true;
  delete[] data_;
  data_ = new (std::nothrow) uint8_t[n];
  capacity_ = data_ ? n : 0;
  if (size_ > capacity_) size_ = capacity_;
  return data_ != nullptr;
}

bool ByteBuffer::Assign(const void* src, int n) {
  if (n < 0 || (n > 0 && !src) || !Reserve(n)) return false;
  if (n > 0) std::memcpy(data_, src, n);
  size_ = n;
  return true;
}

// Returns at least n writable bytes, or null; growing discards the contents, and the caller sets
// the size.
uint8_t* ByteBuffer::Data(int n) { return Reserve(n) ? data_ : nullptr; }

BufferQueue::BufferQueue(int count, int capacity) : count_(count > 0 ? count : 0) {
  for (int i = 0; i < count_; ++i) {
    ByteBuffer* b = new ByteBuffer(capacity);
    all_.push_back(b);
    free_.push_back(b);
  }
}

BufferQueue::~BufferQueue() {
  Abort();
  std::lock_guard<std::mutex> guard(lock_);
  free_.clear();
  filled_.clear();
  for (ByteBuffer* b : all_) delete b;
}

ByteBuffer* BufferQueue::Take(std::list<ByteBuffer*>& from, int timeoutMs) {
  std::unique_lock<std::mutex> guard(lock_);
  const auto ready = [&] { return aborted_ || !from.empty(); };
  if (timeoutMs < 0)
    changed_.wait(guard, ready);
  else
    changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready);
  // Abort wins over ready buffers: once aborted, nothing is handed out until ClearAbort.
  if (aborted_ || from.empty()) return nullptr;
  ByteBuffer* b = from.front();
  from.pop_front();
  return b;
}

ByteBuffer* BufferQueue::GetFree(int timeoutMs) { return Take(free_, timeoutMs); }
ByteBuffer* BufferQueue::GetFilled(int timeoutMs) { return Take(filled_, timeoutMs); }

void BufferQueue::PutFree(ByteBuffer* buffer) {
  if (!buffer) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    free_.push_back(buffer);
  }
  changed_.notify_all();
}

void BufferQueue::PutFilled(ByteBuffer* buffer) {
  if (!buffer) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    filled_.push_back(buffer);
  }
  changed_.notify_all();
}

int BufferQueue::PutFilledOrdered(ByteBuffer* buffer) {
  if (!buffer) return 0;
  int result = 1;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const uint32_t n = buffer->Tag();
    const uint32_t window = 2u * static_cast<uint32_t>(count_);
    auto it = filled_.begin();
    for (; it != filled_.end(); ++it) {
      const uint32_t t = (*it)->Tag();
      if (t == n) {
        result = 0;
        break;
      }
      // Stops at the first buffer later than n in wrap-around order, judged within twice the
      // buffer count. With 4 buffers (window 8) and tags 10 and 12, tag 11 goes before 12; tag 1
      // behind 0xFFFFFFFE goes to the end, because their difference lies far outside the window.
      if ((t > n && t - n < window) || (t < n && n - t > window)) break;
    }
    // A duplicate goes to the free list, so after a 0 the caller must not use that buffer again.
    if (result == 0)
      free_.push_back(buffer);
    else
      filled_.insert(it, buffer);
  }
  changed_.notify_all();
  return result;
}

void BufferQueue::Drain(int n, int fromBack) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < n && !filled_.empty(); ++i) {
      // Only fromBack == 1 takes from the back; any other value drains from the front.
      ByteBuffer* b = fromBack == 1 ? filled_.back() : filled_.front();
      if (fromBack == 1)
        filled_.pop_back();
      else
        filled_.pop_front();
      free_.push_back(b);
    }
  }
  changed_.notify_all();
}

void BufferQueue::Abort() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    aborted_ = true;
  }
  changed_.notify_all();
}

void BufferQueue::ClearAbort() {
  std::lock_guard<std::mutex> guard(lock_);
  aborted_ = false;
}

int BufferQueue::FreeCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(free_.size());
}

int BufferQueue::FilledCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(filled_.size());
}

// Truncated: 3 filled of 8 gives 37.
int BufferQueue::FillPercent() { return count_ == 0 ? 0 : FilledCount() * 100 / count_; }

bool BufferQueue::FirstFilledTag(uint32_t* tag) {
  std::lock_guard<std::mutex> guard(lock_);
  if (filled_.empty()) return false;
  if (tag) *tag = filled_.front()->Tag();
  return true;
}

int BufferQueue::CountFilledInRange(uint32_t a, uint32_t b) {
  std::lock_guard<std::mutex> guard(lock_);
  int count = 0;
  for (ByteBuffer* buf : filled_) {
    // Counts tags in [a, b] and stops at the first tag above b, so the count holds only while the
    // filled list is in plain ascending order.
    if (buf->Tag() > b) break;
    if (buf->Tag() >= a) ++count;
  }
  return count;
}
