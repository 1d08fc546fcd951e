// Fuzz target: a word list and a text from the same bytes (split at the first
// zero byte) must load and match without touching memory outside them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "WordFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  size_t zero = bytes.find('\0');
  std::string list = bytes.substr(0, zero);
  std::string text = zero == std::string::npos ? bytes : bytes.substr(zero + 1);
  purlin::CWordFilter filter;
  filter.Load(list);
  filter.Passes(text.c_str());
  return 0;
}
