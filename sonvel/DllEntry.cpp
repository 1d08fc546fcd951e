#include <windows.h>

#include <cstring>

#include "AudioExports.h"
#include "LogSinks.h"
#include "TraceLog.h"

namespace {

// The library's own log file: its path is the library's file with ".log" in
// place of the extension. The library's lines (channel "sonvel") go there
// instead of the program's log; the file is opened at the first line, so a
// run without one leaves the last run's file alone.
struct tagLibraryLog {
  TraceLog writer;
  bool fileTried = false;
  int sinkId = 0;
};
tagLibraryLog* g_log = nullptr;

void WriteToLibraryLog(void* context, int level, const char*, const char* text) {
  tagLibraryLog* log = static_cast<tagLibraryLog*>(context);
  if (!log->fileTried) {
    log->fileTried = true;
    log->writer.SetFlags(TraceLog::kDebugger | TraceLog::kFile);
  }
  log->writer.Log(level, "%s\r\n", text);
}

void CreateLog(HINSTANCE instance) {
  g_log = new tagLibraryLog();
  g_log->writer.Create(TraceLog::kDebugger, LOG_DETAIL, nullptr, false);
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(instance, path, MAX_PATH);
  if (n > 3 && n < MAX_PATH) {
    std::strcpy(path + n - 4, ".log");
    g_log->writer.SetPath(path, false);
  }
  g_log->sinkId = AddLogSink("sonvel", WriteToLibraryLog, g_log);
}

void DestroyLog() {
  if (!g_log) return;
  RemoveLogSink(g_log->sinkId);
  delete g_log;
  g_log = nullptr;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    CreateLog(instance);
    SonvelAudioAttach();
  } else if (reason == DLL_PROCESS_DETACH) {
    SonvelAudioDetach(reserved != nullptr);
    // At process end other threads are gone, perhaps holding the log's lock:
    // the writer is left to the system then.
    if (!reserved) DestroyLog();
  }
  return TRUE;
}
