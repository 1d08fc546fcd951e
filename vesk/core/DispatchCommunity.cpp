// Handlers of groups (communities): lists, data, members and their presence.
#include <string>

#include "CMsgDispatcher.h"
#include "CSystemFacade.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "ImIdText.h"

namespace {
// Finds a group of the current user by id. It gives null when nobody is logged in or the id is
// unknown, and each handler below then answers -1.
CCommunity* Community(int32_t id) {
  CCurrentUser* user = GetCurrentUser();
  return user ? user->GetCommunityByID(id) : nullptr;
}
}  // namespace

// A group that is already known keeps its object, name and value. Even so, every listed group, new
// or known, gets a data request and a sink notice, so a list sent twice asks for the data twice.
int CMsgDispatcher::OnCommunityList(_STRU_COMMUNITY_LIST_RS* rs) {
  CCurrentUser* user = GetCurrentUser();
  if (!user) return -1;
  for (const _STRU_COMMUNITY_LIST_ITEM* item : rs->lstCommunities) {
    if (!user->GetCommunityByID(item->nCommunityId))
      user->AddCommunity(new CCommunity(item->nCommunityId, item->strName, item->byValue));
    if (m_pFacade) m_pFacade->RequestCommunityData(item->nCommunityId);
    if (m_pCommunitySink) m_pCommunitySink->OnGroupList(item->nCommunityId, item->strName.c_str());
  }
  return 0;
}

int CMsgDispatcher::OnCommunityData(_STRU_COMMUNITY_DATA_RS* rs) {
  CCommunity* c = Community(rs->nCommunityId);
  // A result of 2 counts as a refusal, as in the other group handlers. A reply for an unknown
  // group is dropped and nothing is changed.
  if (rs->byResult == 2 || !c) return -1;
  c->m_wCounters[0] = rs->wCounter1;
  c->m_wCounters[1] = rs->wCounter2;
  c->m_wCounters[2] = rs->wCounter3;
  c->m_strText = rs->strText;
  // An empty name leaves the name that came with the group list in place.
  if (!rs->strName.empty()) c->SetName(rs->strName);
  c->m_wValues[0] = rs->wValue1;
  c->m_nValue = rs->nValue;
  c->SetClass(rs->wClass);
  c->m_byValues[0] = rs->byValue1;
  c->SetBriefIntroduction(rs->strIntroduction);
  c->SetCommunityBulletin(rs->strBulletin);
  c->SetMessageSetting(rs->byMessageSetting);
  c->SetRecvMode(rs->wRecvMode);
  c->m_wValues[1] = rs->wValue2;
  c->m_wValues[2] = rs->wValue3;
  c->SetOwnerIdText(ImIdText(rs->i64Owner));
  c->m_strText2 = rs->strText2;
  c->SetSecondNumberText(ImIdText(rs->i64Number2));
  // The lists are the group's as the data say them: data sent again after a
  // change of managers replace them (appended, a manager taken back would
  // stay one).
  c->Managers().assign(rs->lstManagers.begin(), rs->lstManagers.end());
  c->AttentionIds().assign(rs->lstIds2.begin(), rs->lstIds2.end());
  // The data reply drives the next requests, both using the class just stored: members are
  // requested only for a class above 10005, and the class request is always sent.
  if (m_pFacade) {
    if (c->GetClass() > 10005) m_pFacade->RequestCommunityMembers(c->GetCommunityId());
    _STRU_COMMUNITY_CLASS_RQ rq;
    rq.nCommunityId = c->GetCommunityId();
    rq.nClass = c->GetClass();
    m_pFacade->SendCommunityClass(&rq);
  }
  if (m_pCommunitySink) m_pCommunitySink->OnGroupData(c->GetCommunityId(), c->GetName().c_str());
  return 0;
}

