// Where the windows of the main program find their files: the program
// folder, the login settings file and the login repeat period.
#pragma once

#include <string>

namespace mainwnd {

// The program folder (the running program's own) without a trailing backslash.
std::string ProgramFolder();
// "%s\Base.dat" in the program folder.
std::string LoginSettingsPath();
// The login repeat timer's period: [Login] RepeatMs of "%s\Vesk.ini" when set
// (100 to 600000), else fallbackMs.
unsigned int LoginRepeatMs(unsigned int fallbackMs);

}  // namespace mainwnd
