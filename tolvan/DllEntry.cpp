// The chat library registers its resources (dialogs, menus, its icon) with
// the class layer's resource chain when it loads.
#include <VeskAfx.h>

void SetTolvanModule(HMODULE module);

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(instance);
    SetTolvanModule(instance);
    AfxAddResourceModule(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxRemoveResourceModule(instance);
  }
  return TRUE;
}
