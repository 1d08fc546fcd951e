#include <winsock2.h>
#include <windows.h>

#include <string>

#include "CMiradelHost.h"
#include "KadrelLibrary.h"
#include "ModuleFolder.h"

// Loading starts Winsock and builds the library's one video session;
// loading fails when either fails. Unloading by FreeLibrary destroys the
// session; at process exit the session is left as it is (its threads are
// gone and may have held its locks).
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return FALSE;
    if (!KadrelLibraryStart(gbk::ModuleFolder(instance, std::string()))) {
      WSACleanup();
      return FALSE;
    }
  } else if (reason == DLL_PROCESS_DETACH && !reserved) {
    KadrelThreadsUnloading();
    KadrelLibraryEnd();
    WSACleanup();
  }
  return TRUE;
}
