// Debug trace of the video session: lines for a debugger, nothing else reports
// these conditions. The Windows library sends them to the debugger output; the
// host build and tests may install their own sink.
#pragma once

typedef void (*KadrelTraceSink)(const char* line);

// Installs the sink (null: lines are dropped). Set once at start-up.
void KadrelSetTraceSink(KadrelTraceSink sink);

// Formats one line (printf rules) and hands it to the sink.
void KadrelTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
