#include "DeviceChoice.h"

namespace corvan {
namespace {

// What the system's wave device names hold at most.
const size_t kWaveNameChars = 31;

}  // namespace

int ChosenDevice(const std::string& saved, const std::vector<std::string>& names, int fallback) {
  if (saved.empty()) return fallback;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == saved) return int(i);
  if (saved.size() < kWaveNameChars) return fallback;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i].compare(0, saved.size(), saved) == 0) return int(i);
  return fallback;
}

}  // namespace corvan
