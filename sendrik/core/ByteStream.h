// One serializer for both directions: in write mode fields go into a buffer,
// in read mode they come out of a datagram, so each packet kind has a single
// field list. Integers are little-endian. Every operation returns 1 on success
// and -1 on failure and never touches bytes outside the buffer.
#pragma once

#include <cstdint>

class ByteStream {
 public:
  enum { kRead = 0, kWrite = 1 };

  int Init(void* buffer, int capacity, int mode);
  int U16(uint16_t& value);
  int U32(uint32_t& value);
  int I32(int32_t& value);
  // Write: the text with its NUL, after a u16 length L that counts the NUL;
  // fails unless L is below bufferSize. Read: fails unless L is below
  // bufferSize; the copy always ends with a NUL in its L-th byte, whatever
  // the datagram holds.
  int String(char* text, int bufferSize);
  // Fails when n exceeds maximum or the bytes do not fit.
  int Bytes(void* bytes, uint32_t n, uint32_t maximum);
  int Size() const { return m_position; }
  int Remaining() const { return m_capacity - m_position; }
  bool IsWriting() const { return m_mode == kWrite; }

 private:
  int Move(void* field, uint32_t n);

  int m_mode = kRead;
  int m_position = 0;
  int m_capacity = 0;
  uint8_t* m_buffer = nullptr;
};
