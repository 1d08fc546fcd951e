#include "TolvanFolders.h"

#include <shlwapi.h>

#include "GbkText.h"

namespace {
HMODULE g_hTolvan = nullptr;
}  // namespace

void SetTolvanModule(HMODULE module) { g_hTolvan = module; }

HMODULE TolvanModule() { return g_hTolvan; }

std::string GetModuleFolder(HMODULE module) {
  char path[MAX_PATH] = "";
  DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  long cut = gbk::FindLast(path, '\\');
  return cut < 0 ? std::string(path) : std::string(path, static_cast<size_t>(cut));
}

std::string TolvanFolder() { return GetModuleFolder(g_hTolvan); }

std::string GetUserFolder(const std::string& base, int64_t id) {
  std::string users = base + "\\Users";
  if (!::PathFileExistsA(users.c_str())) ::CreateDirectoryA(users.c_str(), nullptr);
  char text[32];
  snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
  std::string folder = users + "\\" + text;
  if (!::PathFileExistsA(folder.c_str())) ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}
