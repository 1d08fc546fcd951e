/*
 * Applies group events from the protocol to the client. These reach the group tree in the main
 * panel, the chat manager's group windows and member lists, the settings manager and the current
 * user's data model. Join and invitation events are handed to the search reactions, and group chat
 * to the chat reactions. Results of the user's own operations pass through Done, so only a record
 * of the result type with byResult 1 has an effect. Every handler returns true, and each manager
 * or window missing from the link table is skipped.
 */
#include "CGroupReactions.h"

#include "CChatReactions.h"
#include "CSearchReactions.h"
#include "CHistoryMsger.h"
#include "CSettingManager.h"
#include "CoreGlobals.h"
#include "Dunmark.h"
#include "IChatManager.h"
#include "IMainPanel.h"
#include "ISystemFacade.h"
#include "ImIdText.h"
#include "OrnalSkin.h"

namespace {

CCommunity* Community(int32_t id) {
  CCurrentUser* user = GetCurrentUser();
  // Null when no user is logged or the user has no group of that id.
  return user ? user->GetCommunityByID(id) : nullptr;
}

const int kNewMemberFace = 10000;

// The result of the user's own group operation, when it says done.
_STRU_COMMUNITY_RESULT_RS* Done(_STRU_BASE* record) {
  // dynamic_cast yields null for any other record type, so a wrong type is treated like a failed
  // result.
  auto* rs = dynamic_cast<_STRU_COMMUNITY_RESULT_RS*>(record);
  return rs && rs->byResult == 1 ? rs : nullptr;
}

}  // namespace

bool CGroupReactions::OnGroupChat(_STRU_CMM_CHAT_CM* record) { return m_chat.OnGroupChat(record); }

// Reached from the dispatcher through the controller.
void CGroupReactions::UpdateCommentMemberNotify(int32_t communityId, int64_t memberId) {
  if (m_links.pChatManager) m_links.pChatManager->UpdateCommentMemberNotity(communityId, memberId);
}

// Requests about groups: the search and request reactions.
bool CGroupReactions::OnJoinResult(_STRU_BASE* record) { return m_requests.OnJoinResult(record); }
bool CGroupReactions::OnJoinRequest(_STRU_COMMUNITY_JOIN_ASK_RQ* record) { return m_requests.OnJoinRequest(record); }
bool CGroupReactions::OnJoinAnswer(_STRU_COMMUNITY_JOIN_ANSWER_RQ* record) { return m_requests.OnJoinAnswer(record); }
bool CGroupReactions::OnGroupInvitation(_STRU_COMMUNITY_ANSWER_RQ* record) {
  return m_requests.OnGroupInvitation(record);
}
bool CGroupReactions::OnInvitationAnswer(_STRU_COMMUNITY_INVITE_ANSWER_RQ* record) {
  return m_requests.OnInvitationAnswer(record);
}
bool CGroupReactions::OnGroupCreated(_STRU_CREATE_COMMUNITY_RS* record) { return m_requests.OnGroupCreated(record); }

// A group's data arrived: its item goes into the group tree, flashing when
// messages of the group wait in the store. Data sent again after a change
// (name, bulletin, managers) reach the group's open window.
bool CGroupReactions::OnGroupData(int32_t communityId, const char* name) {
  // The chat manager is told even when no panel exists yet.
  if (m_links.pChatManager) m_links.pChatManager->UpdateCommentInfo(communityId);
  if (!m_links.pMainPanel) return true;
  m_links.pMainPanel->AddCommunityItem(communityId, name ? name : "", false);
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  // The flash check needs the user's own info. Without it the item is added without flashing.
  if (own && CHistoryMsger::FindCommTempMsg(own->GetUserId(), communityId))
    m_links.pMainPanel->NotifyGroupMessage(communityId);
  return true;
}

// One member of a group's member list (the dispatcher has added him).
bool CGroupReactions::OnGroupMember(int32_t communityId, int64_t memberId) {
  // Only the group window's member list is updated here.
  if (m_links.pChatManager) m_links.pChatManager->InsertCommentMemberNotify(communityId, memberId);
  return true;
}

bool CGroupReactions::OnMemberJoined(_STRU_BASE* record) {
  auto* in = dynamic_cast<_STRU_COMMUNITY_MEMBER_IN_RS*>(record);
  CCurrentUser* user = GetCurrentUser();
  CCommunity* group = in ? Community(in->nCommunityId) : nullptr;
  // A member already in the group changes nothing, so a repeated event adds no one twice.
  if (!group || group->IsInCommunity(in->i64MemberId)) return true;
  const std::string idText = ImIdText(in->i64MemberId);
  auto* member = new CCommunityMemberInfo(in->nCommunityId, in->i64MemberId);
  member->SetNickName(in->strNickName);
  member->SetCommunityName(in->strCommunityName);
  member->Card(0) = in->strCard;
  // user is non-null here, because the group was found through it. A stranger entry for the same
  // id is removed before the member is added as a friend user.
  CUser* known = user->GetUserFromAll(idText.c_str());
  if (known && known->IsInStranger()) user->DelUser("", idText.c_str(), true);
  user->AddUser(new CFriendUser(in->i64MemberId, in->strNickName, kNewMemberFace), member, true);
  // Both counters grow only when the member really landed in the group.
  if (!group->GetMemberInfo(in->i64MemberId)) {
    dsSkinMessageBox(nullptr, "添加成员失败", "提示", MB_OK);
    return true;
  }
  ++group->m_wCounters[0];
  ++group->m_wCounters[1];
  if (m_links.pSystemCfg) {
    // The new member's info and status are requested so his row can be completed later.
    m_links.pSystemCfg->RequestUserInfo(in->i64MemberId);
    m_links.pSystemCfg->RequestUserStatus(in->i64MemberId);
  }
  if (m_links.pChatManager) m_links.pChatManager->InsertCommentMemberNotify(in->nCommunityId, in->i64MemberId);
  return true;
}

