// Where the log lives: the folder of the program that loaded the library.
#include <string>

#if defined(_WIN32)
#include <windows.h>

#include "ModuleFolder.h"
std::string ScrivelProgramFolder() { return gbk::ModuleFolder(nullptr); }
#else
std::string ScrivelProgramFolder() { return "."; }
#endif
