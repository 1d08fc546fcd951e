#include "HestelModule.h"

#include <gdiplus.h>

#include <mutex>

#include "GbkText.h"

namespace hestel {

// Any object of this module tells which module it is.
const char g_moduleAnchor = 0;

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     &g_moduleAnchor, &module);
  return module;
}

std::string ModuleFolder() {
  char path[MAX_PATH] = {0};
  DWORD n = GetModuleFileNameA(ThisModule(), path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return ".";
  long cut = gbk::FindLast(path, '\\');
  return cut < 0 ? std::string(".") : std::string(path, static_cast<size_t>(cut));
}

bool EnsureGdiplus() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    // Kept for the life of the process: pictures may be drawn until the end.
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  });
  return started;
}

}  // namespace hestel
