// The default cache folder: the program folder on Windows, the working folder
// elsewhere (host tests pass their own folder).
#include "CLocalData.h"

#include "GbkText.h"

#ifdef _WIN32
#include "ModuleFolder.h"
#endif

namespace {
std::string ProgramFolder() {
#ifdef _WIN32
  return gbk::ModuleFolder(nullptr);
#else
  return ".";
#endif
}
}  // namespace

CLocalData::CLocalData() : m_folder(ProgramFolder()) {}
