// Folders of the chat library and the module it runs from: every data path
// of the chat windows lies under the library's own folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "TolvanApi.h"

// The folder of a loaded module: its file name cut at the last backslash.
TOLVAN_API std::string GetModuleFolder(HMODULE module);
// base + "\Users\" + id; the Users folder and the id folder are created when
// missing.
TOLVAN_API std::string GetUserFolder(const std::string& base, int64_t id);
// The size of a file in bytes (64 bits), -1 when it cannot be opened as a file.
int64_t MeasureFile(const std::string& path);
// The chat library's module and folder.
HMODULE TolvanModule();
std::string TolvanFolder();
