// A test library whose resources join the resource chain while it is loaded.
#include <VeskAfx.h>

BOOL WINAPI DllMain(HINSTANCE hModule, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) AfxAddResourceModule(hModule);
  if (reason == DLL_PROCESS_DETACH) AfxRemoveResourceModule(hModule);
  return TRUE;
}
