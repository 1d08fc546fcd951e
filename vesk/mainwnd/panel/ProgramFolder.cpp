#include "ProgramFolder.h"

#include <windows.h>

#include "GbkText.h"

namespace panel {

std::string ProgramFolder() {
  char path[MAX_PATH] = {0};
  DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n < MAX_PATH ? n : 0);
  long cut = gbk::FindLast(s.c_str(), '\\');
  return cut < 0 ? std::string(".") : s.substr(0, static_cast<size_t>(cut));
}

}  // namespace panel
