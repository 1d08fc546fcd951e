/*
 * Shows the receive folder from the current user's chat configuration and lets a browse dialog
 * replace it. OK writes the edit box's text back and saves the chat configuration. OK and Cancel
 * both clear the open flag and destroy the window, since the dialog is modeless.
 */
#include "CFileTransSetDlg.h"

#include <AfxCommonDialogs.h>

#include <string>

#include "CCurrentUser.h"
#include "OrnalSkin.h"
#include "TolvanGlobals.h"

BEGIN_MESSAGE_MAP(CFileTransSetDlg, CDialog)
  ON_BN_CLICKED(IDC_FILE_CHANGE_FOLDER, OnChangeFolder)
END_MESSAGE_MAP()

BOOL CFileTransSetDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, 100, "nomaxdialog", 0);
  m_byOpen = 1;
  if (CCurrentUser* user = TolvanCurrentUser())
    ::SetDlgItemTextA(m_hWnd, IDC_FILE_FOLDER, user->GetConfig()->get_moChatCfg()->get_mstrAcpFilePath().c_str());
  return TRUE;
}

void CFileTransSetDlg::OnChangeFolder() {
  CString folder;
  if (AfxBrowseForFolder(this, "请选择传输文件的默认目录", folder, BIF_RETURNONLYFSDIRS))
    ::SetDlgItemTextA(m_hWnd, IDC_FILE_FOLDER, folder);
}

void CFileTransSetDlg::OnOK() {
  // The buffer is MAX_PATH bytes and zero-filled; GetDlgItemTextA cuts a longer text to fit.
  char folder[MAX_PATH] = {};
  ::GetDlgItemTextA(m_hWnd, IDC_FILE_FOLDER, folder, sizeof folder);
  if (CCurrentUser* user = TolvanCurrentUser()) {
    user->GetConfig()->get_moChatCfg()->set_mstrAcpFilePath(folder);
    user->GetConfig()->SaveChatCfg();
  }
  m_byOpen = 0;
  DestroyWindow();
}

void CFileTransSetDlg::OnCancel() {
  m_byOpen = 0;
  DestroyWindow();
}
