/*
 * Keeps the open friend and group request dialogs, one list per EKind. Each Show method looks up a
 * dialog by its keys and reuses it; otherwise it makes one, creates its window through Open and
 * fills in the data. Either way the dialog is moved to m_origin. A dialog reports its close with a
 * message carrying its own address, and the matching handler removes that dialog from its kind's
 * list and deletes it. Any dialogs still held are deleted with the manager.
 */
#include "CAddFrdManageWnd.h"

#include <new>

#include "FriendRequestDlgs.h"
#include "GroupRequestDlgs.h"

BEGIN_MESSAGE_MAP(CAddFrdManageWnd, CWnd)
  ON_MESSAGE(WM_ADDFRD_CLOSED, OnAddFrdClosed)
  ON_MESSAGE(WM_GROUPFRD_CLOSED, OnGroupFrdClosed)
  ON_MESSAGE(WM_REQUESTFRD_CLOSED, OnRequestFrdClosed)
  ON_MESSAGE(WM_ADDBEVY_CLOSED, OnAddBevyClosed)
  ON_MESSAGE(WM_ADDBEVYRS_CLOSED, OnAddBevyRSClosed)
  ON_MESSAGE(WM_INVITE_CLOSED, OnInviteClosed)
END_MESSAGE_MAP()

CAddFrdManageWnd::CAddFrdManageWnd(const tagSocialLinks& links)
    : m_links(links),
      m_origin(::GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 100, ::GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 50) {}

CAddFrdManageWnd::~CAddFrdManageWnd() {
  // Each list is emptied before its dialogs are deleted, so any Forget reached during a deletion
  // finds nothing to delete twice.
  for (std::vector<CRequestDlg*>& list : m_lists) {
    std::vector<CRequestDlg*> dialogs;
    dialogs.swap(list);
    for (CRequestDlg* dlg : dialogs) delete dlg;
  }
  if (m_hWnd) DestroyWindow();
}

// Linear search in one kind's list. Kinds with a single key are stored and looked up with key2 0.
CRequestDlg* CAddFrdManageWnd::Find(EKind kind, int64_t key, int64_t key2) const {
  for (CRequestDlg* dlg : m_lists[kind])
    if (dlg->GetKey() == key && dlg->GetKey2() == key2) return dlg;
  return nullptr;
}

// Takes ownership of dlg: on a failed Create it is deleted here, and on success it joins the list.
// A null dlg, as from a failed nothrow new, returns false.
bool CAddFrdManageWnd::Open(EKind kind, CRequestDlg* dlg, UINT templateId) {
  if (!dlg) return false;
  dlg->SetManager(this);
  // The desktop as parent makes each dialog a top-level window of its own.
  if (!dlg->Create(templateId, CWnd::GetDesktopWindow())) {
    delete dlg;
    return false;
  }
  m_lists[kind].push_back(dlg);
  dlg->ShowWindow(SW_SHOWNOACTIVATE);
  return true;
}

