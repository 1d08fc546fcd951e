// Where the log lives: the folder of the program that loaded the library.
#include <string>

#if defined(_WIN32)
#include <windows.h>

#include "GbkText.h"
std::string ScrivelProgramFolder() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n < MAX_PATH ? n : 0);
  long cut = gbk::FindLast(folder.c_str(), '\\');  // never a GBK trail byte
  return cut < 0 ? std::string(".") : folder.substr(0, size_t(cut));
}
#else
std::string ScrivelProgramFolder() { return "."; }
#endif
