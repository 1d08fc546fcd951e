#include <windows.h>

// Nothing is loaded or created here: the Drexo codec is loaded on first use
// (codecs/DrexoLibrary), never while the loader lock is held.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
