#include "ProgramStart.h"

#include <gtest/gtest.h>

#include <vector>

namespace testsupport {

std::string SystemErrorText(DWORD error) {
  // In English: the tests run with the Chinese code page, and the log is read as UTF-8.
  char text[512] = "";
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                             MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) text[--n] = '\0';
  return "error " + std::to_string(error) + (n ? " (" + std::string(text) + ")" : std::string());
}

bool StartProgram(const std::string& commandLine, const std::string& folder, PROCESS_INFORMATION& pi, DWORD flags,
                  const char* application, void* environment) {
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  if (::CreateProcessA(application, line.data(), nullptr, nullptr, FALSE, flags, environment,
                       folder.empty() ? nullptr : folder.c_str(), &si, &pi))
    return true;
  const DWORD error = ::GetLastError();
  ADD_FAILURE() << "CreateProcess failed: " << SystemErrorText(error) << "; command line: " << commandLine
                << "; folder: " << folder;
  pi = PROCESS_INFORMATION();
  return false;
}

}  // namespace testsupport
