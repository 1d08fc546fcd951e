/*
 * A byte block that grows only: Reserve reallocates when asked for more than the capacity,
 * discarding old contents, and Assign and Prepare grow through it; a failed allocation leaves
 * capacity 0.
 */
#include "FrameBuffer.h"

#include <cstring>
#include <new>

CFrameBuffer::CFrameBuffer(uint32_t capacity) {
  if (capacity != 0) {
    m_data = new (std::nothrow) uint8_t[capacity];
    if (m_data) m_capacity = capacity;
  }
}

CFrameBuffer::~CFrameBuffer() { delete[] m_data; }

bool CFrameBuffer::Reserve(uint32_t size) {
  if (size <= m_capacity && (m_data || size == 0)) return true;
  delete[] m_data;
  m_data = new (std::nothrow) uint8_t[size];
  m_capacity = m_data ? size : 0;
  return m_data != nullptr;
}

bool CFrameBuffer::Assign(const uint8_t* source, uint32_t count) {
  if (count > m_capacity && !Reserve(count)) return false;
  if (count) memcpy(m_data, source, count);
  m_length = count;
  return true;
}

// Size 0 returns the current block, which may be null.
uint8_t* CFrameBuffer::Prepare(uint32_t size) {
  if (size > m_capacity && !Reserve(size)) return nullptr;
  return m_data;
}
