// Why a file session's thread gave its file up: the step (one of the last
// errors of IUdpFileTransfer.h), the system's code of that failure (0: the
// system gave none) and what was being done, for the log. The thread that
// claims the file's end makes it the object's last error.
#pragma once

struct tagFtFailure {
  int step = 0;
  unsigned long systemCode = 0;
  const char* what = "";
};
