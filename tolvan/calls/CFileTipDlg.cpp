#include "CFileTipDlg.h"

#include "OrnalSkin.h"
#include "TolvanFolders.h"

namespace {
const UINT_PTR kTimer = 1;
}

BEGIN_MESSAGE_MAP(CFileTipDlg, CDialog)
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_FILE_RESUME, OnResume)
  ON_BN_CLICKED(IDC_FILE_OVERWRITE, OnOverwrite)
END_MESSAGE_MAP()

// Made once and never destroyed: it must outlive every row, and a static
// object's destructor would run after the window classes are gone.
CFileTipDlg& CFileTipDlg::Instance() {
  static CFileTipDlg* prompt = new CFileTipDlg;
  return *prompt;
}

int CFileTipDlg::Ask(CWnd* owner) {
  if (m_byOpen) return 2120;
  m_pParentWnd = owner;
  m_pAsker = owner;
  INT_PTR result;
  {
    CAfxResourceScope tolvan(TolvanModule());
    result = DoModal();
  }
  // Gone without OK or Cancel (destroyed with its owner, or the quit ended
  // its loop): it is no longer open, and nobody answered.
  m_byOpen = 0;
  m_pAsker = nullptr;
  m_pParentWnd = nullptr;
  if (result != IDOK && result != IDCANCEL) return kNoAnswer;
  return result == IDOK && ResumeChosen() ? 2120 : 2110;
}

void CFileTipDlg::CloseIfAskedBy(const CWnd* asker) {
  if (asker && asker == m_pAsker) CloseIfOpen();
}

BOOL CFileTipDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, 100, "tooldialog", 0);
  OnResume();
  m_byOpen = 1;
  SetTimer(kTimer, kTimeoutMs, nullptr);
  return TRUE;
}

void CFileTipDlg::OnResume() {
  m_nResume = 0;
  m_nOverwrite = 1;
  ::CheckDlgButton(m_hWnd, IDC_FILE_RESUME, BST_CHECKED);
  ::CheckDlgButton(m_hWnd, IDC_FILE_OVERWRITE, BST_UNCHECKED);
}

void CFileTipDlg::OnOverwrite() {
  m_nResume = 1;
  m_nOverwrite = 0;
  ::CheckDlgButton(m_hWnd, IDC_FILE_RESUME, BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_FILE_OVERWRITE, BST_CHECKED);
}

void CFileTipDlg::OnTimer(UINT_PTR id) {
  if (id == kTimer) OnOK();
}

void CFileTipDlg::OnOK() {
  KillTimer(kTimer);
  m_byOpen = 0;
  CDialog::OnOK();
}

void CFileTipDlg::OnCancel() {
  KillTimer(kTimer);
  m_byOpen = 0;
  CDialog::OnCancel();
}

void CFileTipDlg::CloseIfOpen() {
  if (m_byOpen && GetSafeHwnd()) OnOK();
}
