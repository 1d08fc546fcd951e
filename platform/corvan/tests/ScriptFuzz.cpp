// The script reader and the record builder take any text without failing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CoreScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<corvan::ScriptNotice> notices;
  std::string error;
  corvan::ParseScript(text, notices, error);
  for (const auto& n : notices) {
    std::unique_ptr<_STRU_BASE> record(corvan::BuildRecord(n.command, n.fields, n.items));
    corvan::DescribeRecord(n.command, record.get());
  }
  return 0;
}
