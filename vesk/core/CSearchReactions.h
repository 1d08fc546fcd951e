// The controller's search and request notices: search answers go to the
// find wizard's result pages (even while its window is hidden); friend
// requests, answers and additions, and the group join requests, answers,
// invitations and creations become tray notices of the main panel, whose
// opening brings up the request manager's dialogs. GUI thread only.
#pragma once

#include "CoreLinks.h"
#include "ICoreEventSinks.h"

class CSearchReactions : public IFindEventSink {
 public:
  explicit CSearchReactions(tagCoreLinks& links) : m_links(links) {}
  virtual ~CSearchReactions() = default;

  bool OnFindUsersResult(_STRU_FIND_USER_RS* record) override;
  bool OnAddFriendRequest(_STRU_BASE* record) override;
  bool OnAddFriendAnswer(_STRU_BASE* record) override;
  bool OnFindGroupsResult(_STRU_FIND_COMMUNITY_RS* record) override;
  bool OnAddedAsFriend(_STRU_BASE* record) override;

  // The group notices about requests, which the group reactions pass on.
  bool OnJoinResult(_STRU_BASE* record);                              // 505
  bool OnJoinRequest(_STRU_COMMUNITY_JOIN_ASK_RQ* record);            // 506
  bool OnJoinAnswer(_STRU_COMMUNITY_JOIN_ANSWER_RQ* record);          // 507
  bool OnGroupInvitation(_STRU_COMMUNITY_ANSWER_RQ* record);          // 508
  bool OnInvitationAnswer(_STRU_COMMUNITY_INVITE_ANSWER_RQ* record);  // 509
  bool OnGroupCreated(_STRU_CREATE_COMMUNITY_RS* record);             // 521

 private:
  // The data model holds the group (made with that name when missing).
  void EnsureGroup(int32_t groupId, const std::string& name);
  void RequestGroupData(int32_t groupId);

  tagCoreLinks& m_links;
};
