// The group window's member list: the rows built from the data model (role,
// face, display name, signature, presence), the full fill at set-up with the
// member caption, and single rows added, refreshed and removed.
#include <cstring>

#include "CIMCommentDlg.h"
#include "Dunmark.h"
#include "GbkText.h"
#include "ImIdText.h"
#include "TolvanGlobals.h"

namespace {

// Members the user has no friend group for are in the data model too.
CUserPrimaryInfo* KnownProfile(int64_t member) {
  // Every link of the chain can be missing: no current user, no entry under the member's id text
  // in the whole user table, or no friend record. Any gap yields null, and BuildRow then refuses
  // the member's row.
  CCurrentUser* user = TolvanCurrentUser();
  CUser* entry = user ? user->GetUserFromAll(ImIdText(member).c_str()) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  return f ? f->GetUserPrimaryInfo() : nullptr;
}

// False without a current user. Otherwise it returns the style setting that BuildRow passes to
// chat::MemberDisplayName along with the local name and the nickname.
bool RemarkNamesOn() {
  CCurrentUser* user = TolvanCurrentUser();
  return user && user->GetConfig()->get_moStyleCfg()->get_mbRemarkName();
}

}  // namespace

// The window's 64-bit group id is narrowed to 32 bits for the lookup. The result is the member's
// Card(0), or an empty string when the user, the group or the member record is missing.
std::string CIMCommentDlg::GetCommunityMemberName(int64_t member) const {
  CCurrentUser* user = TolvanCurrentUser();
  CCommunity* group = user ? user->GetCommunityByID(static_cast<int32_t>(m_i64GroupId)) : nullptr;
  CCommunityMemberInfo* info = group ? group->GetMemberInfo(member) : nullptr;
  return info ? info->Card(0) : std::string();
}

// One member's row; false when the member is neither the user nor a user
// the data model holds with his data.
bool CIMCommentDlg::BuildRow(CCommunity* group, int64_t member, _tagCommentUserItem& row, bool countOnline) {
  // Without the user's own data no row can be built, so each caller skips the member.
  CUserPrimaryInfo* own = TolvanOwnInfo();
  if (!own) return false;
  // Zeroing the whole row leaves every text field empty and every field not set below at zero.
  memset(&row, 0, sizeof row);
  row.i64UserId = member;
  row.byRole = chat::MemberRole(member, group->GetOwnerIdText(), group->Managers());
  bool self = member == own->GetUserId();
  // The user's own row uses his own data. Any other member needs a profile in the data model, or
  // the row is refused with false.
  CUserPrimaryInfo* profile = self ? own : KnownProfile(member);
  if (!profile) return false;
  // Only the full fill passes countOnline true, and status 2 counts as on line, as in CountOnline.
  // The user is never counted here because the fill starts the count at 1.
  if (!self && countOnline && profile->GetStatus() == 2) ++m_nOnlineCount;
  CCommunityMemberInfo* info = group->GetMemberInfo(member);
  // An empty card is passed when the member has no record in the group.
  std::string name = chat::MemberDisplayName(info ? info->Card(0) : std::string(), RemarkNamesOn(),
                                             profile->GetLocalName(), profile->GetNickName());
  row.nFace = profile->GetFace();
  row.byCustomFace = profile->GetCustomFace();
  // Each copy is bounded by its destination field's size.
  gbk::CopyBounded(row.szCustomFace, sizeof row.szCustomFace, profile->GetCustomFaceFile().c_str());
  gbk::CopyBounded(row.szName, sizeof row.szName, name.c_str());
  gbk::CopyBounded(row.szSignature, sizeof row.szSignature, profile->GetEmotion().c_str());
  // The user's own row always shows status 2, whatever his real presence; other rows show the
  // profile's status.
  row.byStatus = member == chat::IdFromText(own->GetUserIdText()) ? 2 : profile->GetStatus();
  return true;
}

// The user counts as on line, whatever his own presence.
int CIMCommentDlg::CountOnline(CCommunity* group) {
  CUserPrimaryInfo* own = TolvanOwnInfo();
  // Starts at 1 for the user and skips his record and any null entry, then adds each member whose
  // known profile has status 2. In the test, the user plus two other members on line among five
  // gives 3.
  int online = 1;
  for (int i = 0; i < group->GetMemberCounts(); ++i) {
    CCommunityMemberInfo* info = group->GetMemberInfoByIndex(i);
    if (!info || (own && info->GetMemberId() == own->GetUserId())) continue;
    CUserPrimaryInfo* p = KnownProfile(info->GetMemberId());
    if (p && p->GetStatus() == 2) ++online;
  }
  return online;
}