// The user is no longer in the group: its window, its item, its settings
// dialog and its data go.
void CGroupReactions::LeaveGroup(int32_t communityId) {
  if (m_links.pChatManager) m_links.pChatManager->ExitCommentDlg(communityId);
  if (m_links.pMainPanel) m_links.pMainPanel->DeleteCommunityItem(communityId);
  if (m_links.pSettingManager) m_links.pSettingManager->CloseCommunitySetting(communityId);
  if (CCurrentUser* user = GetCurrentUser()) user->DelCommunity(communityId);
}

bool CGroupReactions::OnMemberRemoved(_STRU_BASE* record) {
  auto* out = dynamic_cast<_STRU_COMMUNITY_MEMBER_OUT_RS*>(record);
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!out || !own) return true;
  // When the removed member is the user himself, the whole group goes and a system notice carries
  // the group id in both its fields. Otherwise only that member leaves the model, the window and
  // the settings.
  if (out->i64MemberId == own->GetUserId()) {
    if (!Community(out->nCommunityId)) return true;
    LeaveGroup(out->nCommunityId);
    tagSystemNotice n;
    n.userId = out->nCommunityId;
    n.groupId = out->nCommunityId;
    if (m_links.pMainPanel) m_links.pMainPanel->AddSystemNotice(511, n);
    return true;
  }
  CCommunity* group = Community(out->nCommunityId);
  if (!group) return true;
  group->DeleteMemberInfo(out->i64MemberId);
  if (m_links.pChatManager) m_links.pChatManager->DelCommentMemberNotify(out->nCommunityId, out->i64MemberId);
  if (m_links.pSettingManager) m_links.pSettingManager->UpdateCommunityInfo(out->nCommunityId);
  return true;
}

// The user's own card was changed: his row in the open window shows it.
bool CGroupReactions::OnCardChanged(_STRU_BASE* record) {
  // The settings manager learns of the change first, then the user's own row in the open group
  // window is refreshed.
  _STRU_COMMUNITY_RESULT_RS* rs = Done(record);
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!rs) return true;
  if (m_links.pSettingManager) m_links.pSettingManager->ChangeCommunityCardInfoSuccess(rs->nCommunityId);
  if (own && m_links.pChatManager) m_links.pChatManager->UpdateCommentMemberNotity(rs->nCommunityId, own->GetUserId());
  return true;
}

// The user's removal of a member succeeded.
bool CGroupReactions::OnMemberDeleted(_STRU_BASE* record) {
  // The member goes from the settings dialog, the data model and the open window, each when
  // present.
  _STRU_COMMUNITY_RESULT_RS* rs = Done(record);
  if (!rs) return true;
  if (m_links.pSettingManager) m_links.pSettingManager->DelCommunityMemberSuccessRS(rs);
  if (CCommunity* group = Community(rs->nCommunityId)) group->DeleteMemberInfo(rs->i64MemberId);
  if (m_links.pChatManager) m_links.pChatManager->DelCommentMemberNotify(rs->nCommunityId, rs->i64MemberId);
  return true;
}

bool CGroupReactions::OnGroupQuit(_STRU_BASE* record) {
  _STRU_COMMUNITY_RESULT_RS* rs = Done(record);
  // Only a group still known is left, so a repeated quit result does nothing.
  if (rs && Community(rs->nCommunityId)) LeaveGroup(rs->nCommunityId);
  return true;
}

// The user's own administration succeeded: the settings manager shows it.
void CGroupReactions::TellSettings(_STRU_BASE* record, void (CSettingManager::*tell)(int32_t)) {
  _STRU_COMMUNITY_RESULT_RS* rs = Done(record);
  if (rs && m_links.pSettingManager) (m_links.pSettingManager->*tell)(rs->nCommunityId);
}

bool CGroupReactions::OnManagerChanged(_STRU_BASE* record) {
  TellSettings(record, &CSettingManager::ChangeCommunityManagerSuccessRS);
  return true;
}
bool CGroupReactions::OnBaseInfoChanged(_STRU_BASE* record) {
  TellSettings(record, &CSettingManager::ChangeCommunityBaseInfoSuccess);
  return true;
}
bool CGroupReactions::OnValidInfoChanged(_STRU_BASE* record) {
  TellSettings(record, &CSettingManager::ChangeCommunityValidInfoSuccess);
  return true;
}
bool CGroupReactions::OnSubAdminChanged(_STRU_BASE* record) {
  TellSettings(record, &CSettingManager::ChangeCommunitySubAdminSuccessRS);
  return true;
}
bool CGroupReactions::OnAttentionChanged(_STRU_BASE* record) {
  TellSettings(record, &CSettingManager::ChangeCommunityAttentionSuccessRS);
  return true;
}

bool CGroupReactions::OnUserGroups(_STRU_FIND_USER_COMMUNITY_RS* record) {
  // The found user's groups go to the settings manager.
  if (record && m_links.pSettingManager) m_links.pSettingManager->UpdateFriendCommunity(record);
  return true;
}

// The rest changes nothing beyond the data model the dispatcher filled.
bool CGroupReactions::OnGroupList(int32_t, const char*) { return true; }
bool CGroupReactions::OnGroupReply1261(_STRU_COMMUNITY_VALUE_RS*) { return true; }
bool CGroupReactions::OnGroupReply503(_STRU_BASE*) { return true; }
