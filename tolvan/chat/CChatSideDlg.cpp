#include "CChatSideDlg.h"

#include "OrnalSkin.h"

BEGIN_MESSAGE_MAP(CChatSideDlg, CDialog)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CChatSideDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  dsSkinWindowEx(m_hWnd, 100, "childdialog_notrans", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_SIDE_TABS), 117, nullptr, 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_SIDE_INFO), 105, "tabcheckbtn_info", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_SIDE_NEWS), 105, "tabcheckbtn_new", 0);
  ::CheckDlgButton(m_hWnd, IDC_SIDE_INFO, BST_CHECKED);
  return TRUE;
}

void CChatSideDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  HWND info = ::GetDlgItem(m_hWnd, IDC_SIDE_INFO), news = ::GetDlgItem(m_hWnd, IDC_SIDE_NEWS);
  if (!info || !news) return;
  int half = cx / 2;
  ::MoveWindow(info, 0, 0, half, 22, TRUE);
  ::MoveWindow(news, half, 0, cx - half, 22, TRUE);
}
