// The log writer; portable (the program folder comes from ScrivelFolder).
#include "LogSinks.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Defined in ScrivelFolder.cpp: the program's folder on Windows, "." elsewhere.
std::string ScrivelProgramFolder();

namespace {

// everyChannel is true only for a sink added with a null channel, which is then stored as "".
struct tagSink {
  int id;
  std::string channel;  // empty: every channel
  bool everyChannel;
  LOG_SINK sink;
  void* context;
};

// g_lock guards g_file and g_sinks together, so sinks run under it too.
std::mutex g_lock;
FILE* g_file = nullptr;
std::vector<tagSink> g_sinks;
// Ids start at 1, which leaves 0 free to mean "not added".
int g_lastSinkId = 0;

}  // namespace

// Any earlier file is closed first; a null path leaves the log closed and returns false. "ab"
// appends without translating line ends.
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
  // "src/a\b.cpp" gives "b.cpp": base moves past every '/' or '\\'.
  const char* base = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

// Hands the line to the sinks; true when a sink of its own channel took it.
bool ToSinks(int level, const char* channel, const char* text) {
  bool taken = false;
  for (const tagSink& s : g_sinks) {
    if (!s.everyChannel && s.channel != channel) continue;
    s.sink(s.context, level, channel, text);
    // Only a sink of the line's own channel marks it taken; every-channel sinks just watch.
    taken = taken || !s.everyChannel;
  }
  return taken;
}

void Write(int level, const char* channel, const char* file, int line, const char* format, va_list args) {
  char text[2048];
  // Text longer than the buffer is cut at 2047 characters.
  if (vsnprintf(text, sizeof text, format, args) < 0) return;
  // The log ends each line itself: a line end the text brings is dropped.
  size_t end = strlen(text);
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) text[--end] = '\0';
  if (!channel) channel = "";
  if (file) {
    const size_t room = sizeof text - end;
    // The location is appended only when at least one byte is free; snprintf cuts it to fit.
    if (room > 1) snprintf(text + end, room, " (%s:%d)", BaseName(file), line);
  }
  time_t now = time(nullptr);
  struct tm local = {};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // Formatting and the time stamp happen before the lock, so the lock covers only the sinks and
  // the file.
  std::lock_guard<std::mutex> guard(g_lock);
  // Sinks are called even while no file is open, so they get lines before InitLog and after
  // UnInitLog.
  if (ToSinks(level, channel, text) || !g_file) return;
  fprintf(g_file, "%s [%d] %s: %s\n", stamp, level, channel, text);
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

// A null sink is refused with 0; a null channel makes a sink for every channel.
int AddLogSink(const char* channel, LOG_SINK sink, void* context) {
  if (!sink) return 0;
  std::lock_guard<std::mutex> guard(g_lock);
  g_sinks.push_back(tagSink{++g_lastSinkId, channel ? channel : "", channel == nullptr, sink, context});
  return g_lastSinkId;
}

void RemoveLogSink(int id) {
  std::lock_guard<std::mutex> guard(g_lock);
  for (auto it = g_sinks.begin(); it != g_sinks.end(); ++it)
    if (it->id == id) {
      g_sinks.erase(it);
      return;
    }
}
