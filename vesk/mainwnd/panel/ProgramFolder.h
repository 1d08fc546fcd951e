// The program folder (the running program's folder, without a trailing
// backslash), where the panel finds its pictures, sounds and cache.
#pragma once

#include <string>

namespace panel {
std::string ProgramFolder();
}
