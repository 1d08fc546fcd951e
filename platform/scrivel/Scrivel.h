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

// Opens "<program folder>\Vesk.log" for appending; false when it cannot.
SCRIVEL_API bool InitLog();
// Opens the log at a given path (tests and tools).
SCRIVEL_API bool InitLogAt(const char* path);
SCRIVEL_API void WriteLog(int level, const char* channel, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
SCRIVEL_API void UnInitLog();
