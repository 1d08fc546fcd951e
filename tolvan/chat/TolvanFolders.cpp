/*
 * Looks up the chat library's module and folder, creates per-user folders, and measures file
 * sizes. SetTolvanModule stores the handle that TolvanModule and TolvanFolder read, so it must be
 * set before a folder is asked for.
 */
#include "TolvanFolders.h"

#include <shlwapi.h>

#include "ModuleFolder.h"

namespace {
HMODULE g_hTolvan = nullptr;
}  // namespace

void SetTolvanModule(HMODULE module) { g_hTolvan = module; }

HMODULE TolvanModule() { return g_hTolvan; }

std::string GetModuleFolder(HMODULE module) {
  return gbk::ModuleFolder(module, std::string());
}

std::string TolvanFolder() { return GetModuleFolder(g_hTolvan); }

std::string GetUserFolder(const std::string& base, int64_t id) {
  std::string users = base + "\\Users";
  // The two levels are created one at a time; a failed creation is not reported, and the path is
  // returned anyway.
  if (!::PathFileExistsA(users.c_str())) ::CreateDirectoryA(users.c_str(), nullptr);
  char text[32];
  // Example: id 1234 gives base + "\Users\1234".
  snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
  std::string folder = users + "\\" + text;
  if (!::PathFileExistsA(folder.c_str())) ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// The size of a file in bytes (64 bits), -1 when it cannot be opened as a file.
int64_t MeasureFile(const std::string& path) {
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size;
  // The handle is closed before the result is checked, so both outcomes release it.
  BOOL ok = ::GetFileSizeEx(f, &size);
  ::CloseHandle(f);
  return ok ? size.QuadPart : -1;
}
