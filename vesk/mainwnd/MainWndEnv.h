// What the windows of the main program read from the application: the
// program folder, the per-account mutex and the controller's flags. Each
// works without an application object too (tests run dialogs on their own).
#pragma once

#include <windows.h>

#include <string>

namespace mainwnd {

// The program folder without a trailing backslash.
std::string ProgramFolder();
// "%s\Base.dat" in the program folder.
std::string LoginSettingsPath();
// The application's account mutex from an earlier login, or null.
HANDLE& AccountMutexSlot();
// The controller's logged-off flag (false without a controller).
bool UserLoggedOffThisRun();
// The main panel's window, or null.
HWND MainPanelWindow();

}  // namespace mainwnd

namespace mainwnd {
// The login repeat timer's period: [Login] RepeatMs of "%s\Vesk.ini" when set
// (100 to 600000), else fallbackMs.
unsigned int LoginRepeatMs(unsigned int fallbackMs);
}  // namespace mainwnd
