/*
 * Records the DLL's own module handle at process attach for ThisModule, and derives the program
 * folder from the executable's path.
 */
#include <windows.h>

#include "PravelModule.h"

namespace {
HMODULE g_hModule = nullptr;
}  // namespace

namespace pravel {

HMODULE ThisModule() { return g_hModule; }

std::string ProgramFolder() {
  char path[MAX_PATH] = {0};
  // A null module gives the executable's path, not this DLL's. The folder drops the last backslash
  // and what follows it, and a path with no backslash is returned whole.
  DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  size_t slash = folder.find_last_of('\\');
  return slash == std::string::npos ? folder : folder.substr(0, slash);
}

}  // namespace pravel

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_hModule = instance;
  return TRUE;
}
