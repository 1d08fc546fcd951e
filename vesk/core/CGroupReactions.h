// The controller's group notices. The dispatcher fills the data model before
// each call; group messages go to the chat reactions, join requests, answers,
// invitations and creations to the search and request reactions. A group's
// data puts its item into the group tree; members joining, leaving and
// removed, and the user's own card, reach the data model and the group's
// open window; the user's own removal or quitting takes the group away; the
// results of the user's group administration go to the settings manager.
#pragma once

#include "CoreLinks.h"
#include "ICoreEventSinks.h"

class CChatReactions;
class CSearchReactions;
class CSettingManager;

class CGroupReactions : public ICommunityEventSink {
 public:
  CGroupReactions(tagCoreLinks& links, CChatReactions& chat, CSearchReactions& requests)
      : m_links(links), m_chat(chat), m_requests(requests) {}
  virtual ~CGroupReactions() = default;

  bool OnGroupList(int32_t communityId, const char* name) override;
  bool OnGroupReply1261(_STRU_COMMUNITY_VALUE_RS* record) override;
  bool OnGroupChat(_STRU_CMM_CHAT_CM* record) override;
  bool OnGroupReply503(_STRU_BASE* record) override;
  bool OnJoinResult(_STRU_BASE* record) override;
  bool OnJoinRequest(_STRU_COMMUNITY_JOIN_ASK_RQ* record) override;
  bool OnJoinAnswer(_STRU_COMMUNITY_JOIN_ANSWER_RQ* record) override;
  bool OnGroupInvitation(_STRU_COMMUNITY_ANSWER_RQ* record) override;
  bool OnInvitationAnswer(_STRU_COMMUNITY_INVITE_ANSWER_RQ* record) override;
  bool OnMemberJoined(_STRU_BASE* record) override;
  bool OnMemberRemoved(_STRU_BASE* record) override;
  bool OnCardChanged(_STRU_BASE* record) override;
  bool OnManagerChanged(_STRU_BASE* record) override;
  bool OnMemberDeleted(_STRU_BASE* record) override;
  bool OnGroupQuit(_STRU_BASE* record) override;
  bool OnGroupCreated(_STRU_CREATE_COMMUNITY_RS* record) override;
  bool OnGroupData(int32_t communityId, const char* name) override;
  bool OnGroupMember(int32_t communityId, int64_t memberId) override;
  bool OnUserGroups(_STRU_FIND_USER_COMMUNITY_RS* record) override;
  bool OnBaseInfoChanged(_STRU_BASE* record) override;
  bool OnValidInfoChanged(_STRU_BASE* record) override;
  bool OnSubAdminChanged(_STRU_BASE* record) override;
  bool OnAttentionChanged(_STRU_BASE* record) override;

  // The dispatcher's member refresh: open group windows update the member.
  void UpdateCommentMemberNotify(int32_t communityId, int64_t memberId);

 private:
  void LeaveGroup(int32_t communityId);
  // A result that says done goes to the settings manager's operation.
  void TellSettings(_STRU_BASE* record, void (CSettingManager::*tell)(int32_t));

  tagCoreLinks& m_links;
  CChatReactions& m_chat;
  CSearchReactions& m_requests;
};
