// Fuzz target: the bounded copy never writes past its field, always ends with
// a NUL and never leaves half a character behind.
#include "GbkText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t capacity = data[0] % 40;
  std::string src(reinterpret_cast<const char*>(data + 1), size - 1);
  char field[48];
  memset(field, 0x7F, sizeof field);
  size_t n = gbk::CopyBounded(field, capacity, src.c_str());
  if (capacity == 0) return 0;
  if (n >= capacity || field[n] != '\0' || field[capacity] != 0x7F) abort();
  // Walking the copy as GBK must end exactly at its end.
  size_t i = 0;
  while (i < n) i += gbk::IsLeadByte(static_cast<unsigned char>(field[i])) && i + 1 < n ? 2 : 1;
  if (i != n) abort();
  if (gbk::SafePrefixLength(src.c_str(), strlen(src.c_str()), capacity - 1) != n) abort();
  return 0;
}
