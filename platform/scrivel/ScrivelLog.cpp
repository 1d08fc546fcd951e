// The log writer; portable (the program folder comes from ScrivelFolder).
#include "Scrivel.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

std::string ScrivelProgramFolder();

namespace {
std::mutex g_lock;
FILE* g_file = nullptr;
}  // namespace

bool InitLogAt(const char* path) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_file) fclose(g_file);
  g_file = path ? fopen(path, "ab") : nullptr;
  return g_file != nullptr;
}

bool InitLog() { return InitLogAt((ScrivelProgramFolder() + "/Vesk.log").c_str()); }

void WriteLog(int level, const char* channel, const char* format, ...) {
  if (!format) return;
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  time_t now = time(nullptr);
  struct tm local = {};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_file) return;
  fprintf(g_file, "%s [%d] %s: %s\n", stamp, level, channel ? channel : "", text);
  fflush(g_file);
}

void UnInitLog() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_file) fclose(g_file);
  g_file = nullptr;
}
