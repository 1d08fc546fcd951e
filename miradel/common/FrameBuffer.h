// One slot of a frame queue: a heap block that only grows. Portable.
#pragma once

#include <cstdint>

class CFrameBuffer {
 public:
  explicit CFrameBuffer(uint32_t capacity);
  virtual ~CFrameBuffer();
  CFrameBuffer(const CFrameBuffer&) = delete;
  CFrameBuffer& operator=(const CFrameBuffer&) = delete;

  // Grows the block to size bytes (old contents are not kept). False when the
  // allocation fails; the capacity is then 0.
  bool Reserve(uint32_t size);
  // Copies count bytes in, growing first when needed.
  bool Assign(const uint8_t* source, uint32_t count);
  // A block of at least size bytes, or null; the length is not changed.
  uint8_t* Prepare(uint32_t size);

  uint8_t* Data() const { return m_data; }
  uint32_t Length() const { return m_length; }
  uint32_t Capacity() const { return m_capacity; }
  void SetLength(uint32_t count) { m_length = count; }

 private:
  uint32_t m_capacity = 0;
  uint32_t m_length = 0;
  uint8_t* m_data = nullptr;
};
