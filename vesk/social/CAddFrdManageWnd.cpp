/*
 * Keeps the modeless request dialogs of each kind in its own list. Show reuses an open dialog of
 * the same kind and key, or creates one, then sets its text and moves it to a common position near
 * the screen centre. A dialog deletes itself in PostNcDestroy after calling Forget, so the lists
 * drop it. The destructor swaps each list out before destroying dialogs, so those Forget calls
 * never change a vector being iterated.
 */
#include "CAddFrdManageWnd.h"

#include <algorithm>

#include "ImIdText.h"

namespace {
// Indexed by Kind, so the order must match the enum.
const UINT kTemplates[] = {IDD_ADD_FRIEND, IDD_GROUP_FRIEND, IDD_REQUEST_ADD_FRIEND, IDD_ADD_BEVY,
                           IDD_ADD_BEVY_RS, IDD_FIND_MSG_TIP, IDD_FRIEND_INVITE};
}  // namespace

CRequestNoticeDlg::CRequestNoticeDlg(UINT nTemplate, CAddFrdManageWnd* pOwner, int64_t key, const std::string& text)
    : CDialog(nTemplate, nullptr), m_pOwner(pOwner), m_i64Key(key), m_strText(text) {}

BOOL CRequestNoticeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_SOCIAL_TEXT, m_strText.c_str());
  return TRUE;
}

void CRequestNoticeDlg::SetText(const std::string& text) {
  m_strText = text;
  if (m_hWnd) SetDlgItemText(IDC_SOCIAL_TEXT, text.c_str());
}

void CRequestNoticeDlg::PostNcDestroy() {
  // Forget runs before delete so that no list keeps the pointer.
  if (m_pOwner) m_pOwner->Forget(this);
  delete this;
}

CAddFrdManageWnd::CAddFrdManageWnd()
    : m_ptDialog(::GetSystemMetrics(SM_CXSCREEN) / 2 - 100, ::GetSystemMetrics(SM_CYSCREEN) / 2 - 50) {}

CAddFrdManageWnd::~CAddFrdManageWnd() {
  for (auto& list : m_lists) {
    std::vector<CRequestNoticeDlg*> open;
    // Swapping empties the member list first, so Forget, called from each DestroyWindow, finds
    // nothing to erase there.
    open.swap(list);
    for (CRequestNoticeDlg* dlg : open) {
      if (dlg->GetSafeHwnd()) dlg->DestroyWindow();  // deletes it
      else delete dlg;
    }
  }
  if (m_hWnd) DestroyWindow();
}

void CAddFrdManageWnd::Forget(CRequestNoticeDlg* dlg) {
  for (auto& list : m_lists) list.erase(std::remove(list.begin(), list.end(), dlg), list.end());
}

BOOL CAddFrdManageWnd::Show(Kind kind, int64_t key, const std::string& text, bool alwaysNew) {
  CRequestNoticeDlg* dlg = nullptr;
  // The loop does not stop at a match, so the last dialog with the key wins.
  if (!alwaysNew)
    for (CRequestNoticeDlg* open : m_lists[kind])
      if (open->GetKey() == key) dlg = open;
  if (!dlg) {
    dlg = new CRequestNoticeDlg(kTemplates[kind], this, key, text);
    // On failure the dialog is deleted, the list stays unchanged and FALSE is returned.
    if (!dlg->Create(kTemplates[kind], AfxGetMainWnd())) {
      delete dlg;
      return FALSE;
    }
    m_lists[kind].push_back(dlg);
    dlg->ShowWindow(SW_SHOWNOACTIVATE);
  }
  // A reused dialog gets the new text; the result is SetWindowPos's.
  dlg->SetText(text);
  return dlg->SetWindowPos(nullptr, m_ptDialog.x, m_ptDialog.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAddFrdManageWnd::ShowAddFrdDlg(const _STRU_FIND_USER_INFO* user) {
  if (user) Show(ADD_FRIEND, user->i64UserId, ImIdText(user->i64UserId) + " " + user->strNickName.str(), false);
}

int CAddFrdManageWnd::ShowGroupFrdDlg(const _STRU_FIND_USER_INFO* user, uint8_t flag) {
  // A null record returns FALSE; otherwise Show's result.
  if (!user) return FALSE;
  return Show(GROUP_FRIEND, user->i64UserId,
              ImIdText(user->i64UserId) + " " + user->strNickName.str() + " " + std::to_string(flag), false);
}

void CAddFrdManageWnd::ShowRequestAddFrdDlg(const _STRU_FIND_USER_INFO* user, const char* text) {
  if (user)
    Show(REQUEST_ADD_FRIEND, user->i64UserId, ImIdText(user->i64UserId) + " " + (text ? text : ""), false);
}

void CAddFrdManageWnd::ShowAddBevyDlg(const _STRU_FIND_COMMUNITY_INFO* card) {
  // The community id is shown as plain decimal, not through ImIdText.
  if (card) Show(ADD_BEVY, card->nCommunityId, std::to_string(card->nCommunityId) + " " + card->strName.str(), false);
}

int CAddFrdManageWnd::ShowAddBevyRSDlg(const _STRU_COMMUNITY_JOIN_ASK_RQ* record) {
  if (!record) return FALSE;
  // Keyed by community id, so a later join request for the same community reuses the dialog and
  // replaces its text.
  return Show(ADD_BEVY_RS, record->nCommunityId,
              ImIdText(record->i64UserId) + " " + record->strNickName.str() + " " + record->strText.str(), false);
}

void CAddFrdManageWnd::ShowFindMsgTipDlg(int64_t userId, const char* text, uint8_t) {
  // Always a new dialog.
  Show(FIND_MSG_TIP, userId, text ? text : "", true);
}

int CAddFrdManageWnd::ShowFrdInviteDlg(const _STRU_COMMUNITY_ANSWER_RQ* record) {
  if (!record) return FALSE;
  return Show(FRIEND_INVITE, record->nCommunityId,
              record->strNickName.str() + " " + record->strCommunityName.str() + " " + record->strText.str(), false);
}
