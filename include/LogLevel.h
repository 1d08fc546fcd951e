// How much a log line matters, the same for every log of the system (the
// program's log and a library's own trace log): a log set to a level writes
// the lines of that level and below.
#pragma once

enum ELogLevel { LOG_ERROR = 1, LOG_INFO = 2, LOG_DETAIL = 11 };
