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

namespace {

// The program a command line names first (quoted or up to a blank).
std::string FirstWord(const std::string& commandLine) {
  if (!commandLine.empty() && commandLine[0] == '"') return commandLine.substr(1, commandLine.find('"', 1) - 1);
  return commandLine.substr(0, commandLine.find_first_of(" \t"));
}

// What the file system says of the program at that moment: whether it is
// there, and whether it opens as a start opens it (reading, shared for
// reading and deleting), so a failed start tells a missing or busy file
// from a refusal elsewhere.
std::string ProgramFileState(const std::string& path) {
  if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    return "the program file is not found: " + SystemErrorText(::GetLastError());
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "the program file does not open: " + SystemErrorText(::GetLastError());
  LARGE_INTEGER size = {};
  ::GetFileSizeEx(file, &size);
  ::CloseHandle(file);
  return "the program file opens now (" + std::to_string(size.QuadPart) + " bytes)";
}

}  // namespace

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
                << "; folder: " << folder << "; "
                << ProgramFileState(application ? std::string(application) : FirstWord(commandLine));
  pi = PROCESS_INFORMATION();
  return false;
}

}  // namespace testsupport
