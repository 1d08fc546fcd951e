// The log: one file in the program folder, one line per call with its level
// and channel. Calls before InitLog or after UnInitLog are dropped quietly.
#pragma once

#if defined(_WIN32) && defined(SCRIVEL_BUILD)
#define SCRIVEL_API __declspec(dllexport)
#elif defined(_WIN32)
#define SCRIVEL_API __declspec(dllimport)
#else
#define SCRIVEL_API
#endif

// The program's own lines are LOG_INFO, the level its log has always used;
// LOG_DETAIL is for item-by-item listings.
#include "LogLevel.h"

// Opens "<program folder>\Vesk.log" for appending; false when it cannot.
SCRIVEL_API bool InitLog();
// Opens the log at a given path (tests and tools).
SCRIVEL_API bool InitLogAt(const char* path);
SCRIVEL_API void WriteLog(int level, const char* channel, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
// As WriteLog, with the source file and line the line comes from appended
// ("... (file.cpp:42)"); use it through VESK_LOG.
SCRIVEL_API void WriteLogAt(int level, const char* channel, const char* file, int line, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;
SCRIVEL_API void UnInitLog();

// A log line that says where it was written: VESK_LOG(LOG_ERROR, "download",
// "%s: status %d", name, status). Never pass a secret.
#define VESK_LOG(level, channel, ...) WriteLogAt((level), (channel), __FILE__, __LINE__, __VA_ARGS__)