// Returns SetWindowPos's result, or 0 when there is no window. It only moves the dialog, without
// resizing, reordering or activating it.
int CAddFrdManageWnd::MoveToOrigin(CRequestDlg* dlg) {
  if (!dlg || !dlg->GetSafeHwnd()) return 0;
  return dlg->SetWindowPos(nullptr, m_origin.x, m_origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAddFrdManageWnd::ShowAddFrdDlg(const _STRU_FIND_USER_INFO* user) {
  if (!user) return;
  // A dialog already open for this user is only moved. It keeps its earlier data, because SetUser
  // is called only on a new one.
  CRequestDlg* dlg = Find(ADD_FRIEND, user->i64UserId, 0);
  if (!dlg) {
    auto* made = new (std::nothrow) CAddFrdDlg(m_links);
    if (made) made->SetKeys(user->i64UserId);
    if (!Open(ADD_FRIEND, made, CAddFrdDlg::IDD)) return;
    // Called after Open, so the dialog's window exists when its data is set.
    made->SetUser(*user);
    dlg = made;
  }
  MoveToOrigin(dlg);
}

int CAddFrdManageWnd::ShowGroupFrdDlg(const _STRU_FIND_USER_INFO* user, uint8_t flag) {
  if (!user) return 0;
  CRequestDlg* dlg = Find(GROUP_FRIEND, user->i64UserId, 0);
  if (!dlg) {
    auto* made = new (std::nothrow) CGroupFrdDlg(m_links);
    if (made) made->SetKeys(user->i64UserId);
    if (!Open(GROUP_FRIEND, made, CGroupFrdDlg::IDD)) return 0;
    made->SetUser(*user, flag);
    dlg = made;
  }
  return MoveToOrigin(dlg);
}

void CAddFrdManageWnd::ShowRequestAddFrdDlg(const _STRU_FIND_USER_INFO* user, const char* text) {
  if (!user) return;
  CRequestDlg* dlg = Find(REQUEST_ADD_FRIEND, user->i64UserId, 0);
  if (!dlg) {
    auto* made = new (std::nothrow) CRequestAddFrdDlg(m_links);
    if (made) made->SetKeys(user->i64UserId);
    if (!Open(REQUEST_ADD_FRIEND, made, CRequestAddFrdDlg::IDD)) return;
    made->SetRequest(*user, text ? text : "");
    dlg = made;
  }
  MoveToOrigin(dlg);
}

void CAddFrdManageWnd::ShowAddBevyDlg(const _STRU_FIND_COMMUNITY_INFO* group) {
  if (!group) return;
  CRequestDlg* dlg = Find(ADD_BEVY, group->nCommunityId, 0);
  if (!dlg) {
    auto* made = new (std::nothrow) CAddBevyDlg(m_links);
    if (made) made->SetKeys(group->nCommunityId);
    if (!Open(ADD_BEVY, made, CAddBevyDlg::IDD)) return;
    made->SetGroup(*group);
    dlg = made;
  }
  MoveToOrigin(dlg);
}

int CAddFrdManageWnd::ShowAddBevyRSDlg(const _STRU_COMMUNITY_JOIN_ASK_RQ* request) {
  if (!request) return 0;
  // One dialog per group and asking user: another user's request to the
  // same group gets a dialog of its own.
  CRequestDlg* dlg = Find(ADD_BEVY_RS, request->nCommunityId, request->i64UserId);
  if (!dlg) {
    auto* made = new (std::nothrow) CAddBevyRSDlg(m_links);
    if (made) made->SetKeys(request->nCommunityId, request->i64UserId);
    if (!Open(ADD_BEVY_RS, made, CAddBevyRSDlg::IDD)) return 0;
    made->SetRequest(*request);
    dlg = made;
  }
  return MoveToOrigin(dlg);
}

void CAddFrdManageWnd::ShowFindMsgTipDlg(int64_t id, const char* text, uint8_t kind) {
  // Tip dialogs are never looked up, so each call opens a new one.
  auto* tip = new (std::nothrow) CFindMsgTipDlg(m_links);
  if (!Open(FIND_MSG_TIP, tip, CFindMsgTipDlg::IDD)) return;
  tip->SetInfo(text, id, kind);
  MoveToOrigin(tip);
}

int CAddFrdManageWnd::ShowFrdInviteDlg(const _STRU_COMMUNITY_ANSWER_RQ* invitation) {
  if (!invitation) return 0;
  CRequestDlg* dlg = Find(FRIEND_INVITE, invitation->nCommunityId, invitation->i64UserId);
  if (!dlg) {
    auto* made = new (std::nothrow) CFrdInviteDlg(m_links);
    if (made) made->SetKeys(invitation->nCommunityId, invitation->i64UserId);
    if (!Open(FRIEND_INVITE, made, CFrdInviteDlg::IDD)) return 0;
    made->SetInvite(*invitation);
    dlg = made;
  }
  return MoveToOrigin(dlg);
}

CAddFrdDlg* CAddFrdManageWnd::FindAddFrdDlg(int64_t userId) const {
  // Within this file, each kind's list receives only dialogs of that kind's class, which the cast
  // depends on.
  return static_cast<CAddFrdDlg*>(Find(ADD_FRIEND, userId, 0));
}
CGroupFrdDlg* CAddFrdManageWnd::FindGroupFrdDlg(int64_t userId) const {
  return static_cast<CGroupFrdDlg*>(Find(GROUP_FRIEND, userId, 0));
}
CRequestAddFrdDlg* CAddFrdManageWnd::FindRequestAddFrdDlg(int64_t userId) const {
  return static_cast<CRequestAddFrdDlg*>(Find(REQUEST_ADD_FRIEND, userId, 0));
}
CAddBevyDlg* CAddFrdManageWnd::FindAddBevyDlg(int64_t groupId) const {
  return static_cast<CAddBevyDlg*>(Find(ADD_BEVY, groupId, 0));
}
CAddBevyRSDlg* CAddFrdManageWnd::FindAddBevyRSDlg(int64_t groupId, int64_t askerId) const {
  return static_cast<CAddBevyRSDlg*>(Find(ADD_BEVY_RS, groupId, askerId));
}
CFrdInviteDlg* CAddFrdManageWnd::FindFrdInviteDlg(int64_t groupId, int64_t inviterId) const {
  return static_cast<CFrdInviteDlg*>(Find(FRIEND_INVITE, groupId, inviterId));
}

// wParam carries the closed dialog's address. An address not in this kind's list returns false and
// deletes nothing.
bool CAddFrdManageWnd::Forget(EKind kind, WPARAM address) {
  std::vector<CRequestDlg*>& list = m_lists[kind];
  for (size_t i = 0; i < list.size(); ++i) {
    if (reinterpret_cast<WPARAM>(list[i]) != address) continue;
    CRequestDlg* dlg = list[i];
    list.erase(list.begin() + static_cast<long>(i));
    delete dlg;  // destroys its window
    return true;
  }
  return false;
}

LRESULT CAddFrdManageWnd::OnAddFrdClosed(WPARAM wParam, LPARAM) { Forget(ADD_FRIEND, wParam); return 0; }
LRESULT CAddFrdManageWnd::OnGroupFrdClosed(WPARAM wParam, LPARAM) { Forget(GROUP_FRIEND, wParam); return 0; }
LRESULT CAddFrdManageWnd::OnRequestFrdClosed(WPARAM wParam, LPARAM) { Forget(REQUEST_ADD_FRIEND, wParam); return 0; }
LRESULT CAddFrdManageWnd::OnAddBevyClosed(WPARAM wParam, LPARAM) { Forget(ADD_BEVY, wParam); return 0; }
LRESULT CAddFrdManageWnd::OnAddBevyRSClosed(WPARAM wParam, LPARAM) { Forget(ADD_BEVY_RS, wParam); return 0; }

LRESULT CAddFrdManageWnd::OnInviteClosed(WPARAM wParam, LPARAM) {
  // An address not found among invitation dialogs is looked for among the tip dialogs.
  if (!Forget(FRIEND_INVITE, wParam)) Forget(FIND_MSG_TIP, wParam);
  return 0;
}
