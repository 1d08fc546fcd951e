#include "DrexoLibrary.h"

#include <windows.h>

#include <mbstring.h>

#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
std::string g_folder;
HMODULE g_module = nullptr;
DREXO_ENCORE g_encore = nullptr;
DREXO_DECORE g_decore = nullptr;

std::string OwnFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&OwnFolder), &self))
    return std::string();
  char path[MAX_PATH] = {0};
  DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  // The last backslash that is not the trail byte of a double-byte character.
  unsigned char* cut = _mbsrchr(reinterpret_cast<unsigned char*>(path), '\\');
  if (!cut) return std::string();
  *cut = 0;
  return path;
}

void UnloadLocked() {
  if (g_module) FreeLibrary(g_module);
  g_module = nullptr;
  g_encore = nullptr;
  g_decore = nullptr;
}

}  // namespace

void SetDrexoFolder(const char* folder) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_folder = folder ? folder : "";
}

bool LoadDrexo() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_module && g_encore && g_decore) return true;
  if (!g_module) {
    std::string folder = g_folder.empty() ? OwnFolder() : g_folder;
    if (folder.empty()) return false;
    std::string path = folder + "\\Drexo.dll";
    g_module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!g_module) return false;
  }
  if (!g_encore) g_encore = reinterpret_cast<DREXO_ENCORE>(reinterpret_cast<void*>(GetProcAddress(g_module, "encore")));
  if (!g_decore) g_decore = reinterpret_cast<DREXO_DECORE>(reinterpret_cast<void*>(GetProcAddress(g_module, "decore")));
  // An older codec does not know the records the adapters fill: refuse it.
  if (!g_encore || !g_decore || g_encore(nullptr, DREXO_ENC_VERSION, nullptr, nullptr) < kDrexoVersion) {
    UnloadLocked();
    return false;
  }
  return true;
}

void UnloadDrexo() {
  std::lock_guard<std::mutex> hold(g_lock);
  UnloadLocked();
}

DREXO_ENCORE DrexoEncore() { return LoadDrexo() ? g_encore : nullptr; }
DREXO_DECORE DrexoDecore() { return LoadDrexo() ? g_decore : nullptr; }
