// The exported filter: reads "FilterWords.txt" beside Purlin.dll once, when
// the filter is made.
#include <windows.h>

#include <fstream>
#include <new>
#include <sstream>

#include "Purlin.h"
#include "WordFilter.h"

namespace {

HMODULE g_hModule = nullptr;

std::string ListPath() {
  char path[MAX_PATH] = "";
  DWORD n = ::GetModuleFileNameA(g_hModule, path, MAX_PATH);
  std::string folder(path, n < MAX_PATH ? n : 0);
  size_t slash = folder.find_last_of('\\');
  return (slash == std::string::npos ? std::string(".") : folder.substr(0, slash)) + "\\FilterWords.txt";
}

class CFilterText final : public IFilterText {
 public:
  CFilterText() {
    std::ifstream in(ListPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    m_filter.Load(text.str());
  }
  bool CheckText(const char* text) override { return m_filter.Passes(text); }

 private:
  purlin::CWordFilter m_filter;
};

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_hModule = instance;
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" {

PURLIN_API IFilterText* CreateFilterObject() { return new (std::nothrow) CFilterText; }

PURLIN_API void DestroyFilterObject(IFilterText* filter) { delete static_cast<CFilterText*>(filter); }
}
