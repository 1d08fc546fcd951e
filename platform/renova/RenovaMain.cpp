// Renova, the updater. The client starts it with the command line
// "<version text>@<mode>@<updater folder>\" (mode 1: the client is too old
// and ends, 2: a newer minor version exists). This stand-in performs no
// update: it records how it was started in "Renova.log" beside itself, one
// line per start, so that a deployment (and the tests) can see the request.
#include <windows.h>

#include <string>

#include "ModuleFolder.h"
#include "RenovaCommand.h"

namespace {

std::string OwnFolder() { return gbk::ModuleFolder(nullptr); }

// The arguments after the program name, as the client passed them.
std::string Arguments() {
  const char* p = GetCommandLineA();
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::string args = Arguments();
  renova::tagRenovaCommand command;
  bool ok = renova::ParseCommand(args, &command);
  std::string line = renova::FormatRecord(args, ok, command);
  std::string log = OwnFolder() + "\\Renova.log";
  HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return ok ? 0 : 1;
}
