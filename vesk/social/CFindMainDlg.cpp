/*
 * Keeps the latest user and group search answers as display rows and shows one of the two sets in
 * the dialog's list box. A search answer goes to its result page, which rebuilds its rows, and
 * then RefreshResults copies the rows of the set chosen by m_nPage into the list. ShowGroupPage
 * switches m_nPage to the groups. m_byOpen is set in OnInitDialog and cleared in OnDestroy.
 */
#include "CFindMainDlg.h"

#include "ImIdText.h"

void CFindShowDlg::OnFindUserResult(_STRU_FIND_USER_RS* record) {
  // A null answer, result 2 or an empty user list keeps the previous rows, so the list goes on
  // showing the last page that had users.
  if (!record || record->byResult == 2 || record->lstUsers.size() == 0) return;
  m_rows.clear();
  for (const _STRU_FIND_USER_INFO* user : record->lstUsers)
    m_rows.push_back(ImIdText(user->i64UserId) + " " + user->strNickName.str());
}

void CFindBevyShowDlg::OnFindGroupResult(_STRU_FIND_COMMUNITY_RS* record) {
  if (!record || record->byResult == 2) return;
  // The page count rounds up: 23 groups with kPageSize 10 give 2 + 1 = 3 pages, and 20 give
  // exactly 2.
  m_nPages = record->byTotal / kPageSize + (record->byTotal % kPageSize ? 1 : 0);
  m_rows.clear();
  for (const _STRU_FIND_COMMUNITY_INFO* group : record->lstCommunities)
    m_rows.push_back(std::to_string(group->nCommunityId) + " " + group->strName.str());
}

BEGIN_MESSAGE_MAP(CFindMainDlg, CDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CFindMainDlg::CFindMainDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CFindMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_byOpen = 1;
  RefreshResults();
  return TRUE;
}

void CFindMainDlg::ShowGroupPage() {
  // m_nPage is set before the window check, so a later OnInitDialog already shows the group rows.
  m_nPage = 1;
  if (!m_hWnd) return;
  SetDlgItemText(IDC_SOCIAL_TEXT, "查找群");
  SetDlgItemText(IDC_FIND_NEXT, "下一步");
  RefreshResults();
}

void CFindMainDlg::RefreshResults() {
  // Without a window nothing is drawn, and the rows wait in the result pages until OnInitDialog
  // calls this again.
  HWND list = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_SOCIAL_LIST) : nullptr;
  if (!list) return;
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  const std::vector<std::string>& rows = m_nPage == 0 ? m_oFindShow.GetRows() : m_oFindBevyShow.GetRows();
  for (const std::string& row : rows) ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
}

// Esc destroys the window instead of ending the dialog, and OnDestroy then clears m_byOpen.
void CFindMainDlg::OnCancel() { DestroyWindow(); }

void CFindMainDlg::OnDestroy() {
  m_byOpen = 0;
  CDialog::OnDestroy();
}
