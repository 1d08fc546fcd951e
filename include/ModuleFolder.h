// The folder a loaded module's file lies in: the program folder, or a
// library's own. One helper for every module, cut at a real backslash, never
// at the trail byte of a GBK character.
#pragma once

#include <windows.h>

#include <string>

#include "GbkText.h"

namespace gbk {

// The module holding an address: a library's own handle from any of its
// functions or objects.
inline HMODULE ModuleOfAddress(const void* address) {
  HMODULE module = nullptr;
  ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &module);
  return module;
}

// The folder of the module's file (the program's for null); none when the
// file name cannot be read whole.
inline std::string ModuleFolder(HMODULE module, const std::string& none = ".") {
  char path[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return none;
  return FolderOf(std::string(path, n), none);
}

}  // namespace gbk
