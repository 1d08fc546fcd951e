#include "KadrelTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<KadrelTraceSink> g_sink{nullptr};
}

void KadrelSetTraceSink(KadrelTraceSink sink) { g_sink = sink; }

void KadrelTrace(const char* format, ...) {
  KadrelTraceSink sink = g_sink.load();
  if (!sink) return;
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  sink(line);
}
