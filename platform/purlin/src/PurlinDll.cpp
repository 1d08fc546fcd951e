// The exported filter: reads "FilterWords.txt" beside Purlin.dll once, when
// the filter is made.
#include <windows.h>

#include <fstream>
#include <new>
#include <sstream>

#include "ModuleFolder.h"
#include "Purlin.h"
#include "WordFilter.h"

namespace {

// Set when the DLL is loaded; ListPath needs it to find the folder of this DLL rather than of the
// program.
HMODULE g_hModule = nullptr;

std::string ListPath() {
  return gbk::ModuleFolder(g_hModule) + "\\FilterWords.txt";
}

class CFilterText final : public IFilterText {
 public:
  CFilterText() {
    // A missing list gives empty text, so Load keeps no words and CheckText passes every text.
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

// nothrow makes a failed allocation return null instead of throwing across the C interface.
PURLIN_API IFilterText* CreateFilterObject() { return new (std::nothrow) CFilterText; }

// IFilterText's destructor is protected and not virtual, so the filter is deleted as a
// CFilterText.
PURLIN_API void DestroyFilterObject(IFilterText* filter) { delete static_cast<CFilterText*>(filter); }
}
