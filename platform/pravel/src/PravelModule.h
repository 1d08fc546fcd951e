// Pravel's own module (its dialogs come from its resources) and the program
// folder (faces, area files).
#pragma once

#include <windows.h>

#include <string>

namespace pravel {
HMODULE ThisModule();
std::string ProgramFolder();
}  // namespace pravel
