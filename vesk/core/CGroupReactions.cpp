#include "CGroupReactions.h"

#include "CChatReactions.h"
#include "CSearchReactions.h"
#include "IChatManager.h"
#include "IMainPanel.h"

bool CGroupReactions::OnGroupChat(_STRU_CMM_CHAT_CM* record) { return m_chat.OnGroupChat(record); }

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

// A group's data arrived: its item goes into the group tree.
bool CGroupReactions::OnGroupData(int32_t communityId, const char* name) {
  if (m_links.pMainPanel) m_links.pMainPanel->AddCommunityItem(communityId, name ? name : "", false);
  return true;
}

// Not yet acted on (see the header): the data model already holds the change.
bool CGroupReactions::OnGroupList(int32_t, const char*) { return true; }
bool CGroupReactions::OnGroupReply1261(_STRU_COMMUNITY_VALUE_RS*) { return true; }
bool CGroupReactions::OnGroupReply503(_STRU_BASE*) { return true; }
bool CGroupReactions::OnMemberJoined(_STRU_BASE*) { return true; }
bool CGroupReactions::OnMemberRemoved(_STRU_BASE*) { return true; }
bool CGroupReactions::OnCardChanged(_STRU_BASE*) { return true; }
bool CGroupReactions::OnManagerChanged(_STRU_BASE*) { return true; }
bool CGroupReactions::OnMemberDeleted(_STRU_BASE*) { return true; }
bool CGroupReactions::OnGroupQuit(_STRU_BASE*) { return true; }
bool CGroupReactions::OnGroupMember(int32_t, int64_t) { return true; }
bool CGroupReactions::OnUserGroups(_STRU_FIND_USER_COMMUNITY_RS*) { return true; }
bool CGroupReactions::OnBaseInfoChanged(_STRU_BASE*) { return true; }
bool CGroupReactions::OnValidInfoChanged(_STRU_BASE*) { return true; }
bool CGroupReactions::OnSubAdminChanged(_STRU_BASE*) { return true; }
bool CGroupReactions::OnAttentionChanged(_STRU_BASE*) { return true; }
