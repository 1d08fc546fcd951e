// Hestel.dll's own module: its handle (for its dialog template), its folder
// (the program folder, where the pages and pictures lie) and GDI+.
#pragma once

#include <windows.h>

#include <string>

namespace hestel {

HMODULE ThisModule();
// The folder of Hestel.dll without a trailing backslash.
std::string ModuleFolder();
// Starts GDI+ once for the process (the views' pictures need it).
bool EnsureGdiplus();

}  // namespace hestel
