#include "HestelModule.h"

#include <gdiplus.h>

#include <mutex>

#include "ModuleFolder.h"

namespace hestel {

// Any object of this module tells which module it is.
const char g_moduleAnchor = 0;

HMODULE ThisModule() { return gbk::ModuleOfAddress(&g_moduleAnchor); }

std::string ModuleFolder() { return gbk::ModuleFolder(ThisModule()); }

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
