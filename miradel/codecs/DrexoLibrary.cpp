/*
 * Loads the Drexo library lazily and caches its encore and decore entries under one mutex. The
 * library comes from the folder set by SetDrexoFolder or, when none is set, from the folder of the
 * module holding this code. LoadDrexo returns at once when the module and both entries are cached.
 * It unloads again when an entry is missing or the version check fails. Every DrexoEncore or
 * DrexoDecore call goes through LoadDrexo, so the next call after UnloadDrexo loads the library
 * again.
 */
#include "DrexoLibrary.h"

#include <windows.h>


#include <mutex>
#include <string>

#include "ModuleFolder.h"
#include "ProcAddress.h"

namespace {

std::mutex g_lock;
std::string g_folder;
HMODULE g_module = nullptr;
DREXO_ENCORE g_encore = nullptr;
DREXO_DECORE g_decore = nullptr;

std::string OwnFolder() {
  // The module is found from the address of this function, so the folder is that of the binary
  // containing this code.
  HMODULE self = gbk::ModuleOfAddress(reinterpret_cast<const void*>(&OwnFolder));
  return self ? gbk::ModuleFolder(self, std::string()) : std::string();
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
    // An empty stored folder means the code's own folder; when that is also empty, loading fails.
    std::string folder = g_folder.empty() ? OwnFolder() : g_folder;
    if (folder.empty()) return false;
    std::string path = folder + "\\Drexo.dll";
    // This flag makes Windows look for the library's own dependencies starting in the library's
    // folder.
    g_module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!g_module) return false;
  }
  if (!g_encore) g_encore = ProcAddress<DREXO_ENCORE>(g_module, "encore");
  if (!g_decore) g_decore = ProcAddress<DREXO_DECORE>(g_module, "decore");
  // An older codec does not know the records the adapters fill: refuse it.
  if (!g_encore || !g_decore || g_encore(nullptr, DREXO_ENC_VERSION, nullptr, nullptr) < kDrexoVersion) {
    // UnloadLocked frees the module and clears both entries, so the next call tries a fresh load.
    UnloadLocked();
    return false;
  }
  return true;
}

void UnloadDrexo() {
  std::lock_guard<std::mutex> hold(g_lock);
  UnloadLocked();
}

// Each call takes the mutex, and the returned pointer is used after the mutex has been released.
DREXO_ENCORE DrexoEncore() { return LoadDrexo() ? g_encore : nullptr; }
DREXO_DECORE DrexoDecore() { return LoadDrexo() ? g_decore : nullptr; }
