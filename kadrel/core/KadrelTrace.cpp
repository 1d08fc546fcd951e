#include "KadrelTrace.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "Scrivel.h"

namespace {

// A peer decides how many bad datagrams arrive: at most this many trace
// lines a second reach the log, and the count of those left out follows.
const int kLinesPerSecond = 50;

std::mutex g_lock;
time_t g_second = 0;
int g_written = 0;
int g_leftOut = 0;

// True when the line may be written; *leftOut: lines dropped in the second before.
bool Admit(int* leftOut) {
  std::lock_guard<std::mutex> guard(g_lock);
  const time_t now = time(nullptr);
  *leftOut = 0;
  if (now != g_second) {
    *leftOut = g_leftOut;
    g_second = now;
    g_written = g_leftOut = 0;
  }
  if (g_written >= kLinesPerSecond) {
    ++g_leftOut;
    return false;
  }
  ++g_written;
  return true;
}

}  // namespace

void KadrelTrace(const char* format, ...) {
  int leftOut = 0;
  const bool admitted = Admit(&leftOut);
  if (leftOut > 0) WriteLog(LOG_INFO, "kadrel", "%d trace lines left out", leftOut);
  if (!admitted) return;
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  WriteLog(LOG_INFO, "kadrel", "%s", line);
}
