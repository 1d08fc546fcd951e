// Trace lines of the video session (malformed or dropped datagrams and
// fragments): they go to the program's log on the channel "kadrel".
#pragma once

// Formats one line (printf rules) and writes it to the log.
void KadrelTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
