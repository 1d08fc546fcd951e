// The client's version against the one its update server publishes, and the
// updater's command line. Portable.
#pragma once

#include <cstdint>
#include <string>

namespace versioncheck {

enum class EAction {
  kNone,          // the same version
  kAskThenQuit,   // the major numbers differ: ask, start the updater on yes, end the client
  kUpdateQuietly  // only the minor numbers differ: start the updater, go on running
};

// own: major in the high 16 bits, minor in the low 16; compared unsigned.
EAction Compare(uint32_t own, uint16_t major, uint16_t minor);

// The version text reaches the updater only when it is 1 to 32 letters,
// digits, '.', '_' or '-' (no '@', blank, quote or control character).
bool IsSafeVersionText(const std::string& text);

// "<text>@<mode>@<folder>\" (mode 1 for a major, 2 for a minor update).
std::string UpdaterCommandLine(const std::string& text, int mode, const std::string& folder);

}  // namespace versioncheck