int CMsgDispatcher::OnCommunityMembers(_STRU_COMMUNITY_MEMBERS_RS* rs) {
  CCurrentUser* user = GetCurrentUser();
  CCommunity* c = Community(rs->nCommunityId);
  // This needs the group's data first, because the roles read the manager list that
  // OnCommunityData stored.
  if (rs->byResult == 2 || !c || !user) return -1;
  c->SetMemberTotal(rs->wTotal);
  int added = 0;
  for (const _STRU_COMMUNITY_MEMBER_ITEM* item : rs->lstMembers) {
    std::string idText = ImIdText(item->i64UserId);
    CUser* known = user->GetUserFromAll(idText.c_str());
    // A user held as a stranger is deleted before he is added again as a group member.
    if (known && known->IsInStranger()) user->DelUser("", idText.c_str(), true);
    auto* member = new CCommunityMemberInfo(c->GetCommunityId(), item->i64UserId);
    // A manager named in the group data gets role 3, whatever role the member item carries.
    member->SetRole(c->IsManager(item->i64UserId) ? 3 : item->byRole);
    member->SetNickName(item->strNickName);
    // Six card texts are copied here, while OnMemberCard later replaces only the first five.
    for (int i = 0; i < 6; ++i) member->Card(i) = item->strText[i];
    member->SetValue(item->i64Value);
    member->SetByte(item->byValue);
    member->SetCommunityName(c->GetName());
    user->AddUser(new CFriendUser(item->i64UserId, item->strNickName, item->wFace), member, true);
    ++added;
    if (m_pCommunitySink) m_pCommunitySink->OnGroupMember(c->GetCommunityId(), item->i64UserId);
  }
  // The loaded count adds up over replies: 20 members and then 15 give 35. The total is simply
  // replaced by each reply's own value.
  c->SetLoadedCount(c->GetLoadedCount() + added);
  c->SetMembersLoaded(1);
  // Presence is requested only once the members exist in the data model, so that OnMembersPresence
  // finds them.
  if (m_pFacade) m_pFacade->RequestCommunityState(c->GetCommunityId());
  return 0;
}

int CMsgDispatcher::OnMembersPresence(_STRU_STATUS_LIST_RS* rs) {
  CUserPrimaryInfo* own = OwnPrimary();
  // On success this answers 1, where the other group handlers answer 0.
  if (rs->byResult == 2 || !Community(rs->nCommunityId)) return -1;
  // Without own info the skip id falls back to INT64_MIN, so StorePresence then skips only that
  // value.
  const int64_t self = own ? own->GetUserId() : INT64_MIN;
  // Passing false means only a changed presence of a user in the friend tree reaches the user
  // sink.
  StorePresence(rs, false, self);
  // An open group window shows its members' presence at once (members who
  // are no friends hear of it only this way).
  if (m_pHost)
    for (const _STRU_STATUS_ITEM* item : rs->lstStatus)
      if (item->i64UserId != self) m_pHost->UpdateCommentMemberNotify(rs->nCommunityId, item->i64UserId);
  return 1;
}

int CMsgDispatcher::OnCommunityValue(_STRU_COMMUNITY_VALUE_RS* rs) {
  if (rs->byResult == 2 || !Community(rs->nCommunityId)) return -1;
  // Nothing is stored: the record goes to the sink exactly as it came.
  if (m_pCommunitySink) m_pCommunitySink->OnGroupReply1261(rs);
  return 0;
}

int CMsgDispatcher::OnCommunityPassword(_STRU_COMMUNITY_PASSWORD_RS* rs) {
  CCommunity* c = Community(rs->nCommunityId);
  if (rs->byResult == 2 || !c) return -1;
  c->SetPassWord(rs->strPassword);
  return 0;
}

int CMsgDispatcher::OnMemberCard(_STRU_COMMUNITY_NOTIFY_RQ* rs) {
  CCommunity* c = Community(rs->nCommunityId);
  // A member that OnCommunityMembers has not loaded makes the notice fail with -1, and the card is
  // not stored.
  CCommunityMemberInfo* member = c ? c->GetMemberInfo(rs->i64UserId) : nullptr;
  if (!member) return -1;
  for (int i = 0; i < 5; ++i) member->Card(i) = rs->strCard[i];
  if (m_pHost) m_pHost->UpdateCommentMemberNotify(rs->nCommunityId, rs->i64UserId);
  return 0;
}
