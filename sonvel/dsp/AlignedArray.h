#pragma once
#include <cstddef>
#include <cstring>
#include <new>

// A zero-filled array on a cache line's boundary (64 bytes), so that four-
// and eight-wide vector instructions load and store whole rows, none of them
// split across two lines (where the eight-wide lattice pass's rows were
// split, the canceller took about a tenth longer).
template <typename T>
class AlignedArray {
 public:
  AlignedArray() = default;
  explicit AlignedArray(size_t count) { Resize(count); }
  ~AlignedArray() { Release(); }
  AlignedArray(const AlignedArray&) = delete;
  AlignedArray& operator=(const AlignedArray&) = delete;

  // Returns false when memory runs out (the array is then empty).
  bool Resize(size_t count) {
    Release();
    if (count == 0) return true;
    void* p = ::operator new(count * sizeof(T), std::align_val_t(kAlignment), std::nothrow);
    if (!p) return false;
    std::memset(p, 0, count * sizeof(T));
    data_ = static_cast<T*>(p);
    size_ = count;
    return true;
  }
  void Clear() {
    if (data_) std::memset(static_cast<void*>(data_), 0, size_ * sizeof(T));
  }
  void Release() {
    if (data_) ::operator delete(static_cast<void*>(data_), std::align_val_t(kAlignment));
    data_ = nullptr;
    size_ = 0;
  }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  size_t Size() const { return size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  static const size_t kAlignment = 64;
  T* data_ = nullptr;
  size_t size_ = 0;
};
