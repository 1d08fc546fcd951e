#include <winsock2.h>
#include <windows.h>

#include <string>

#include "CMiradelHost.h"
#include "KadrelLibrary.h"

// Loading starts Winsock and builds the library's one video session;
// loading fails when either fails. Unloading by FreeLibrary destroys the
// session; at process exit the session is left as it is (its threads are
// gone and may have held its locks).
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return FALSE;
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
    std::string folder(path, length < MAX_PATH ? length : 0);
    const size_t slash = folder.find_last_of('\\');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    if (!KadrelLibraryStart(folder)) {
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
