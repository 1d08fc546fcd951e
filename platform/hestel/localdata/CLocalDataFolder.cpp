// The default cache folder: the program folder on Windows, the working folder
// elsewhere (host tests pass their own folder).
#include "CLocalData.h"

#include "GbkText.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
std::string ProgramFolder() {
#ifdef _WIN32
  char path[MAX_PATH] = {0};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n < MAX_PATH ? n : 0);
  long cut = gbk::FindLast(s.c_str(), '\\');
  return cut < 0 ? std::string(".") : s.substr(0, static_cast<size_t>(cut));
#else
  return ".";
#endif
}
}  // namespace

CLocalData::CLocalData() : m_strFolder(ProgramFolder()) {}
