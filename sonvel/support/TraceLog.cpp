/*
 * Writes log text to up to three sinks chosen by flags: the debugger, a file and a console. Create
 * resets everything and applies the path before the flags, so SetFlags can open the file. A file
 * that cannot be opened turns debugger output on, so the error still goes somewhere. Log drops
 * lines above the set level and writes a time stamp line whenever the second has changed.
 */
#include "TraceLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

TraceLog::~TraceLog() {
  CloseFile();
  delete[] path_;
}

void TraceLog::Create(int flags, int level, const char* path, bool append) {
  CloseFile();
  delete[] path_;
  path_ = nullptr;
  flags_ = 0;
  debugger_ = console_ = false;
  level_ = level;
  if (path) SetPath(path, append);
  SetFlags(flags);
}

void TraceLog::SetFlags(int flags) {
  flags_ = flags;
  debugger_ = (flags & kDebugger) != 0;
  if (!(flags & kFile))
    CloseFile();
  else if (!FileOpen())
    OpenFile();
  if (flags & kConsole) {
    if (!consoleAllocated_) consoleAllocated_ = AllocConsole() != 0;
    console_ = true;
  } else {
    console_ = false;
  }
}

void TraceLog::SetPath(const char* path, bool append) {
  if (!path) return;
  CloseFile();
  delete[] path_;
  const size_t n = std::strlen(path);
  path_ = new char[n + 1];
  std::memcpy(path_, path, n + 1);
  append_ = append;
  if (flags_ & kFile) OpenFile();
}

void TraceLog::CloseFile() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

void TraceLog::OpenFile() {
  if (!path_) {
    debugger_ = true;
    CloseFile();
    Log(LOG_ERROR, "Error opening log file\n");
    return;
  }
  // When replacing, the previous log is kept as path.bak; an older .bak is deleted first because
  // the move does not overwrite.
  if (!append_) {
    const std::string backup = std::string(path_) + ".bak";
    DeleteFileA(backup.c_str());
    MoveFileA(path_, backup.c_str());
  }
  file_ = CreateFileA(path_, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) {
    debugger_ = true;
    Log(LOG_ERROR, "Error opening log file %s\n", path_);
    return;
  }
  if (append_) {
    SetFilePointer(file_, 0, nullptr, FILE_END);
  } else {
    // Truncating also covers an old log that could not be moved away.
    SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file_);
  }
}

void TraceLog::Output(const char* text) {
  if (debugger_) OutputDebugStringA(text);
  if (console_) {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
  if (FileOpen()) {
    DWORD written = 0;
    WriteFile(file_, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
  }
}

void TraceLog::Log(int level, const char* format, ...) {
  if (level > level_ || !format) return;
  const time_t now = std::time(nullptr);
  if (now != lastStamp_) {
    char stamp[32] = {};
    const char* text = std::ctime(&now);
    if (text) {
      // ctime gives 24 characters and a newline; the newline becomes CRLF, 27 bytes in the 32-byte
      // stamp.
      std::strncpy(stamp, text, 24);
      std::strcat(stamp, "\r\n");
      Output(stamp);
    }
    lastStamp_ = now;
  }
  char message[1023];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 1022 characters.
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  Output(message);
}
