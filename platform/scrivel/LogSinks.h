// Where the log's lines go besides the program's file. A sink gets each
// line's level, channel and text (with the source place where the line
// names it), also before InitLog and after UnInitLog. A sink for one channel
// takes that channel's lines in place of the program's file: a library that
// keeps a log file of its own installs one. A sink for every channel
// (channel null) sees every line as well: tests read lines there
// (LogCapture.h). Sinks are called one line at a time under the log's lock,
// so a sink must not write to the log itself.
#pragma once

#include "Scrivel.h"

typedef void (*LOG_SINK)(void* context, int level, const char* channel, const char* text);
// Returns the sink's id for RemoveLogSink (0 when it could not be added).
SCRIVEL_API int AddLogSink(const char* channel, LOG_SINK sink, void* context);
SCRIVEL_API void RemoveLogSink(int id);
