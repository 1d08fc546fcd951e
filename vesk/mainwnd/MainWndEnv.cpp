/*
 * Derives login file paths from the program folder and reads the repeat period; 0 (unset) or any
 * value outside 100..600000 falls back to the caller's period.
 */
#include "MainWndEnv.h"

#include <windows.h>

#include "ModuleFolder.h"

namespace mainwnd {

std::string ProgramFolder() { return gbk::ModuleFolder(nullptr); }

std::string LoginSettingsPath() { return ProgramFolder() + "\\Base.dat"; }

unsigned int LoginRepeatMs(unsigned int fallbackMs) {
  std::string ini = ProgramFolder() + "\\Vesk.ini";
  UINT value = ::GetPrivateProfileIntA("Login", "RepeatMs", 0, ini.c_str());
  return value >= 100 && value <= 600000 ? value : fallbackMs;
}

}  // namespace mainwnd
