// Library entry: the data folder is the folder of the program that loads it.
#include <windows.h>

#include <string>

#include "DunmarkApi.h"
#include "ModuleFolder.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    std::string folder = gbk::ModuleFolder(nullptr, std::string());
    if (!folder.empty()) Dunmark_SetDataFolder(folder.c_str());
  }
  return TRUE;
}
