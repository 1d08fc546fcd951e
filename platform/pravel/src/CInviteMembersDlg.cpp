/*
 * Fills the invite dialog for one group and sends the invitations. Reload builds the candidate
 * list from the current user's friends, passing the group's members and the user's own id to the
 * invite rules. It adds one list row per candidate in the same order as m_candidates. Invite maps
 * the ticked rows back by index and sends one answer request per chosen friend. OnOK hides the
 * dialog only when at least one invitation went out.
 */
#include "CInviteMembersDlg.h"

#include <cstdio>
#include <set>

#include "CCurrentUser.h"
#include "CSettingInit.h"
#include "CSettingManager.h"
#include "ISystemFacade.h"
#include "ImCommunityRecords.h"

void CInviteMembersDlg::Reload() {
  // The list is cleared first, so an Invite made with no window or with an unknown group finds no
  // candidates.
  m_candidates.clear();
  if (!GetSafeHwnd()) return;
  CCurrentUser* user = CSettingInit::GetCurrentUser();
  CCommunity* group = user ? user->GetCommunityByID(m_nGroupId) : nullptr;
  HWND list = ::GetDlgItem(m_hWnd, IDC_IM_FRIENDS);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  char title[160];
  // "邀请好友加入 %s(%ld)"
  snprintf(title, sizeof title, "\xD1\xFB\xC7\xEB\xBA\xC3\xD3\xD1\xBC\xD3\xC8\xEB %s(%ld)",
           group ? group->GetName().c_str() : "", static_cast<long>(m_nGroupId));
  SetDlgItemText(IDC_IM_GROUP, title);
  SetDlgItemText(IDC_IM_TEXT, "");
  // An unknown group leaves the title with an empty name and the list empty.
  if (!group) return;
  std::set<int64_t> members;
  for (int i = 0; i < group->GetMemberCounts(); ++i)
    if (CCommunityMemberInfo* m = group->GetMemberInfoByIndex(i)) members.insert(m->GetMemberId());
  // Friends are named as the friend list names them: the remark name when
  // remark names are on and he has one.
  const bool remarkNames = user->GetConfig()->get_moStyleCfg()->get_mbRemarkName();
  std::vector<pravel::tagInviteCandidate> users;
  for (int i = 0; i < user->GetUserCount(); ++i) {
    CUser* u = user->GetUserByIndex(i);
    CFriendUser* f = u ? u->GetFriendUser() : nullptr;
    // Only users who are friends and who sit in a friend group with group info become candidates;
    // the friend group's name goes into the candidate.
    if (!f || !u->GetGroupPtr() || !u->GetGroupPtr()->GetGroupInfo()) continue;
    const CUserPrimaryInfo* p = f->GetUserPrimaryInfo();
    users.push_back({u->GetUserId(), remarkNames && !p->GetLocalName().empty() ? p->GetLocalName() : p->GetNickName(),
                     u->GetGroupPtr()->GetGroupInfo()->get_mstrName()});
  }
  // The rows below are added in this order, so list row i is m_candidates[i].
  m_candidates = pravel::InvitableFriends(users, user->GetUserInfo()->GetUserPrimaryInfo()->GetUserId(), members);
  for (const pravel::tagInviteCandidate& c : m_candidates)
    ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pravel::CandidateLine(c).c_str()));
  // "没有可以邀请的好友" / "点选要邀请的好友(可多选)"
  SetDlgItemText(IDC_IM_NOTE, m_candidates.empty()
                                  ? "\xC3\xBB\xD3\xD0\xBF\xC9\xD2\xD4\xD1\xFB\xC7\xEB\xB5\xC4\xBA\xC3\xD3\xD1"
                                  : "\xB5\xE3\xD1\xA1\xD2\xAA\xD1\xFB\xC7\xEB\xB5\xC4\xBA\xC3\xD3\xD1(\xBF\xC9"
                                    "\xB6\xE0\xD1\xA1)");
}

int CInviteMembersDlg::Invite() {
  CCurrentUser* user = CSettingInit::GetCurrentUser();
  CCommunity* group = user ? user->GetCommunityByID(m_nGroupId) : nullptr;
  ISystemCommunity* community = CSettingInit::GetCommunityPtr();
  if (!group || !community) return 0;
  HWND list = ::GetDlgItem(m_hWnd, IDC_IM_FRIENDS);
  std::vector<int> chosen;
  // Rows are scanned in order and the scan stops at kMaxInvitees, so ticks beyond that count are
  // dropped without notice.
  for (size_t i = 0; i < m_candidates.size() && chosen.size() < pravel::kMaxInvitees; ++i)
    if (::SendMessageA(list, LB_GETSEL, i, 0) > 0) chosen.push_back(static_cast<int>(i));
  if (chosen.empty()) {
    AfxMessageBox("\xC7\xEB\xD1\xA1\xD4\xF1\xD2\xAA\xD1\xFB\xC7\xEB\xB5\xC4\xBA\xC3\xD3\xD1",  // 请选择要邀请的好友
                  MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  CString typed;
  GetDlgItemText(IDC_IM_TEXT, typed);
  // The typed text is combined with the group name once and used for every request.
  std::string text = pravel::InvitationText(static_cast<const char*>(typed), group->GetName());
  CUserPrimaryInfo* own = user->GetUserInfo()->GetUserPrimaryInfo();
  for (int i : chosen) {
    // One invitation per friend: the invited account, the inviter and the text.
    _STRU_COMMUNITY_ANSWER_RQ rq;
    rq.nCommunityId = m_nGroupId;
    rq.strCommunityName = group->GetName();
    // i64Value carries the invited friend's id, and the inviter goes in i64UserId.
    rq.i64Value = m_candidates[i].id;
    rq.strText = text;
    rq.i64UserId = own->GetUserId();
    rq.strNickName = own->GetNickName();
    community->SendCommunityAnswer(&rq);
  }
  return static_cast<int>(chosen.size());
}

void CInviteMembersDlg::OnOK() {
  if (Invite() > 0) ShowWindow(SW_HIDE);
}
