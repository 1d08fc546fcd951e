// Starts a program for a test as CreateProcessA does. When the system refuses,
// the running test fails with why: the error code and its text, the command
// line and the folder (a bare "false" left a failed road start unexplained).
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// CreateProcessA(application, commandLine, ..., flags, environment, folder);
// pi receives the process. application and environment may be null.
bool StartProgram(const std::string& commandLine, const std::string& folder, PROCESS_INFORMATION& pi,
                  DWORD flags = 0, const char* application = nullptr, void* environment = nullptr);

// "error N (the system's text)" for a GetLastError code.
std::string SystemErrorText(DWORD error);

}  // namespace testsupport
