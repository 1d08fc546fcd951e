// Glimra.dll: the emoticon library. Its dialogs and bitmaps join the resource
// chain while it is loaded.
#include <VeskAfx.h>

#include "CDemoDlg.h"
#include "GlimraModule.h"
#include "glimra_resource.h"

BEGIN_MESSAGE_MAP(CDemoDlg, CDialog)
  ON_BN_CLICKED(IDC_DEMO_BUTTON, OnBnClickedButton1)
END_MESSAGE_MAP()

CDemoDlg::CDemoDlg(CWnd* pParent) : CDialog(IDD_GLIMRA_DEMO, pParent) {}
CDemoDlg::~CDemoDlg() = default;
void CDemoDlg::OnBnClickedButton1() { MessageBox("ok"); }

BOOL WINAPI DllMain(HINSTANCE hModule, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(hModule);
    glimra::SetGlimraModule(hModule);
    AfxAddResourceModule(hModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxRemoveResourceModule(hModule);
  }
  return TRUE;
}
