// The application object of the layer's window tests, set up before main.
#include <VeskAfx.h>

namespace {

CWinApp theApp("VeskAfxTest");

struct CStartUp {
  CStartUp() { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<LPTSTR>(""), SW_SHOWNORMAL); }
} startUp;

}  // namespace
