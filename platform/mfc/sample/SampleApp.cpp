// A small program on the class layer: its dialog is the main window and its
// modal loop the program's loop; the exit code is the count after OK.
#include "SampleDlg.h"

class CSampleApp : public CWinApp {
 public:
  CSampleApp() : CWinApp("MfcSample") {}

  BOOL InitInstance() override {
    CWinApp::InitInstance();
    CSampleDlg dlg;
    m_pMainWnd = &dlg;
    if (dlg.DoModal() == IDOK) m_nExitCode = dlg.m_nCount;
    return FALSE;
  }
};

CSampleApp theApp;
