#include "MainWndEnv.h"

#include "CClientApp.h"
#include "CCoreBridge.h"
#include "IMainPanel.h"
#include "ModuleFolder.h"

namespace mainwnd {

std::string ProgramFolder() {
  if (CClientApp* app = GetClientApp())
    if (app->m_szProgramFolder[0]) return app->m_szProgramFolder;
  return gbk::ModuleFolder(nullptr);
}

std::string LoginSettingsPath() { return ProgramFolder() + "\\Base.dat"; }

HANDLE& AccountMutexSlot() {
  static HANDLE none = nullptr;
  CClientApp* app = GetClientApp();
  return app ? app->m_hAccountMutex : none;
}

bool UserLoggedOffThisRun() { return GetCoreBridge() && GetCoreBridge()->IsLoggedOff(); }

HWND MainPanelWindow() {
  CCoreBridge* bridge = GetCoreBridge();
  IMainPanel* panel = bridge ? bridge->GetMainPanel() : nullptr;
  return panel && panel->GetPanelWnd() ? panel->GetPanelWnd()->GetSafeHwnd() : nullptr;
}

}  // namespace mainwnd

namespace mainwnd {

unsigned int LoginRepeatMs(unsigned int fallbackMs) {
  std::string ini = ProgramFolder() + "\\Vesk.ini";
  UINT value = ::GetPrivateProfileIntA("Login", "RepeatMs", 0, ini.c_str());
  return value >= 100 && value <= 600000 ? value : fallbackMs;
}

}  // namespace mainwnd
