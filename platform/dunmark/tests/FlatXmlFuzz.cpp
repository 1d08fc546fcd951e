// The data model's file reader takes any bytes without failing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FlatXmlFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  dunmark::ValueMap values = dunmark::ParseFlatXml(text);
  // What was read writes back and reads the same.
  if (dunmark::ParseFlatXml(dunmark::FormatFlatXml("R", values)) != values) __builtin_trap();
  return 0;
}
