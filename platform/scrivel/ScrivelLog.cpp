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

namespace {

// The file's own name, without the folders of the build that compiled it.
const char* BaseName(const char* file) {
  const char* base = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

void Write(int level, const char* channel, const char* file, int line, const char* format, va_list args) {
  char text[2048];
  vsnprintf(text, sizeof text, format, args);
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
  if (file)
    fprintf(g_file, "%s [%d] %s: %s (%s:%d)\n", stamp, level, channel ? channel : "", text, BaseName(file), line);
  else
    fprintf(g_file, "%s [%d] %s: %s\n", stamp, level, channel ? channel : "", text);
  fflush(g_file);
}

}  // namespace

void WriteLog(int level, const char* channel, const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  Write(level, channel, nullptr, 0, format, args);
  va_end(args);
}

void WriteLogAt(int level, const char* channel, const char* file, int line, const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  Write(level, channel, file, line, format, args);
  va_end(args);
}

void UnInitLog() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_file) fclose(g_file);
  g_file = nullptr;
}
