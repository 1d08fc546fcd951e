// The layer's log: one line per call, to the installed sink or the debugger.
#include "AfxDefs.h"

#include <cstdarg>
#include <cstdio>

namespace {
AFX_LOG_SINK g_sink = nullptr;
}

void AfxSetLogSink(AFX_LOG_SINK sink) { g_sink = sink; }

void AfxLog(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  if (g_sink) {
    g_sink(line);
    return;
  }
  OutputDebugStringA("VeskAfx: ");
  OutputDebugStringA(line);
  OutputDebugStringA("\n");
}
