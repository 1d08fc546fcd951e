// A test library whose resources join the resource chain while it is loaded,
// with a dialog class of its own (a message map in a library) that it shows
// from its own template.
#include <VeskAfx.h>

#include "mfc_test_resource.h"

namespace {

HINSTANCE g_hModule = nullptr;

class CLibraryDlg : public CDialog {
 public:
  CLibraryDlg() : CDialog(IDD_COLLIDING) {}
  CString m_strCaption;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    GetWindowText(m_strCaption);
    return TRUE;
  }
  afx_msg void OnMine() { EndDialog(m_strCaption[0]); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLibraryDlg, CDialog)
  ON_BN_CLICKED(IDOK, OnMine)
END_MESSAGE_MAP()

}  // namespace

// Runs the library's dialog; the result is the first letter of its caption.
extern "C" __declspec(dllexport) int RunLibraryDialog() {
  CAfxResourceScope scope(g_hModule);
  CLibraryDlg dlg;
  return static_cast<int>(dlg.DoModal());
}

BOOL WINAPI DllMain(HINSTANCE hModule, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_hModule = hModule;
    AfxAddResourceModule(hModule);
  }
  if (reason == DLL_PROCESS_DETACH) AfxRemoveResourceModule(hModule);
  return TRUE;
}
