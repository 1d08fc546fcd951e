// The folder a module's file lies in, for the panel and its pages (the
// friend list page asks it of the chat library's module for the show
// pictures). Cut at a real backslash, never at the trail byte of a GBK
// character; empty when the file name cannot be read.
#pragma once

#include <windows.h>

#include "AfxString.h"
#include "ModuleFolder.h"

inline CString GetModuleFolderPath(HMODULE module) { return CString(gbk::ModuleFolder(module, std::string()).c_str()); }
