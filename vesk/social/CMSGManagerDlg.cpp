/*
 * Fills the contact combo box from the current user's data model, with one "friend <id>" row per
 * friend and one "group <id>" row per group. Select builds the same row text to find and select a
 * contact. The key is stored before the window check, so GetSelection returns it even when no
 * window exists.
 */
#include "CMSGManagerDlg.h"

#include "CoreGlobals.h"
#include "Dunmark.h"
#include "ImIdText.h"

CMSGManagerDlg::CMSGManagerDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CMSGManagerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, IDC_MSG_RANGE);
  CCurrentUser* user = GetCurrentUser();
  // The null check on user sits in the loop condition, so no rows are added without a data model;
  // entries that are not friends are skipped.
  for (int i = 0; user && i < user->GetUserCount(); ++i) {
    CUser* entry = user->GetUserByIndex(i);
    if (!entry || !entry->GetFriendUser()) continue;
    std::string row = "friend " + ImIdText(entry->GetUserId());
    ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  for (int i = 0; user && i < user->GetCommunityCount(); ++i) {
    std::string row = "group " + std::to_string(user->GetCommunityByIndex(i)->GetCommunityId());
    ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  return TRUE;
}

void CMSGManagerDlg::Select(const std::string& key) {
  m_strSelection = key;
  if (!m_hWnd) return;
  HWND list = ::GetDlgItem(m_hWnd, IDC_MSG_RANGE);
  // With -1 the search starts at the first row. A key that is not in the list gives CB_ERR (-1),
  // and CB_SETCURSEL with -1 clears the selection.
  LRESULT at = ::SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(key.c_str()));
  ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void CMSGManagerDlg::SelectFriend(int64_t userId) { Select("friend " + ImIdText(userId)); }

void CMSGManagerDlg::SelectGroup(int64_t groupId) { Select("group " + ImIdText(groupId)); }
