// Library entry: the data folder is the folder of the program that loads it.
#include <windows.h>

#include <string>

#include "DunmarkApi.h"
#include "GbkText.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      long cut = gbk::FindLast(path, '\\');
      if (cut > 0) path[cut] = '\0';
      Dunmark_SetDataFolder(path);
    }
  }
  return TRUE;
}
