/*
 * Moves fields between the caller's variables and a fixed buffer in either direction. Each integer
 * helper packs its value into little-endian bytes, and Move copies them into the buffer when
 * writing or out of it when reading. The bytes are then unpacked into the value, so a write leaves
 * it unchanged and a read fills it. Init must come first.
 */
#include "ByteStream.h"

#include <cstring>

int ByteStream::Init(void* buffer, int capacity, int mode) {
  m_buffer = static_cast<uint8_t*>(buffer);
  // A null buffer or a non-positive capacity gives zero capacity, so every nonzero Move then
  // fails.
  m_capacity = (buffer && capacity > 0) ? capacity : 0;
  m_mode = mode;
  m_position = 0;
  return 1;
}

int ByteStream::Move(void* field, uint32_t n) {
  if (n > static_cast<uint32_t>(Remaining())) return -1;
  // A zero-length field returns before memcpy, so the field and buffer may be null here.
  if (n == 0) return 1;
  if (m_mode == kWrite) memcpy(m_buffer + m_position, field, n);
  else memcpy(field, m_buffer + m_position, n);
  m_position += static_cast<int>(n);
  return 1;
}

int ByteStream::U16(uint16_t& value) {
  // For example, 0x1234 packs as 0x34 then 0x12.
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  if (Move(b, 2) < 0) return -1;
  value = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return 1;
}

int ByteStream::U32(uint32_t& value) {
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  if (Move(b, 4) < 0) return -1;
  value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
          (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return 1;
}

int ByteStream::I32(int32_t& value) {
  uint32_t bits = static_cast<uint32_t>(value);
  if (U32(bits) < 0) return -1;
  value = static_cast<int32_t>(bits);
  return 1;
}

int ByteStream::String(char* text, int bufferSize) {
  if (!text || bufferSize <= 0) return -1;
  if (m_mode == kWrite) {
    // L (the text and its NUL) must stay below bufferSize, as the reader
    // requires: what is written here is always read back.
    size_t textLength = strnlen(text, static_cast<size_t>(bufferSize));
    // With bufferSize 8, "abcdef" gives L = 7, which passes; seven characters give L = 8 and fail.
    if (textLength + 1 >= static_cast<size_t>(bufferSize) || textLength + 1 > 0xffff) return -1;
    uint16_t length = static_cast<uint16_t>(textLength + 1);
    // This is checked before the length goes out, so a string that does not fit writes nothing.
    if (Remaining() < length + 2) return -1;
    U16(length);
    return Move(text, length);
  }
  int start = m_position;
  uint16_t length = 0;
  if (U16(length) < 0) return -1;
  if (length >= bufferSize || Remaining() < length) {
    // Rewinding past the length means a failed read consumes nothing.
    m_position = start;
    return -1;
  }
  Move(text, length);
  // The L bytes end with the NUL; one that is missing takes the last byte's place.
  text[length > 0 ? length - 1 : 0] = '\0';
  return 1;
}

int ByteStream::Bytes(void* bytes, uint32_t n, uint32_t maximum) {
  // A null bytes pointer is accepted only when n is 0.
  if (n > maximum || (n > 0 && !bytes)) return -1;
  return Move(bytes, n);
}