LRESULT CIMCommentDlg::OnFullChildItem() {
  CCurrentUser* user = TolvanCurrentUser();
  CCommunity* group = user ? user->GetCommunityByID(static_cast<int32_t>(m_i64GroupId)) : nullptr;
  if (!TolvanOwnInfo() || !group) return 0;
  SetWindowText(group->GetName().c_str());
  m_name.SetWindowText(group->GetName().c_str(), true);
  m_intro.SetWindowText(chat::IntroductionLine(group->GetBriefIntroduction()).c_str(), true);
  m_nMemberCount = group->GetMemberCounts();
  // The fill starts at 1 for the user and BuildRow adds each other member on line. UpdateMember
  // therefore gets a count that grows row by row, and the last row carries the final count.
  m_nOnlineCount = 1;
  for (int i = 0; i < group->GetMemberCounts(); ++i) {
    CCommunityMemberInfo* info = group->GetMemberInfoByIndex(i);
    _tagCommentUserItem row;
    if (!info || !BuildRow(group, info->GetMemberId(), row, true)) continue;
    m_side.InsertMember(&row, info->GetByte());
    m_side.UpdateMember(&row, m_nMemberCount, m_nOnlineCount, 0);
  }
  // Sorting once after all rows are in avoids a sort per insert.
  UserListSortByStatus();
  return 0;
}

void CIMCommentDlg::InsertUser(int64_t member) {
  CCurrentUser* user = TolvanCurrentUser();
  CCommunity* group = user ? user->GetCommunityByID(static_cast<int32_t>(m_i64GroupId)) : nullptr;
  CCommunityMemberInfo* info = group ? group->GetMemberInfo(member) : nullptr;
  _tagCommentUserItem row;
  // A member with no record in this group, or one BuildRow refuses, gets no row. The counts are
  // not touched, so the caption stays as it was.
  if (!info || !TolvanOwnInfo() || !BuildRow(group, member, row, false)) return;
  m_side.InsertMember(&row, info->GetByte());
  UserListSortByStatus();
}

void CIMCommentDlg::UpdateUser(int64_t member) {
  CCurrentUser* user = TolvanCurrentUser();
  CCommunity* group = user ? user->GetCommunityByID(static_cast<int32_t>(m_i64GroupId)) : nullptr;
  if (!group || !group->IsInCommunity(member) || !TolvanOwnInfo()) return;
  m_nMemberCount = group->GetMemberCounts();
  // Both counts are taken afresh from the whole group before the row is built. countOnline is
  // false so BuildRow does not add to the fresh count.
  m_nOnlineCount = CountOnline(group);
  _tagCommentUserItem row;
  if (!BuildRow(group, member, row, false)) return;
  m_side.UpdateMember(&row, m_nMemberCount, m_nOnlineCount, group->GetMemberInfo(member)->GetByte());
  UserListSortByStatus();
}

// Works like UpdateUser for every member at once: the counts are taken once, each row is updated
// but none is inserted, and the list is sorted once at the end.
void CIMCommentDlg::RefreshMembers() {
  CCurrentUser* user = TolvanCurrentUser();
  CCommunity* group = user ? user->GetCommunityByID(static_cast<int32_t>(m_i64GroupId)) : nullptr;
  if (!group || !TolvanOwnInfo()) return;
  m_nMemberCount = group->GetMemberCounts();
  m_nOnlineCount = CountOnline(group);
  for (int i = 0; i < group->GetMemberCounts(); ++i) {
    CCommunityMemberInfo* info = group->GetMemberInfoByIndex(i);
    _tagCommentUserItem row;
    if (info && BuildRow(group, info->GetMemberId(), row, false))
      m_side.UpdateMember(&row, m_nMemberCount, m_nOnlineCount, info->GetByte());
  }
  UserListSortByStatus();
}

// Only the panel's row goes; the counts stay as they were.
void CIMCommentDlg::DelMember(int64_t member) { m_side.DelMember(member); }

void CIMCommentDlg::UserListSortByStatus() { m_side.SortByStatus(); }
