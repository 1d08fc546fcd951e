#pragma once
#include <windows.h>

#include <ctime>

#include "LogLevel.h"

// The library's log: debugger (flag 1), file (flag 2) and console (flag 4)
// outputs, each message after a time stamp when the second has changed. Its
// levels are the program log's (ELogLevel): a log created with a level
// writes the lines of that level and below.
class TraceLog {
 public:
  enum { kDebugger = 1, kFile = 2, kConsole = 4 };

  TraceLog() = default;
  virtual ~TraceLog();
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  void Create(int flags, int level, const char* path, bool append);
  void SetFlags(int flags);
  void SetPath(const char* path, bool append);
  void Log(int level, const char* format, ...);

  bool FileOpen() const { return file_ != INVALID_HANDLE_VALUE; }
  bool DebuggerOutput() const { return debugger_; }

 private:
  void OpenFile();
  void CloseFile();
  void Output(const char* text);

  int level_ = 0;
  int flags_ = 0;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  char* path_ = nullptr;
  bool append_ = false;
  time_t lastStamp_ = 0;
  bool debugger_ = false;
  bool console_ = false;
  bool consoleAllocated_ = false;
};
