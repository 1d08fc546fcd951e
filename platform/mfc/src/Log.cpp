// The layer's lines go to the program's log on the channel "afx".
#include "AfxDefs.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "Scrivel.h"

namespace {
std::atomic<AFX_LOG_SINK> g_sink{nullptr};
}

void AfxSetLogSink(AFX_LOG_SINK sink) { g_sink = sink; }

void AfxLog(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  WriteLog(LOG_ERROR, "afx", "%s", line);
  if (AFX_LOG_SINK sink = g_sink.load()) sink(line);
}
