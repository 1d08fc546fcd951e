/*
 * Sends each link target to the hook set by CHtmlCtrl::SetOpenHook when there is one, else to the
 * shell's open verb; a null hook restores the shell.
 */
#include "LinkOpener.h"

#include <windows.h>
#include <shellapi.h>

#include "CHtmlCtrl.h"

namespace {
void (*g_openHook)(const char*) = nullptr;
}

void CHtmlCtrl::SetOpenHook(void (*pfnHook)(const char* pszTarget)) { g_openHook = pfnHook; }

namespace hestel {

void OpenLinkTarget(const std::string& target) {
  if (g_openHook) {
    g_openHook(target.c_str());
    return;
  }
  ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace hestel
