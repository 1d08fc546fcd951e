/*
 * Calls gbk::ModuleFolder with nullptr and returns its result unchanged.
 */
#include "ProgramFolder.h"

#include <windows.h>

#include "ModuleFolder.h"

namespace panel {

std::string ProgramFolder() {
  return gbk::ModuleFolder(nullptr);
}

}  // namespace panel
