#include <windows.h>

#include <cstring>

#include "AudioExports.h"
#include "TraceLog.h"

namespace {
TraceLog* g_log = nullptr;

// The library's log goes to the debugger only; its path is the library's
// own file with ".log" in place of the extension, though no file is opened.
void CreateLog(HINSTANCE instance) {
  g_log = new TraceLog();
  g_log->Create(TraceLog::kDebugger, LOG_INFO, nullptr, false);
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(instance, path, MAX_PATH);
  if (n > 3 && n < MAX_PATH) {
    std::strcpy(path + n - 4, ".log");
    g_log->SetPath(path, false);
  }
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    CreateLog(instance);
    SonvelAudioAttach();
  } else if (reason == DLL_PROCESS_DETACH) {
    SonvelAudioDetach(reserved != nullptr);
    delete g_log;
    g_log = nullptr;
  }
  return TRUE;
}
