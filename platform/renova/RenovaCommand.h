// The updater's command line "<version text>@<mode>@<folder>" and the line
// that records it. Portable.
#pragma once

#include <string>

namespace renova {

struct tagRenovaCommand {
  std::string version;  // passed on by the client from its version file
  int mode = 0;         // 1: the client's major version is too old, 2: minor update
  std::string folder;   // the updater's working folder
};

// Splits at the first and the second '@'; the mode must be 1 or 2 and the
// folder non-empty (the version text may hold anything but '@').
bool ParseCommand(const std::string& args, tagRenovaCommand* out);

// "started mode=<m> version=<v> folder=<f>\r\n", or "refused args=<a>\r\n".
std::string FormatRecord(const std::string& args, bool ok, const tagRenovaCommand& command);

}  // namespace renova
